#include "engine/scene/Engine.h"

#include "engine/store/PreferencesStore.h"

namespace eng {

Engine::Engine(uint64_t seed)
    : random_(seed), cosmeticRandom_(seed ^ 0x9E3779B97F4A7C15ull), scene_(std::make_unique<Scene>(*this)) {}

Engine::~Engine() {
  // The scene's components may call into backends and the store while they go.
  scene_.reset();
  systems_.clear();
}

void Engine::SetPrefs(std::unique_ptr<PreferencesStore> prefs) { prefs_ = std::move(prefs); }

void Engine::SetPlayerId(std::string id) {
  if (frame_ < 0) {
    playerId_ = std::move(id);
    waitingPlayerId_.reset();
  } else {
    waitingPlayerId_ = std::move(id);
    waitingPassesGate_ = false;
  }
}

void Engine::SetPlayerIdAtNextFrame(std::string id) {
  SetPlayerId(std::move(id));
  waitingPassesGate_ = true;
}

void Engine::Frame(float realDelta) {
  // A waiting id takes over before the observer sees the frame, so that a recording holds it here.
  if (waitingPlayerId_ && (waitingPassesGate_ || !playerIdGate_ || playerIdGate_())) {
    playerId_ = std::move(*waitingPlayerId_);
    waitingPlayerId_.reset();
  }
  if (observer_) observer_->BeforeFrame(*this, realDelta);
  if (playerId_ != boundPlayerId_) {
    boundPlayerId_ = playerId_;
    if (!playerId_.empty()) random_.Mix(playerId_);
  }
  // Service answers (leaderboard) land between frames, never inside a step.
  device_.DeliverAnswers();
  ++frame_;
  time_.Advance(frame_, realDelta);
  {
    const Scene::Callout busy(*scene_);
    const float fixed = time_.fixedDeltaTime();
    fixedAccumulator_ += time_.deltaTime();
    int steps = 0;
    while (fixedAccumulator_ >= fixed && steps < maxFixedStepsPerFrame) {
      for (auto& s : systems_) s->FixedStep(fixed);
      fixedAccumulator_ -= fixed;
      ++steps;
    }
    if (fixedAccumulator_ >= fixed) fixedAccumulator_ = 0.0;  // drop a backlog we cannot catch up

    scene_->RunStarts();
    for (auto& s : systems_) s->BeforeUpdate();
    scene_->RunUpdates();
    scene_->routines().ResumeDue();
    scene_->RunLateUpdates();
  }
  // Nothing of the game is on the stack here: the place to sweep.
  scene_->FlushDestroyed();
  const Scene::Callout busy(*scene_);
  for (auto& s : systems_) s->EndOfFrame();
  for (auto& s : systems_) s->Render();
  if (observer_) observer_->AfterFrame(*this);
}

}  // namespace eng
