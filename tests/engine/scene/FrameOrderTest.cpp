// [Engine][Frame] The order of one frame, and when components made mid-frame get their steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Engine.h"

namespace {

using Lines = std::vector<std::string>;

// Everything that happened, as "who.Step", plus a hook that tests use to act at a chosen step.
struct Journal {
  Lines lines;
  std::function<void(const std::string& who, const char* step)> hook;

  void Note(const std::string& who, const char* step) {
    lines.push_back(who + "." + step);
    if (hook) hook(who, step);
  }
  Lines Take() { return std::exchange(lines, {}); }
};

class Recorder : public eng::Behaviour<Recorder> {
 public:
  Recorder(Journal& journal, std::string who) : journal_(&journal), who_(std::move(who)) {}

 protected:
  void Awake() override { journal_->Note(who_, "Awake"); }
  void OnEnable() override { journal_->Note(who_, "OnEnable"); }
  void Start() override { journal_->Note(who_, "Start"); }
  void Update() override { journal_->Note(who_, "Update"); }
  void LateUpdate() override { journal_->Note(who_, "LateUpdate"); }
  void OnDisable() override { journal_->Note(who_, "OnDisable"); }
  void OnDestroy() override { journal_->Note(who_, "OnDestroy"); }

 private:
  Journal* journal_;
  std::string who_;
};

class RecordingSystem : public eng::EngineSystem {
 public:
  explicit RecordingSystem(Journal& journal) : journal_(journal) {}
  void FixedStep(float) override { journal_.Note("system", "FixedStep"); }
  void BeforeUpdate() override { journal_.Note("system", "BeforeUpdate"); }
  void EndOfFrame() override { journal_.Note("system", "EndOfFrame"); }
  void Render() override { journal_.Note("system", "Render"); }

 private:
  Journal& journal_;
};

eng::Routine NoteEveryFrame(Journal& journal, std::string who) {
  for (;;) {
    journal.Note(who, "Routine");
    co_await eng::NextFrame{};
  }
}

class FrameOrder : public testing::Test {
 protected:
  FrameOrder() {
    engine_.log().SetEcho(false);
    engine_.AddSystem(std::make_unique<RecordingSystem>(journal_));
  }
  // 0.02 s is exactly one physics step at the default fixed step.
  Lines RunFrame() {
    engine_.input().BeginFrame();
    engine_.Frame(0.02f);
    return journal_.Take();
  }
  Recorder* Make(const std::string& who) { return scene().CreateObject(who)->AddComponent<Recorder>(journal_, who); }
  eng::Scene& scene() { return engine_.scene(); }

  Journal journal_;
  eng::Engine engine_;
};

TEST_F(FrameOrder, OneFrameRunsItsPhasesInTheDocumentedOrder) {
  Recorder* a = Make("a");
  Recorder* b = Make("b");
  a->StartRoutine(NoteEveryFrame(journal_, "a"));
  EXPECT_EQ(journal_.Take(), (Lines{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "a.Routine"}));

  journal_.hook = [&](const std::string& who, const char* step) {
    if (who == "b" && std::string(step) == "Update") scene().Destroy(&b->gameObject());
  };
  EXPECT_EQ(RunFrame(), (Lines{"system.FixedStep", "a.Start", "b.Start", "system.BeforeUpdate", "a.Update", "b.Update",
                               "a.Routine", "a.LateUpdate", "b.LateUpdate", "b.OnDisable", "b.OnDestroy",
                               "system.EndOfFrame", "system.Render"}));
  EXPECT_EQ(RunFrame(), (Lines{"system.FixedStep", "system.BeforeUpdate", "a.Update", "a.Routine", "a.LateUpdate",
                               "system.EndOfFrame", "system.Render"}));
}

// A component made at any point of frame F wakes at once and has its first-frame step in F + 1.
TEST_F(FrameOrder, ComponentMadeMidFrameWakesAtOnceAndStartsNextFrame) {
  const char* const triggers[] = {"system.FixedStep", "host.Start",      "system.BeforeUpdate", "host.Update",
                                  "host.Routine",     "host.LateUpdate", "helper.OnDestroy",    "system.EndOfFrame"};
  for (const std::string trigger : triggers) {
    SCOPED_TRACE(trigger);
    journal_.hook = nullptr;
    Recorder* host = Make("host");
    host->StartRoutine(NoteEveryFrame(journal_, "host"));
    Recorder* helper = Make("helper");
    scene().Destroy(&helper->gameObject());  // so that an OnDestroy happens in the frame
    journal_.Take();
    bool spawned = false;
    journal_.hook = [&](const std::string& who, const char* step) {
      if (!spawned && who + "." + step == trigger) {
        spawned = true;
        Make("late");
      }
    };
    const Lines spawnFrame = RunFrame();
    ASSERT_TRUE(spawned);
    const auto at = std::find(spawnFrame.begin(), spawnFrame.end(), trigger);
    ASSERT_LE(at + 3, spawnFrame.end());
    EXPECT_EQ(*(at + 1), "late.Awake");
    EXPECT_EQ(*(at + 2), "late.OnEnable");
    for (const char* never : {"late.Start", "late.Update", "late.LateUpdate"})
      EXPECT_EQ(std::count(spawnFrame.begin(), spawnFrame.end(), never), 0) << never;

    const Lines next = RunFrame();
    const auto start = std::find(next.begin(), next.end(), "late.Start");
    ASSERT_NE(start, next.end());
    EXPECT_LT(start, std::find(next.begin(), next.end(), "host.Update"));  // before anyone's per-frame step
    EXPECT_LT(start, std::find(next.begin(), next.end(), "late.Update"));
    EXPECT_EQ(std::count(next.begin(), next.end(), "late.Update"), 1);
    EXPECT_EQ(std::count(next.begin(), next.end(), "late.LateUpdate"), 1);

    journal_.hook = nullptr;
    for (eng::GameObject* root : scene().Roots()) scene().DestroyImmediate(root);
    journal_.Take();
  }
}

TEST_F(FrameOrder, LoadingHoldsCreationStepsUntilEndLoadInTheOrderAdded) {
  scene().BeginLoad();
  eng::GameObject* x = scene().CreateObject("x");
  eng::GameObject* y = scene().CreateObject("y");
  eng::GameObject* hidden = scene().CreateObject("hidden");
  hidden->SetActive(false);
  x->AddComponent<Recorder>(journal_, "x1");
  y->AddComponent<Recorder>(journal_, "y1");
  hidden->AddComponent<Recorder>(journal_, "hidden");
  x->AddComponent<Recorder>(journal_, "x2");
  EXPECT_TRUE(journal_.lines.empty());
  scene().EndLoad();
  EXPECT_EQ(journal_.Take(), (Lines{"x1.Awake", "x1.OnEnable", "y1.Awake", "y1.OnEnable", "x2.Awake", "x2.OnEnable"}));

  EXPECT_EQ(RunFrame(), (Lines{"system.FixedStep", "x1.Start", "y1.Start", "x2.Start", "system.BeforeUpdate",
                               "x1.Update", "y1.Update", "x2.Update", "x1.LateUpdate", "y1.LateUpdate", "x2.LateUpdate",
                               "system.EndOfFrame", "system.Render"}));
  hidden->SetActive(true);
  EXPECT_EQ(journal_.Take(), (Lines{"hidden.Awake", "hidden.OnEnable"}));
}

TEST_F(FrameOrder, DisabledComponentWakesButStartsOnlyOnceEnabled) {
  scene().BeginLoad();
  Recorder* c = Make("c");
  c->setEnabled(false);
  scene().EndLoad();
  EXPECT_EQ(journal_.Take(), (Lines{"c.Awake"}));
  EXPECT_EQ(RunFrame(), (Lines{"system.FixedStep", "system.BeforeUpdate", "system.EndOfFrame", "system.Render"}));
  c->setEnabled(true);
  EXPECT_EQ(journal_.Take(), (Lines{"c.OnEnable"}));
  EXPECT_EQ(RunFrame(), (Lines{"system.FixedStep", "c.Start", "system.BeforeUpdate", "c.Update", "c.LateUpdate",
                               "system.EndOfFrame", "system.Render"}));
}

TEST_F(FrameOrder, InactiveObjectStopsAndResumesItsSteps) {
  Recorder* c = Make("c");
  RunFrame();
  journal_.Take();
  c->gameObject().SetActive(false);
  EXPECT_EQ(journal_.Take(), (Lines{"c.OnDisable"}));
  EXPECT_EQ(RunFrame(), (Lines{"system.FixedStep", "system.BeforeUpdate", "system.EndOfFrame", "system.Render"}));
  c->gameObject().SetActive(true);
  EXPECT_EQ(journal_.Take(), (Lines{"c.OnEnable"}));  // woken once, started once
  EXPECT_EQ(RunFrame(), (Lines{"system.FixedStep", "system.BeforeUpdate", "c.Update", "c.LateUpdate",
                               "system.EndOfFrame", "system.Render"}));
  c->setEnabled(false);
  EXPECT_EQ(journal_.Take(), (Lines{"c.OnDisable"}));
  EXPECT_FALSE(c->isActiveAndEnabled());
}

// Steps that switch later components on or off mid-walk: each later one runs in that same walk
// exactly when it is live at its turn, among components that have no steps of their own.
TEST_F(FrameOrder, ComponentsSwitchedMidWalkRunAtTheirTurnWhenLive) {
  class Quiet : public eng::Behaviour<Quiet> {};  // no Update, no LateUpdate
  Make("a");
  scene().CreateObject("q1")->AddComponent<Quiet>();
  Recorder* b = Make("b");
  scene().CreateObject("q2")->AddComponent<Quiet>();
  Recorder* c = Make("c");
  RunFrame();
  b->gameObject().SetActive(false);
  RunFrame();
  journal_.Take();
  journal_.hook = [&](const std::string& who, const char* step) {
    if (who != "a") return;
    if (std::string(step) == "Update") {
      b->gameObject().SetActive(true);  // later in the list: updates this walk
      c->setEnabled(false);             // later too: skipped this walk
    }
    if (std::string(step) == "LateUpdate") c->setEnabled(true);
  };
  EXPECT_EQ(RunFrame(), (Lines{"system.FixedStep", "system.BeforeUpdate", "a.Update", "b.OnEnable", "c.OnDisable",
                               "b.Update", "a.LateUpdate", "c.OnEnable", "b.LateUpdate", "c.LateUpdate",
                               "system.EndOfFrame", "system.Render"}));
  journal_.hook = nullptr;
  EXPECT_EQ(RunFrame(), (Lines{"system.FixedStep", "system.BeforeUpdate", "a.Update", "b.Update", "c.Update",
                               "a.LateUpdate", "b.LateUpdate", "c.LateUpdate", "system.EndOfFrame", "system.Render"}));
}

// The walks keep creation order while components come, go, stop and return, in every order: the
// lists of live slots are partly kept from frame to frame, and a slot list of a kept part may name
// a component that stopped.
TEST_F(FrameOrder, WalksKeepCreationOrderAsComponentsComeGoStopAndReturn) {
  std::vector<Recorder*> r;
  for (const char* who : {"a", "b", "c", "d", "e", "f"}) r.push_back(Make(who));
  const auto updates = [this] {
    Lines out;
    for (const std::string& line : RunFrame())
      if (line.ends_with(".Update")) out.push_back(line.substr(0, line.size() - 7));
    return out;
  };
  EXPECT_EQ(updates(), (Lines{"a", "b", "c", "d", "e", "f"}));
  scene().Destroy(&r[1]->gameObject());
  scene().Destroy(&r[3]->gameObject());
  EXPECT_EQ(updates(), (Lines{"a", "b", "c", "d", "e", "f"})) << "they go at the end of the frame";
  EXPECT_EQ(updates(), (Lines{"a", "c", "e", "f"}));
  r[4]->gameObject().SetActive(false);
  r[2]->setEnabled(false);
  Make("g");
  EXPECT_EQ(updates(), (Lines{"a", "f", "g"}));
  r[4]->gameObject().SetActive(true);
  scene().Destroy(&r[0]->gameObject());
  EXPECT_EQ(updates(), (Lines{"a", "e", "f", "g"}));
  Make("h");
  r[2]->setEnabled(true);
  EXPECT_EQ(updates(), (Lines{"c", "e", "f", "g", "h"}));
  r[5]->gameObject().SetActive(false);
  EXPECT_EQ(updates(), (Lines{"c", "e", "g", "h"}));
  r[5]->gameObject().SetActive(true);
  scene().Destroy(&r[2]->gameObject());
  EXPECT_EQ(updates(), (Lines{"c", "e", "f", "g", "h"}));
  EXPECT_EQ(updates(), (Lines{"e", "f", "g", "h"}));
}

// A step that switches its own object off while the object is being switched on: nothing stays live.
TEST_F(FrameOrder, SwitchingAnObjectFromItsOwnEnableStepSettlesOnTheLastSwitch) {
  class SwitchesOff : public eng::Behaviour<SwitchesOff> {
   protected:
    void OnEnable() override {
      if (armed) gameObject().SetActive(false);
    }

   public:
    bool armed = false;
  };
  eng::GameObject* object = scene().CreateObject("object");
  object->SetActive(false);
  auto* switcher = object->AddComponent<SwitchesOff>();
  Recorder* after = object->AddComponent<Recorder>(journal_, "after");
  switcher->armed = true;
  object->SetActive(true);
  EXPECT_FALSE(object->activeInHierarchy());
  EXPECT_FALSE(after->isActiveAndEnabled());
  // Its object was off when it was added, and off again before its turn came: it has not woken.
  EXPECT_EQ(journal_.Take(), Lines{});
  EXPECT_EQ(RunFrame(), (Lines{"system.FixedStep", "system.BeforeUpdate", "system.EndOfFrame", "system.Render"}));
}

// A component may take itself out of the update walk while its Update has nothing to do. Taken back
// in, it runs at its turn in the walk under way, or from the next frame once its turn has passed;
// several joining in one walk each run at their turn.
TEST_F(FrameOrder, AComponentOutOfTheUpdateWalkRejoinsItAtItsTurn) {
  class Dozer : public eng::Behaviour<Dozer> {
   public:
    Dozer(Journal& journal, std::string who) : journal_(&journal), who_(std::move(who)) {}
    void Doze(bool dozing) { SetUpdateUsed(!dozing); }

   protected:
    void Update() override { journal_->Note(who_, "Update"); }

   private:
    Journal* journal_;
    std::string who_;
  };
  const auto make = [&](const char* who) {
    auto* d = scene().CreateObject(who)->AddComponent<Dozer>(journal_, who);
    d->Doze(true);
    return d;
  };
  Recorder* a = Make("a");
  Dozer* x = make("x");
  Make("b");
  Dozer* y = make("y");
  Dozer* z = make("z");
  const auto updates = [this] {
    Lines out;
    for (const std::string& line : RunFrame())
      if (line.ends_with(".Update")) out.push_back(line.substr(0, line.size() - 7));
    return out;
  };
  EXPECT_EQ(updates(), (Lines{"a", "b"}));
  journal_.hook = [&](const std::string& who, const char* step) {
    if (who == "a" && std::string(step) == "Update") x->Doze(false);  // later: runs in this walk
    if (who == "x" && std::string(step) == "Update") z->Doze(false);  // later still: this walk too
    if (who == "b" && std::string(step) == "Update") y->Doze(false);  // so is y
  };
  EXPECT_EQ(updates(), (Lines{"a", "x", "b", "y", "z"}));
  journal_.hook = nullptr;
  EXPECT_EQ(updates(), (Lines{"a", "x", "b", "y", "z"}));
  x->Doze(true);
  y->Doze(true);
  EXPECT_EQ(updates(), (Lines{"a", "b", "z"}));
  journal_.hook = [&](const std::string& who, const char* step) {
    if (who == "b" && std::string(step) == "Update") x->Doze(false);  // its turn has passed
  };
  EXPECT_EQ(updates(), (Lines{"a", "b", "z"}));
  journal_.hook = nullptr;
  EXPECT_EQ(updates(), (Lines{"a", "x", "b", "z"}));
  a->setEnabled(false);
  EXPECT_EQ(updates(), (Lines{"x", "b", "z"}));
}

}  // namespace
