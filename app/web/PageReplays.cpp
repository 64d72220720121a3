#include "app/web/PageReplays.h"

#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/Autoplayer.h"
#include "app/GameSession.h"
#include "app/Options.h"
#include "app/ReplayBinary.h"
#include "app/ReplayFile.h"
#include "app/ReplayRecorder.h"
#include "app/ReplayText.h"
#include "app/ReplayVerifier.h"
#include "app/RoundWatcher.h"
#include "app/WindowHost.h"
#include "app/web/BrowserStorage.h"
#include "engine/platform/ScreenFit.h"
#include "game/gameplay/CameraController.h"

namespace app::web {
namespace {

// A browser's frames are not even: steps scattered around the asked one, the same for one seed.
class UnevenSteps {
 public:
  explicit UnevenSteps(uint32_t seed) : state_(seed) {}
  float Next(float dt) {
    if (state_ == 0) return dt;
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    const double factor = 0.5 + static_cast<double>(state_ >> 8) / static_cast<double>(1u << 24);
    return static_cast<float>(std::clamp(dt * factor, kMinFrameStep, kMaxFrameStep));
  }

 private:
  uint32_t state_;
};

EM_JS(void, InstallHelpersInPage, (), {
  const h = window.hoplark;
  if (!h) return;
  // Replays go in and out as bytes (a Uint8Array; a text is the readable form).
  const withBytes = (bytes, f) => {
    const data = typeof bytes === "string" ? new TextEncoder().encode(bytes) : new Uint8Array(bytes);
    const p = _malloc(Math.max(data.length, 1));
    try {
      HEAPU8.set(data, p);
      return f(p, data.length);
    } finally {
      _free(p);
    }
  };
  const takeBytes = (p) => (p ? HEAPU8.slice(p, p + Module._hoplark_replay_size()) : null);
  // The replay of this page's run: its best round (as --record writes it), or the whole run so far.
  h.exportReplay = (whole) => takeBytes(Module._hoplark_export_replay(whole ? 1 : 0));
  // Plays a replay to its end at once (no animation frames): {score, claimedScore, state,
  // recordedState, reason, ...}. The live game starts afresh on the menu at the next frame.
  h.checkReplay = (bytes) => JSON.parse(UTF8ToString(withBytes(bytes, (p, n) => Module._hoplark_check_replay(p, n))));
  // A fresh run played at once with command-line options (an array of words), its steps uneven
  // when `uneven` is a number other than 0; the replay of its best round.
  h.recordRun = (args, uneven) => {
    // One word a line, ended by a zero byte. (No escapes in here: this text passes through JSON.)
    const text = new TextEncoder().encode(args.join(String.fromCharCode(10)));
    const words = new Uint8Array(text.length + 1);
    words.set(text);
    const p = withBytes(words, (q) => Module._hoplark_record_run(q, uneven >>> 0));
    if (!p) throw new Error(UTF8ToString(Module._hoplark_replay_error()));
    return takeBytes(p);
  };
  // The readable form of replay bytes (for reading, and for editing one in a test).
  h.replayText = (bytes) => UTF8ToString(withBytes(bytes, (p, n) => Module._hoplark_replay_text(p, n)));
  // Watches a replay in the view, as the leaderboard's rows do; false when the bytes are no replay.
  h.watchReplay = (bytes) => !!withBytes(bytes, (p, n) => Module._hoplark_watch_replay(p, n));
  h.watching = () => !!Module._hoplark_watching();
  h.leaveReplay = () => Module._hoplark_leave_replay();
  // The browser's back (a phone's back gesture) leaves a replay being watched: a step back off its
  // history entry, not a late step back onto the entry of the next one.
  window.addEventListener("popstate", (e) => {
    if (Module._hoplark_watching() && !(e.state && e.state.hoplarkReplay)) Module._hoplark_leave_replay();
  });
});

EM_JS(void, PageWatching, (int watching), {
  if (watching) history.pushState({ hoplarkReplay: true }, "");
  else if (history.state && history.state.hoplarkReplay) history.back();
});

// Plays a fresh run with these options as `hoplark --headless` takes them (seed, autoplay, rounds,
// frames, round length, size, density, language, step, player), as fast as it goes, but with all
// that a shown run has (decoration too), as the page's own game; the replay of its best round in
// the compact form. With `uneven` not 0, each frame's step is the --dt one scaled by a factor in
// [0.5, 1.5) drawn from a generator seeded with it.
std::optional<std::string> RecordRun(const std::vector<std::string>& args, uint32_t uneven, std::string& error) {
  const std::optional<Options> parsed = ParseOptions(args, error);
  if (!parsed) return std::nullopt;
  const Options& o = *parsed;
  if (!o.scriptPath.empty() || !o.replayPath.empty() || !o.prefsPath.empty() || !o.scoresServer.empty()) {
    error = "a run played here takes no files and no service";
    return std::nullopt;
  }
  // As the headless runner sets up a run, on a fresh in-memory store.
  SessionOptions so;
  so.seed = o.seed;
  so.width = o.width.value_or(so.width);
  so.height = o.height.value_or(so.height);
  so.configure = [&](eng::Engine& engine) {
    eng::Device& device = engine.device();
    device.portraitRatio = game::CameraController::kStandardRatio;
    eng::ApplySurface(device, so.width, so.height);
    if (o.dpi) device.dpi = *o.dpi;
    if (!o.language.empty()) device.language = o.language;
    if (!o.playerId.empty()) engine.SetPlayerId(o.playerId);
  };
  GameSession session(so);
  eng::Engine& engine = session.engine();
  std::unique_ptr<Autoplayer> autoplayer;
  if (o.autoplay != AutoplayMode::None) autoplayer = std::make_unique<Autoplayer>(o.autoplay, o.roundLength, o.seed);
  // Without a frame limit, as headless: 600 frames, or an hour of them for a number of rounds.
  const int64_t frames = o.frames.value_or(o.rounds ? 60 * 60 * 60 : 600);
  UnevenSteps steps(uneven);
  RoundWatcher rounds;
  for (int64_t frame = 0; frame < frames; ++frame) {
    engine.input().BeginFrame();
    if (autoplayer) autoplayer->Apply(engine);
    engine.Frame(steps.Next(o.dt));
    RoundResult result;
    if (rounds.Update(result) && o.rounds && rounds.roundsEnded() >= *o.rounds) break;
    if (engine.quitRequested()) break;
  }
  return EncodeReplayBinary(session.recorder()->BestRound());
}

PageReplays* g_page = nullptr;

}  // namespace

PageReplays::PageReplays(WindowHost& window, std::unique_ptr<GameSession>& live, BuildLive build)
    : window_(window), live_(live), build_(std::move(build)) {
  g_page = this;
  InstallHelpersInPage();
}

PageReplays::~PageReplays() {
  if (g_page == this) g_page = nullptr;
}

void PageReplays::Adopt(eng::Engine& live) {
  live.device().watchReplayHook = [this, &live](std::string bytes) {
    std::string error;
    std::optional<Replay> replay = ParseReplay(bytes, error);
    if (!replay) {
      live.log().Warning("Replay: not shown (" + error + ")");
      return false;
    }
    watch_ = std::move(replay);
    return true;
  };
}

eng::Engine* PageReplays::current() {
  if (viewer_) return &viewer_->engine();
  return live_ ? &live_->engine() : nullptr;
}

void PageReplays::PutAwayLive() {
  if (viewer_) EndWatching();
  if (!live_) return;
  counters_ = LaunchCounters::Of(live_->engine());
  live_.reset();
  BrowserStorage::FlushIfWritten();
}

void PageReplays::StartWatching() {
  Replay replay = std::move(*watch_);
  watch_.reset();
  const bool already = viewer_ != nullptr;
  viewer_.reset();
  PutAwayLive();
  viewer_ = std::make_unique<ReplayViewer>(std::move(replay), window_);
  leave_ = false;
  if (!already) PageWatching(1);
}

void PageReplays::EndWatching() {
  viewer_.reset();
  leave_ = false;
  PageWatching(0);
}

bool PageReplays::Frame() {
  if (watch_) StartWatching();
  if (viewer_) {
    if (leave_ || !viewer_->Step() || viewer_->closeRequested()) EndWatching();
    else return true;
  }
  // Back on the menu as at a launch, but not counted as one.
  if (!live_) build_([counters = counters_](eng::Engine& e) { counters.Restore(e); });
  return false;
}

void PageReplays::AfterLiveFrame() {
  if (watch_) StartWatching();
}

const std::string* PageReplays::Export(bool whole) {
  if (!live_ || !live_->recorder()) return nullptr;
  const ReplayRecorder& recorder = *live_->recorder();
  bytes_ = EncodeReplayBinary(whole ? recorder.WholeRun() : recorder.BestRound());
  return &bytes_;
}

std::string PageReplays::Check(std::string_view bytes) {
  PutAwayLive();
  const ReplayCheck check = VerifyReplay(bytes);
  std::string error;
  const std::optional<Replay> replay = ParseReplay(bytes, error);
  return nlohmann::json{{"readable", check.readable},
                        {"score", check.score},
                        {"claimedScore", check.claimedScore},
                        {"frames", check.frames},
                        {"state", check.state},
                        {"recordedState", replay ? replay->state : std::string()},
                        {"reason", check.reason}}
      .dump();
}

const std::string* PageReplays::Record(const std::vector<std::string>& args, uint32_t uneven) {
  PutAwayLive();
  std::optional<std::string> replay = RecordRun(args, uneven, error_);
  if (!replay) return nullptr;
  bytes_ = std::move(*replay);
  return &bytes_;
}

bool PageReplays::Watch(std::string_view bytes) {
  std::optional<Replay> replay = ParseReplay(bytes, error_);
  if (!replay) return false;
  watch_ = std::move(replay);
  // Between frames: the live game goes now; the viewer's first frame is the next one.
  if (!viewer_) StartWatching();
  return true;
}

std::string PageReplays::Text(std::string_view bytes) {
  const std::optional<Replay> replay = ParseReplay(bytes, error_);
  return replay ? ReplayToText(*replay) : std::string();
}

}  // namespace app::web

// The page's calls (PageReplays.h); text and bytes they return are the game's until the next call.
extern "C" {

using app::web::g_page;

// The compact bytes of this page's run: its best round (0), as --record writes it, or the whole
// run so far (1); null while no live game runs. hoplark_replay_size() gives their length.
EMSCRIPTEN_KEEPALIVE const char* hoplark_export_replay(int whole) {
  const std::string* bytes = g_page ? g_page->Export(whole != 0) : nullptr;
  return bytes ? bytes->data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE int hoplark_replay_size() { return g_page ? static_cast<int>(g_page->bytes().size()) : 0; }
EMSCRIPTEN_KEEPALIVE const char* hoplark_replay_error() { return g_page ? g_page->error().c_str() : ""; }

// Plays a replay (either form) to its end at once, in a session of its own (the live game comes
// back on the menu at the next frame): what it reached, as JSON text.
EMSCRIPTEN_KEEPALIVE const char* hoplark_check_replay(const char* bytes, int size) {
  static std::string out;
  if (!g_page || !bytes || size < 0) return "null";
  out = g_page->Check(std::string_view(bytes, static_cast<size_t>(size)));
  return out.c_str();
}

// Plays a fresh run at once with these options (one word a line) and hands its best round's
// replay over as hoplark_export_replay does; null, with hoplark_replay_error(), for bad options.
EMSCRIPTEN_KEEPALIVE const char* hoplark_record_run(const char* words, unsigned uneven) {
  if (!g_page || !words) return nullptr;
  std::vector<std::string> args;
  std::string word;
  for (std::istringstream lines{std::string(words)}; std::getline(lines, word);)
    if (!word.empty()) args.push_back(word);
  const std::string* bytes = g_page->Record(args, uneven);
  return bytes ? bytes->data() : nullptr;
}

// The readable form of a replay (either form), or an empty text when the bytes are no replay.
EMSCRIPTEN_KEEPALIVE const char* hoplark_replay_text(const char* bytes, int size) {
  static std::string out;
  if (!g_page || !bytes || size < 0) return "";
  out = g_page->Text(std::string_view(bytes, static_cast<size_t>(size)));
  return out.c_str();
}

// Watches a replay (either form) in the view from the next frame on; 0 when the bytes are no replay.
EMSCRIPTEN_KEEPALIVE int hoplark_watch_replay(const char* bytes, int size) {
  return g_page && bytes && size >= 0 && g_page->Watch(std::string_view(bytes, static_cast<size_t>(size))) ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE int hoplark_watching() { return g_page && g_page->watching() ? 1 : 0; }
// Leaves the replay being watched at the next frame.
EMSCRIPTEN_KEEPALIVE void hoplark_leave_replay() {
  if (g_page) g_page->Leave();
}

}  // extern "C"
