// [Scene][Destroy] Deferred and immediate destruction, and handles that notice it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/scene/Handle.h"

namespace {

using Lines = std::vector<std::string>;

// Writes its steps down and runs an optional action in Update and in OnDestroy.
class Probe : public eng::Behaviour<Probe> {
 public:
  // The probe keeps only the address of the vector, so the vector must outlive it; clearing it
  // between phases is fine.
  Probe(Lines& lines, std::string who) : lines_(&lines), who_(std::move(who)) {}
  std::function<void(Probe&)> onUpdate;
  std::function<void(Probe&)> onDestroy;

 protected:
  void Update() override {
    lines_->push_back(who_ + ".Update");
    if (onUpdate) onUpdate(*this);
  }
  void OnDisable() override { lines_->push_back(who_ + ".OnDisable"); }
  void OnDestroy() override {
    lines_->push_back(who_ + ".OnDestroy");
    if (onDestroy) onDestroy(*this);
  }

 private:
  Lines* lines_;
  std::string who_;
};

// Each test starts with a parent, its child and an unrelated "other", each carrying a Probe. One
// full frame has already run and its lines are dropped, so a test sees just the lines it causes
// itself.
class Destroying : public testing::Test {
 protected:
  Destroying() {
    engine_.log().SetEcho(false);
    parent_ = scene().CreateObject("parent");
    child_ = scene().CreateObject("child", parent_);
    parentProbe_ = parent_->AddComponent<Probe>(lines_, "parent");
    childProbe_ = child_->AddComponent<Probe>(lines_, "child");
    other_ = scene().CreateObject("other");
    otherProbe_ = other_->AddComponent<Probe>(lines_, "other");
    Run();
    lines_.clear();
  }
  void Run() {
    engine_.input().BeginFrame();
    engine_.Frame(1.0f / 60.0f);
  }
  eng::Scene& scene() { return engine_.scene(); }

  // Members are destroyed in reverse order of declaration, so this must stay above engine_: probes
  // still alive at teardown hold its address.
  Lines lines_;  // outlives the engine
  eng::Engine engine_;
  eng::GameObject* parent_;
  eng::GameObject* child_;
  eng::GameObject* other_;
  Probe* parentProbe_;
  Probe* childProbe_;
  Probe* otherProbe_;
};

TEST_F(Destroying, DeferredDestroyWaitsForTheEndOfTheFrameAndTakesTheChildren) {
  const eng::Ref<eng::GameObject> parent(parent_), child(child_);
  const eng::Ref<Probe> childProbe(childProbe_);
  bool foundDuringFrame = false;
  parentProbe_->onUpdate = [&](Probe& self) { scene().Destroy(&self.gameObject()); };
  // "other" was created last and updates last, so this look-up happens after the parent has
  // already asked to be destroyed.
  otherProbe_->onUpdate = [&](Probe&) { foundDuringFrame = scene().Find("parent/child") != nullptr; };
  Run();
  EXPECT_TRUE(foundDuringFrame);  // still there for the rest of its frame
  // child.Update still appears although the parent asked for destruction before it. At the end of
  // the frame the parent's two steps come before the child's.
  EXPECT_EQ(lines_, (Lines{"parent.Update", "child.Update", "other.Update", "parent.OnDisable", "parent.OnDestroy",
                           "child.OnDisable", "child.OnDestroy"}));
  EXPECT_FALSE(parent.IsValid());
  EXPECT_FALSE(child.IsValid());
  EXPECT_FALSE(childProbe);
  EXPECT_EQ(childProbe.Get(), nullptr);
  EXPECT_EQ(scene().Find("parent"), nullptr);
  EXPECT_EQ(scene().ObjectCount(), 1u);
}

TEST_F(Destroying, ImmediateDestroyIsDoneWhenTheCallReturns) {
  const eng::Ref<eng::GameObject> parent(parent_), child(child_);
  otherProbe_->onUpdate = [&](Probe&) {
    // The hook stays set for the second Run; by then the handle is null, so it returns without
    // destroying again or logging another "returned".
    if (!parent) return;
    scene().DestroyImmediate(parent.Get());
    lines_.push_back("returned");
  };
  Run();
  // The parent updates before "other" does; after the call nothing of it is left.
  EXPECT_EQ(lines_, (Lines{"parent.Update", "child.Update", "other.Update", "parent.OnDisable", "parent.OnDestroy",
                           "child.OnDisable", "child.OnDestroy", "returned"}));
  EXPECT_FALSE(parent.IsValid());
  EXPECT_FALSE(child.IsValid());
  lines_.clear();
  Run();
  EXPECT_EQ(lines_, (Lines{"other.Update"}));
}

TEST_F(Destroying, DestroyingAComponentLeavesItsObject) {
  for (bool immediate : {false, true}) {
    SCOPED_TRACE(immediate);
    Probe* extra = other_->AddComponent<Probe>(lines_, "extra");
    const eng::Ref<Probe> ref(extra);
    if (immediate) scene().DestroyImmediate(extra);
    else scene().Destroy(extra);
    // A deferred request leaves the handle valid until the frame ends, an immediate one empties it
    // at once. After Run both passes must look alike.
    EXPECT_EQ(ref.IsValid(), !immediate);
    Run();
    EXPECT_FALSE(ref.IsValid());
    EXPECT_EQ(other_->components().size(), 1u);
    EXPECT_EQ(other_->GetComponent<Probe>(), otherProbe_);
  }
}

// Every mix of the two ways, in one frame, on the same targets: each step runs once and nothing is touched after
// it is freed (run under ASan).
TEST_F(Destroying, MixedDestroysOfTheSameTargetsAreSafe) {
  int parentDestroys = 0;
  parentProbe_->onDestroy = [&](Probe& self) {
    ++parentDestroys;
    scene().Destroy(&self.gameObject());           // again, from its own destroy step
    scene().DestroyImmediate(&self.gameObject());  // and again, at once
  };
  // The child's OnDestroy runs inside the DestroyImmediate call below, while "other" is still in
  // its own Update. The deferred form lets that Update finish; "other" goes at the end of the same
  // frame.
  childProbe_->onDestroy = [&](Probe&) { scene().Destroy(other_); };
  otherProbe_->onUpdate = [&](Probe& self) {
    self.onUpdate = nullptr;
    scene().Destroy(childProbe_);
    scene().Destroy(child_);
    scene().Destroy(parent_);
    // This overtakes the three requests above, which are still waiting and name objects that this
    // call destroys. The end of the frame has to pass over them without running a step twice.
    scene().DestroyImmediate(parent_);
  };
  Run();
  EXPECT_EQ(parentDestroys, 1);
  EXPECT_EQ(std::count(lines_.begin(), lines_.end(), "child.OnDestroy"), 1);
  EXPECT_EQ(std::count(lines_.begin(), lines_.end(), "other.OnDestroy"), 1);
  EXPECT_EQ(scene().ObjectCount(), 0u);
  EXPECT_TRUE(scene().LiveComponents().empty());
}

// Destroy steps that add to, or destroy again, the very object that is going (run under ASan).
TEST_F(Destroying, DestroyStepsThatChangeTheDyingObjectAreSafe) {
  enum class Action { AddComponent, AddChild, AddSibling, DestroyParentNow, DeactivateParent };
  for (Action action : {Action::AddComponent, Action::AddChild, Action::AddSibling, Action::DestroyParentNow,
                        Action::DeactivateParent}) {
    SCOPED_TRACE(static_cast<int>(action));
    eng::GameObject* parent = scene().CreateObject("p");
    eng::GameObject* child = scene().CreateObject("c", parent);
    Probe* probe = child->AddComponent<Probe>(lines_, "c");
    probe->onDestroy = [&, parent, action](Probe& self) {
      eng::GameObject& object = self.gameObject();
      switch (action) {
        case Action::AddComponent: object.AddComponent<Probe>(lines_, "late"); break;
        case Action::AddChild: scene().CreateObject("grandchild", &object)->AddComponent<Probe>(lines_, "late"); break;
        case Action::AddSibling: scene().CreateObject("sibling", parent)->AddComponent<Probe>(lines_, "late"); break;
        case Action::DestroyParentNow: scene().DestroyImmediate(parent); break;
        case Action::DeactivateParent: parent->SetActive(false); break;
      }
    };
    const eng::Ref<eng::GameObject> parentRef(parent);
    // For AddSibling the parent itself is destroyed, so the sibling is made under an object that
    // is already going. The other actions start from the child and may leave the parent alive.
    scene().DestroyImmediate(action == Action::AddSibling ? parent : child);
    // Two frames, so that a "late" probe that had survived would have had time to log an Update.
    Run();
    Run();
    EXPECT_EQ(std::count(lines_.begin(), lines_.end(), "c.OnDestroy"), 1);
    EXPECT_EQ(std::count(lines_.begin(), lines_.end(), "late.Update"), 0);  // nothing made in a destroy step lives on
    // The handle is null when the action or the call above already took the parent; otherwise the
    // parent is removed here so that the count returns to three.
    if (parentRef) scene().DestroyImmediate(parentRef.Get());
    EXPECT_EQ(scene().ObjectCount(), 3u);  // the fixture's own
    lines_.clear();
  }
}

// Creation steps may destroy their own object at once; the call that woke them must survive it.
TEST_F(Destroying, CreationStepThatDestroysItsOwnObjectIsSafe) {
  class SelfDestructor : public eng::Behaviour<SelfDestructor> {
   protected:
    void Awake() override { scene().DestroyImmediate(&gameObject()); }
  };
  eng::GameObject* added = scene().CreateObject("added");
  const eng::Ref<eng::GameObject> addedRef(added);
  // Awake runs inside AddComponent, so the object and the component are both gone when it returns,
  // and the returned pointer must not be used.
  added->AddComponent<SelfDestructor>();
  EXPECT_FALSE(addedRef);

  eng::GameObject* prefab = scene().CreateTemplate("prefab");
  scene().CreateObject("part", prefab)->AddComponent<SelfDestructor>();
  prefab->AddComponent<Probe>(lines_, "prefab");
  const eng::Ref<eng::GameObject> copy(scene().Clone(*prefab));
  // The copied part destroys itself while the clone is being woken; the root of the copy must
  // still come back alive, with no child left.
  EXPECT_TRUE(copy);
  EXPECT_EQ(copy->transform().childCount(), 0);

  // Creation steps are held back until EndLoad, so "loaded" vanishes while EndLoad is going
  // through the waiting components, and "survivor", added after it, must still get its turn.
  scene().BeginLoad();
  scene().CreateObject("loaded")->AddComponent<SelfDestructor>();
  eng::GameObject* survivor = scene().CreateObject("survivor");
  survivor->AddComponent<Probe>(lines_, "survivor");
  scene().EndLoad();
  Run();
  EXPECT_EQ(scene().Find("loaded"), nullptr);
  EXPECT_EQ(scene().Find("survivor"), survivor);
  EXPECT_EQ(std::count(lines_.begin(), lines_.end(), "survivor.Update"), 1);
}

TEST_F(Destroying, DestroyingNothingIsHarmless) {
  // The casts choose between the GameObject and Component overloads; a bare nullptr would fit
  // both.
  scene().Destroy(static_cast<eng::GameObject*>(nullptr));
  scene().Destroy(static_cast<eng::Component*>(nullptr));
  scene().DestroyImmediate(static_cast<eng::GameObject*>(nullptr));
  scene().DestroyImmediate(static_cast<eng::Component*>(nullptr));
  Run();
  EXPECT_EQ(scene().ObjectCount(), 3u);
}

TEST_F(Destroying, HandlesStayNullAfterTheirSlotIsReused) {
  const eng::Ref<eng::GameObject> oldObject(other_);
  const eng::Ref<Probe> oldProbe(otherProbe_);
  // The id is copied now because other_ cannot be read once it is destroyed.
  const eng::ObjectId oldId = other_->Id();
  scene().DestroyImmediate(other_);
  // Slots are recycled; make enough new objects that one of them lands in the freed slot.
  bool reused = false;
  std::vector<eng::Ref<eng::GameObject>> fresh;
  // The loop stops at the first reuse, so fresh.back() is the object that took the freed slot.
  for (int i = 0; i < 8 && !reused; ++i) {
    eng::GameObject* object = scene().CreateObject("fresh");
    object->AddComponent<Probe>(lines_, "fresh");
    fresh.emplace_back(object);
    reused = object->Id().index == oldId.index;
  }
  ASSERT_TRUE(reused);
  EXPECT_FALSE(oldObject.IsValid());
  EXPECT_FALSE(oldProbe.IsValid());
  // Both handles were made for the same slot index and yet must differ, so the index alone cannot
  // decide equality.
  EXPECT_NE(oldObject, fresh.back());
  EXPECT_TRUE(fresh.back().IsValid());
  EXPECT_EQ(fresh.back()->name(), "fresh");

  eng::Ref<eng::GameObject> unset;
  EXPECT_FALSE(unset);
  EXPECT_EQ(eng::Ref<eng::GameObject>(nullptr).Get(), nullptr);
  eng::Ref<eng::GameObject> reset(parent_);
  reset.Reset();
  EXPECT_FALSE(reset);
}

}  // namespace
