#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/scene/EngineSystem.h"
#include "engine/scene/Log.h"
#include "engine/scene/Random.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

namespace eng {

class PreferencesStore;

// The engine: clock, input, random source, log, device facts, preferences store, backends and the
// one scene, run one frame at a time in a fixed order:
//   time -> physics steps -> first-frame steps -> input dispatch -> per-frame steps
//   -> routines -> late per-frame steps -> deferred destruction -> draw.
class Engine {
 public:
  explicit Engine(uint64_t seed = 1);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Scene& scene() { return *scene_; }
  Time& time() { return time_; }
  Input& input() { return input_; }
  Random& random() { return random_; }
  // For looks only (dust and the like): a stream of its own from the same seed, so decoration
  // never shifts what the game draws from random().
  Random& cosmeticRandom() { return cosmeticRandom_; }
  Log& log() { return log_; }
  Device& device() { return device_; }
  // The preferences store, or nullptr when the host gave none.
  PreferencesStore* prefs() { return prefs_.get(); }
  void SetPrefs(std::unique_ptr<PreferencesStore> prefs);

  // Backends run in the order they were added. Add them before building the scene.
  template <class T>
  T* AddSystem(std::unique_ptr<T> system) {
    T* raw = system.get();
    systems_.push_back(std::move(system));
    return raw;
  }
  // The first backend of type T, or nullptr.
  template <class T>
  T* system() const {
    for (const auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

  // Runs one frame that lasted `realDelta` seconds (clamped to at most 1/3 s).
  // The host feeds this frame's input before calling.
  void Frame(float realDelta);
  // Number of the last frame run; -1 before the first.
  int64_t frame() const { return frame_; }

  // Most physics steps one frame may run; the rest of a long frame's backlog is dropped.
  int maxFixedStepsPerFrame = 8;

  // The player the run is bound to ("" before the first sign-in). A new id is bound at the start of
  // a frame, before anything of that frame runs, by mixing it into the random source: the same
  // input under another id plays another game. An empty id never touches the random source.
  // Before the first frame the id is taken at once; later it waits for the start of a frame that
  // the gate allows (the game holds it back while a round runs, so that a round is played under
  // one id from its start to its end). The last id set wins.
  void SetPlayerId(std::string id);
  // The same, taken at the start of the next frame whatever the gate says: a playback applies each
  // id in the frame it was recorded in.
  void SetPlayerIdAtNextFrame(std::string id);
  // Whether a waiting id may be bound at the start of this frame; none: always.
  void SetPlayerIdGate(std::function<bool()> mayBind) { playerIdGate_ = std::move(mayBind); }
  // The id the frames run under (before the first frame: the one the first frame runs under).
  const std::string& playerId() const { return playerId_; }

  // Sees every frame from outside, whatever host runs it (a replay recorder): BeforeFrame first
  // thing in Frame, with the host's input fed and nothing of the frame run yet; AfterFrame last.
  class FrameObserver {
   public:
    virtual ~FrameObserver() = default;
    virtual void BeforeFrame(Engine& engine, float realDelta) = 0;
    virtual void AfterFrame(Engine& engine) = 0;
  };
  // One observer at a time; nullptr removes it. It must outlive its time here.
  void SetFrameObserver(FrameObserver* observer) { observer_ = observer; }

  // True when nothing of this run is ever drawn, heard or dumped (a replay's verification, a
  // headless run that writes no dump, trace or screenshot): what only makes looks or sound may
  // then be left out. Set before the scene is built; what the game decides is the same either way.
  bool showsNothing() const { return showsNothing_; }
  void SetShowsNothing(bool showsNothing) { showsNothing_ = showsNothing; }

  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

 private:
  Time time_;
  Input input_;
  Random random_;
  Random cosmeticRandom_;
  Log log_;
  Device device_;
  std::unique_ptr<PreferencesStore> prefs_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  std::unique_ptr<Scene> scene_;  // last member: components go before the backends they use
  double fixedAccumulator_ = 0.0;
  int64_t frame_ = -1;
  bool quitRequested_ = false;
  bool showsNothing_ = false;
  FrameObserver* observer_ = nullptr;
  std::string playerId_;
  std::optional<std::string> waitingPlayerId_;  // set after the first frame, not bound yet
  bool waitingPassesGate_ = false;
  std::function<bool()> playerIdGate_;
  std::string boundPlayerId_;
};

}  // namespace eng
