// [Engine][Routine] Stepped routines: when they run, how long they wait, and who owns them.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/scene/Handle.h"

namespace {

using Frames = std::vector<int64_t>;

class Host : public eng::Behaviour<Host> {
 public:
  std::function<void(Host&)> onUpdate;

 protected:
  void Update() override {
    if (onUpdate) onUpdate(*this);
  }
};

// Sets a flag when the routine's frame is torn down, however the routine ends.
struct Teardown {
  bool* flag;
  ~Teardown() { *flag = true; }
};

// What one routine did: the frame of each step, and whether its frame was torn down.
struct Track {
  Frames steps;
  bool gone = false;
};

// Notes each step, forever, one step a frame.
eng::Routine EveryFrame(eng::Engine& engine, Track& track) {
  Teardown teardown{&track.gone};
  for (;;) {
    track.steps.push_back(engine.frame());
    co_await eng::NextFrame{};
  }
}

eng::Routine WaitThenNote(eng::Engine& engine, float seconds, Track& track) {
  Teardown teardown{&track.gone};
  track.steps.push_back(engine.frame());
  co_await eng::WaitSeconds{seconds};
  track.steps.push_back(engine.frame());
}

class Routines : public testing::Test {
 protected:
  Routines() { engine_.log().SetEcho(false); }
  // Quarter-second frames keep game time exact.
  void Run(int frames, float dt = 0.25f) {
    for (int i = 0; i < frames; ++i) {
      engine_.input().BeginFrame();
      engine_.Frame(dt);
    }
  }
  Host* MakeHost(const char* name = "host") { return scene().CreateObject(name)->AddComponent<Host>(); }
  eng::Scene& scene() { return engine_.scene(); }
  eng::RoutineScheduler& scheduler() { return scene().routines(); }
  // Outlives the engine, whose routines write into it until they are torn down.
  Track& NewTrack() { return tracks_.emplace_back(); }

  std::deque<Track> tracks_;
  eng::Engine engine_;
};

// Sets its flag when the coroutine frame holding it (as a parameter) is freed; moved-from copies stay quiet.
struct FrameSentinel {
  bool* flag;
  explicit FrameSentinel(bool& f) : flag(&f) {}
  FrameSentinel(FrameSentinel&& other) noexcept : flag(std::exchange(other.flag, nullptr)) {}
  ~FrameSentinel() {
    if (flag) *flag = true;
  }
};

eng::Routine NotesOnce(FrameSentinel, Track& track) {
  track.steps.push_back(0);
  co_return;
}

TEST_F(Routines, UnstartedRoutineNeverRunsAndIsFreedWhenDropped) {
  Track& track = NewTrack();
  {
    eng::Routine routine = NotesOnce(FrameSentinel(track.gone), track);
    EXPECT_TRUE(routine.IsValid());
    EXPECT_FALSE(track.gone);
  }
  EXPECT_TRUE(track.steps.empty());
  EXPECT_TRUE(track.gone);
  EXPECT_EQ(scheduler().Count(), 0u);
}

TEST_F(Routines, FirstStepRunsAtOnceAndNextFrameMeansTheNextFrame) {
  Track& inUpdate = NewTrack();
  Host* host = MakeHost();
  host->onUpdate = [&](Host& self) {
    if (engine_.frame() == 2) self.StartRoutine(EveryFrame(engine_, inUpdate));
  };
  Run(3);
  EXPECT_EQ(inUpdate.steps, (Frames{2}));  // started in frame 2's Update; not resumed in that frame's routine phase
  Run(2);
  EXPECT_EQ(inUpdate.steps, (Frames{2, 3, 4}));

  Track& between = NewTrack();
  host->StartRoutine(EveryFrame(engine_, between));  // between frames 4 and 5
  EXPECT_EQ(between.steps, (Frames{4}));
  Run(1);
  EXPECT_EQ(between.steps, (Frames{4, 5}));
}

TEST_F(Routines, ReturningEndsTheRoutine) {
  Track& track = NewTrack();
  const eng::RoutineId id = MakeHost()->StartRoutine(WaitThenNote(engine_, 0.0f, track));
  EXPECT_TRUE(scheduler().IsRunning(id));
  Run(1);
  EXPECT_EQ(track.steps, (Frames{-1, 0}));  // even a zero wait lasts until the next frame
  EXPECT_TRUE(track.gone);
  EXPECT_FALSE(scheduler().IsRunning(id));
  EXPECT_EQ(scheduler().Count(), 0u);
}

TEST_F(Routines, WaitSecondsCountsGameTime) {
  struct Case {
    float seconds;
    int64_t resumesIn;  // started in frame 0 at game time 0.25, frames of 0.25 s
  };
  const Case cases[] = {{0.25f, 1}, {1.0f, 4}, {1.1f, 5}, {0.01f, 1}};
  Host* host = MakeHost();
  Run(1);
  std::vector<Track*> tracks;
  for (const Case& c : cases) host->StartRoutine(WaitThenNote(engine_, c.seconds, *tracks.emplace_back(&NewTrack())));
  Run(8);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(tracks[i]->steps, (Frames{0, cases[i].resumesIn})) << cases[i].seconds << " s";
}

TEST_F(Routines, TimeScaleZeroFreezesWaitsButNotFrames) {
  Track& waiting = NewTrack();
  Track& stepping = NewTrack();
  Host* host = MakeHost();
  host->StartRoutine(WaitThenNote(engine_, 0.5f, waiting));  // due at game time 0.5
  host->StartRoutine(EveryFrame(engine_, stepping));
  Run(1);  // game time 0.25
  engine_.time().setTimeScale(0.0f);
  Run(20);
  EXPECT_EQ(waiting.steps, (Frames{-1}));
  EXPECT_EQ(stepping.steps.size(), 22u);  // one step at start, then one in each of the 21 frames
  EXPECT_FLOAT_EQ(engine_.time().time(), 0.25f);
  engine_.time().setTimeScale(1.0f);
  Run(1);
  EXPECT_EQ(waiting.steps, (Frames{-1, 21}));
}

TEST_F(Routines, EndWithTheirOwner) {
  enum class Ending { DestroyObject, DestroyObjectNow, DestroyComponent, DestroyComponentNow, DestroyParentNow };
  for (Ending ending : {Ending::DestroyObject, Ending::DestroyObjectNow, Ending::DestroyComponent,
                        Ending::DestroyComponentNow, Ending::DestroyParentNow}) {
    SCOPED_TRACE(static_cast<int>(ending));
    Track& track = NewTrack();
    eng::GameObject* parent = scene().CreateObject("parent");
    const eng::Ref<eng::GameObject> parentRef(parent);
    Host* host = scene().CreateObject("child", parent)->AddComponent<Host>();
    host->StartRoutine(EveryFrame(engine_, track));
    Run(1);
    const int64_t endFrame = engine_.frame() + 1;
    // The end comes in the Update of the next frame; a deferred end still lets that frame's step run.
    host->onUpdate = [&, ending](Host& self) {
      switch (ending) {
        case Ending::DestroyObject: scene().Destroy(&self.gameObject()); break;
        case Ending::DestroyObjectNow: scene().DestroyImmediate(&self.gameObject()); break;
        case Ending::DestroyComponent: scene().Destroy(&self); break;
        case Ending::DestroyComponentNow: scene().DestroyImmediate(&self); break;
        case Ending::DestroyParentNow: scene().DestroyImmediate(parent); break;
      }
    };
    Run(3);
    const bool deferred = ending == Ending::DestroyObject || ending == Ending::DestroyComponent;
    EXPECT_EQ(track.steps.back(), deferred ? endFrame : endFrame - 1);
    EXPECT_TRUE(track.gone);
    EXPECT_EQ(scheduler().Count(), 0u);
    if (parentRef) scene().DestroyImmediate(parentRef.Get());
  }
}

TEST_F(Routines, StopRoutineEndsOneAndStopAllRoutinesEndsTheRest) {
  Host* host = MakeHost();
  Host* bystander = MakeHost("bystander");
  Track& a = NewTrack();
  Track& b = NewTrack();
  Track& c = NewTrack();
  const eng::RoutineId idA = host->StartRoutine(EveryFrame(engine_, a));
  const eng::RoutineId idB = host->StartRoutine(EveryFrame(engine_, b));
  bystander->StartRoutine(EveryFrame(engine_, c));
  Run(1);
  host->StopRoutine(idA);
  EXPECT_TRUE(a.gone);
  EXPECT_FALSE(scheduler().IsRunning(idA));
  EXPECT_TRUE(scheduler().IsRunning(idB));
  Run(1);
  host->StopAllRoutines();
  EXPECT_TRUE(b.gone);
  EXPECT_FALSE(c.gone);
  Run(1);
  EXPECT_EQ(a.steps, (Frames{-1, 0}));
  EXPECT_EQ(b.steps, (Frames{-1, 0, 1}));
  EXPECT_EQ(c.steps, (Frames{-1, 0, 1, 2}));

  // A stale id must not stop the routine that later took its slot.
  Track& d = NewTrack();
  const eng::RoutineId idD = host->StartRoutine(EveryFrame(engine_, d));
  host->StopRoutine(idA);
  host->StopRoutine(idB);
  host->StopRoutine(eng::RoutineId{});
  EXPECT_TRUE(scheduler().IsRunning(idD));
  EXPECT_FALSE(d.gone);
}

eng::Routine StopsItself(Host& host, eng::Engine& engine, Track& track) {
  Teardown teardown{&track.gone};
  track.steps.push_back(engine.frame());
  co_await eng::NextFrame{};
  track.steps.push_back(engine.frame());
  host.StopAllRoutines();
  co_await eng::NextFrame{};
  track.steps.push_back(engine.frame());
}

TEST_F(Routines, StoppingItselfFromInsideEndsItAtItsNextSuspension) {
  Track& track = NewTrack();
  Host* host = MakeHost();
  host->StartRoutine(StopsItself(*host, engine_, track));
  Run(3);
  EXPECT_EQ(track.steps, (Frames{-1, 0}));
  EXPECT_TRUE(track.gone);
  EXPECT_EQ(scheduler().Count(), 0u);
}

// Whoever writes the routine, the component it is started on owns it.
TEST_F(Routines, RoutineStartedOnAnotherComponentBelongsToThatOne) {
  for (bool destroyTheStarter : {false, true}) {
    SCOPED_TRACE(destroyTheStarter);
    Track& track = NewTrack();
    Host* starter = MakeHost("starter");
    Host* owner = MakeHost("owner");
    starter->onUpdate = [&track, owner, this](Host&) {
      if (track.steps.empty()) owner->StartRoutine(EveryFrame(engine_, track));
    };
    Run(2);
    EXPECT_EQ(track.steps.size(), 2u);
    scene().DestroyImmediate(destroyTheStarter ? &starter->gameObject() : &owner->gameObject());
    Run(2);
    EXPECT_EQ(track.gone, !destroyTheStarter);
    EXPECT_EQ(track.steps.size(), destroyTheStarter ? 4u : 2u);
    for (eng::GameObject* root : scene().Roots()) scene().DestroyImmediate(root);
  }
}

eng::Routine DestroysItsOwnObject(eng::Scene& scene, eng::GameObject& object, int delayFrames, Track& track) {
  Teardown teardown{&track.gone};
  for (int i = 0; i < delayFrames; ++i) co_await eng::NextFrame{};
  scene.DestroyImmediate(&object);
  track.steps.push_back(object.Id().index);  // the memory is still there while the routine runs
  co_await eng::NextFrame{};
  track.steps.push_back(-1);  // never reached
}

// Run under ASan: the routine's own component goes while the routine is inside its step.
TEST_F(Routines, RoutineThatDestroysItsOwnerImmediatelyDoesNotCrash) {
  for (int delay : {0, 2}) {
    SCOPED_TRACE(delay);
    Track& track = NewTrack();
    Host* host = MakeHost();
    const eng::Ref<Host> ref(host);
    host->StartRoutine(DestroysItsOwnObject(scene(), host->gameObject(), delay, track));
    Track& other = NewTrack();
    MakeHost("other")->StartRoutine(EveryFrame(engine_, other));  // started after it; keeps going
    Run(4);
    EXPECT_FALSE(ref.IsValid());
    EXPECT_TRUE(track.gone);
    EXPECT_EQ(track.steps.size(), 1u);
    EXPECT_EQ(other.steps.size(), 5u);
    for (eng::GameObject* root : scene().Roots()) scene().DestroyImmediate(root);
  }
}

}  // namespace
