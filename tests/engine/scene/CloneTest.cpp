// [Scene][Clone] Copies of objects and templates: children, fields, handles, placement and steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/CloneMap.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Handle.h"

namespace {

using eng::GameObject;
using eng::Ref;
using eng::Vec3;

// Counts of the steps every copy ran, shared by all copies of a component.
struct Steps {
  int awake = 0;
  int start = 0;
  int update = 0;
};

class Part : public eng::Behaviour<Part> {
 public:
  explicit Part(Steps& steps) : steps_(&steps) {}
  int weight = 0;
  std::string label;
  std::vector<int> pattern;
  Ref<GameObject> target;  // remapped when it points inside the cloned hierarchy
  Ref<Part> partner;
  Ref<GameObject> unmapped;  // not remapped by Remap: keeps pointing at the original
  bool awokeInClone = false;

 protected:
  void Awake() override { ++steps_->awake; }
  void Start() override { ++steps_->start; }
  void Update() override { ++steps_->update; }
  void Remap(const eng::CloneMap& map) override {
    map(target);
    map(partner);
  }

 private:
  Steps* steps_;
};

class Cloning : public testing::Test {
 protected:
  // A template: "Block" with children "Top" (with "Cap" under it) and "Side"; "World" lives outside it.
  Cloning() {
    engine_.log().SetEcho(false);
    world_ = scene().CreateObject("World");
    block_ = scene().CreateTemplate("Block");
    top_ = scene().CreateObject("Top", block_);
    cap_ = scene().CreateObject("Cap", top_);
    side_ = scene().CreateObject("Side", block_);
    block_->transform().setLocalPosition({1.0f, 2.0f, 3.0f});
    block_->transform().setLocalEulerAngles({0.0f, 0.0f, 30.0f});
    block_->transform().setLocalScale({2.0f, 2.0f, 1.0f});
    block_->setLayer(5);
    top_->transform().setLocalPosition({0.0f, 0.5f, 0.0f});
    side_->SetActive(false);

    rootPart_ = block_->AddComponent<Part>(steps_);
    rootPart_->weight = 7;
    rootPart_->label = "root";
    rootPart_->pattern = {1, 2, 3};
    rootPart_->target = cap_;
    rootPart_->unmapped = cap_;
    capPart_ = cap_->AddComponent<Part>(steps_);
    capPart_->label = "cap";
    capPart_->target = world_;  // outside: stays
    capPart_->partner = rootPart_;
    sidePart_ = side_->AddComponent<Part>(steps_);
  }
  void Run() {
    engine_.input().BeginFrame();
    engine_.Frame(1.0f / 60.0f);
  }
  eng::Scene& scene() { return engine_.scene(); }

  Steps steps_;
  eng::Engine engine_;
  GameObject* world_;
  GameObject* block_;
  GameObject* top_;
  GameObject* cap_;
  GameObject* side_;
  Part* rootPart_;
  Part* capPart_;
  Part* sidePart_;
};

TEST_F(Cloning, TemplatesNeverRunStepsAndAreNeverFound) {
  Run();
  Run();
  EXPECT_EQ(steps_.awake, 0);
  EXPECT_EQ(steps_.start, 0);
  EXPECT_EQ(steps_.update, 0);
  for (const char* name : {"Block", "Top", "Block/Top", "Block/Top/Cap"})
    EXPECT_EQ(scene().Find(name), nullptr) << name;
  EXPECT_TRUE(scene().FindAll<Part>().empty());
  EXPECT_EQ(scene().FindFirst<Part>(), nullptr);
  EXPECT_TRUE(block_->isTemplate());
  EXPECT_TRUE(cap_->isTemplate());  // children of a template are template too
  EXPECT_FALSE(cap_->activeInHierarchy());
  EXPECT_EQ(scene().ObjectCount(), 1u);
  EXPECT_TRUE(scene().LiveComponents().empty());
}

TEST_F(Cloning, CopiesChildrenComponentsAndFieldValues) {
  GameObject* copy = scene().Clone(*block_);
  ASSERT_NE(copy, block_);
  EXPECT_FALSE(copy->isTemplate());
  EXPECT_EQ(copy->name(), "Block");
  EXPECT_EQ(copy->layer(), 5);
  EXPECT_EQ(copy->transform().localPosition(), Vec3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(copy->transform().localEulerAngles(), Vec3(0.0f, 0.0f, 30.0f));
  EXPECT_EQ(copy->transform().localScale(), Vec3(2.0f, 2.0f, 1.0f));
  ASSERT_EQ(copy->transform().childCount(), 2);
  GameObject& top = copy->transform().GetChild(0)->gameObject();
  GameObject& side = copy->transform().GetChild(1)->gameObject();
  ASSERT_EQ(top.transform().childCount(), 1);
  GameObject& cap = top.transform().GetChild(0)->gameObject();
  EXPECT_EQ(top.name(), "Top");
  EXPECT_EQ(side.name(), "Side");
  EXPECT_EQ(cap.name(), "Cap");
  EXPECT_EQ(top.transform().localPosition(), Vec3(0.0f, 0.5f, 0.0f));
  EXPECT_FALSE(side.activeSelf());
  EXPECT_EQ(cap.Path(), "Block/Top/Cap");

  Part* root = copy->GetComponent<Part>();
  Part* capPart = cap.GetComponent<Part>();
  ASSERT_NE(root, nullptr);
  ASSERT_NE(capPart, nullptr);
  EXPECT_NE(root, rootPart_);
  EXPECT_EQ(root->weight, 7);
  EXPECT_EQ(root->label, "root");
  EXPECT_EQ(root->pattern, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(capPart->label, "cap");
  EXPECT_EQ(top.GetComponent<Part>(), nullptr);
  EXPECT_EQ(copy->GetComponentInChildren<Part>(), root);
  EXPECT_EQ(top.GetComponentInChildren<Part>(), capPart);

  // Inside the hierarchy: the clone's own objects. Outside, or not remapped: as they were.
  EXPECT_EQ(root->target.Get(), &cap);
  EXPECT_EQ(capPart->partner.Get(), root);
  EXPECT_EQ(capPart->target.Get(), world_);
  EXPECT_EQ(root->unmapped.Get(), cap_);
  // The template is untouched.
  EXPECT_EQ(rootPart_->target.Get(), cap_);
  EXPECT_EQ(capPart_->partner.Get(), rootPart_);
}

TEST_F(Cloning, CreationStepsRunInsideTheCloneAndFirstFrameStepsNextFrame) {
  Part* copy = nullptr;
  Part* clonedInUpdate = nullptr;
  int awakeWhenCloneReturned = -1;
  Steps host;
  Part* spawner = world_->AddComponent<Part>(host);
  Run();
  // Cloned in the routine phase of a frame.
  struct Spawn {
    static eng::Routine NextFrame(eng::Scene& scene, GameObject& original, Part*& made, int& awake,
                                  const Steps& steps) {
      co_await eng::NextFrame{};
      made = scene.Clone(original)->GetComponent<Part>();
      awake = steps.awake;
    }
  };
  spawner->StartRoutine(Spawn::NextFrame(scene(), *block_, copy, awakeWhenCloneReturned, steps_));
  Run();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(awakeWhenCloneReturned, 2);  // the root and the cap; the side is inactive
  EXPECT_EQ(steps_.start, 0);
  Run();
  EXPECT_EQ(steps_.start, 2);
  EXPECT_EQ(steps_.update, 2);

  // Cloned in a per-frame step: no first-frame step in that frame either.
  const Steps before = steps_;
  struct InUpdate : eng::Behaviour<InUpdate> {
    GameObject* original = nullptr;
    Part** made = nullptr;
    void Update() override {
      if (!*made) *made = scene().Clone(*original)->GetComponent<Part>();
    }
  };
  auto* cloner = world_->AddComponent<InUpdate>();
  cloner->original = block_;
  cloner->made = &clonedInUpdate;
  Run();
  ASSERT_NE(clonedInUpdate, nullptr);
  EXPECT_EQ(steps_.awake, before.awake + 2);
  EXPECT_EQ(steps_.start, before.start);
  Run();
  EXPECT_EQ(steps_.start, before.start + 2);

  // The inactive child wakes when it is switched on.
  GameObject& side = clonedInUpdate->gameObject().transform().GetChild(1)->gameObject();
  const int awake = steps_.awake;
  side.SetActive(true);
  EXPECT_EQ(steps_.awake, awake + 1);
}

TEST_F(Cloning, PlacementIsInWorldSpaceUnderTheGivenParent) {
  GameObject* holder = scene().CreateObject("Holder");
  holder->transform().setPosition({10.0f, 0.0f, 0.0f});
  holder->transform().setEulerAngles({0.0f, 0.0f, 90.0f});

  GameObject* placed = scene().Clone(*block_, Vec3(3.0f, 4.0f, 0.0f), Vec3(0.0f, 0.0f, 45.0f), holder);
  EXPECT_EQ(placed->transform().parent(), &holder->transform());
  EXPECT_EQ(placed->transform().position(), Vec3(3.0f, 4.0f, 0.0f));
  EXPECT_FLOAT_EQ(placed->transform().eulerAngles().z, 45.0f);
  EXPECT_FLOAT_EQ(placed->transform().localEulerAngles().z, -45.0f);
  EXPECT_EQ(placed->transform().localScale(), Vec3(2.0f, 2.0f, 1.0f));

  // Without a placement the copy keeps the original's local values under the parent.
  GameObject* kept = scene().Clone(*block_, holder);
  EXPECT_EQ(kept->transform().localPosition(), Vec3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(kept->transform().position(), Vec3(8.0f, 1.0f, 3.0f));
  EXPECT_EQ(holder->transform().childCount(), 2);
  EXPECT_EQ(scene().Find("Holder/Block/Top/Cap"), &placed->transform().GetChild(0)->GetChild(0)->gameObject());

  // Under an inactive parent the copy is made but sleeps.
  holder->SetActive(false);
  const int awake = steps_.awake;
  GameObject* asleep = scene().Clone(*block_, holder);
  EXPECT_FALSE(asleep->activeInHierarchy());
  EXPECT_EQ(steps_.awake, awake);
  holder->SetActive(true);
  EXPECT_EQ(steps_.awake, awake + 2);
}

TEST_F(Cloning, CloneOfALiveObjectCopiesItsCurrentValues) {
  GameObject* first = scene().Clone(*block_);
  Part* part = first->GetComponent<Part>();
  part->weight = 42;
  part->setEnabled(false);
  Run();
  const Steps before = steps_;
  GameObject* second = scene().Clone(*first);
  Part* copy = second->GetComponent<Part>();
  EXPECT_EQ(copy->weight, 42);
  EXPECT_FALSE(copy->enabled());
  EXPECT_EQ(copy->target.Get(), &second->transform().GetChild(0)->GetChild(0)->gameObject());
  EXPECT_EQ(steps_.awake, before.awake + 2);  // a disabled component still wakes
  Run();
  EXPECT_EQ(steps_.start, before.start + 1);      // only the enabled cap starts
  EXPECT_EQ(scene().FindAll<Part>().size(), 4u);  // two live copies of root and cap
}

}  // namespace
