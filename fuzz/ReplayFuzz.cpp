// The replay reader on any bytes (the score service takes replays from the network): it returns a
// replay or a message, and a replay it returns comes back the same through both forms.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/ReplayBinary.h"
#include "app/ReplayFile.h"
#include "app/ReplayText.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& error) {
  std::fprintf(stderr, "replay_fuzz: %s %s\n", what, error.c_str());
  std::abort();
}

// Writing a replay in one form and reading it back gives the same replay and the same bytes again.
void CheckRoundTrip(const app::Replay& r) {
  std::string error;
  const std::string bin = app::EncodeReplayBinary(r);
  const auto fromBin = app::DecodeReplayBinary(bin, error);
  if (!fromBin) Fail("compact form of a read replay does not read back:", error);
  if (!(*fromBin == r)) Fail("compact form reads back another replay", "");
  if (app::EncodeReplayBinary(*fromBin) != bin) Fail("compact form is not stable", "");

  const std::string text = app::ReplayToText(r);
  const auto fromText = app::ReplayFromText(text, error);
  if (!fromText) Fail("readable form of a read replay does not read back:", error);
  if (!(*fromText == r)) Fail("readable form reads back another replay", "");
  if (app::ReplayToText(*fromText) != text) Fail("readable form is not stable", "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto parsed = app::ParseReplay(bytes, error);
  if (!parsed && error.empty()) Fail("a refusal without a reason", "");

  // Each form's own reader, whatever the first bytes, as the parser picks one by them.
  std::string binError, textError;
  const auto bin = app::DecodeReplayBinary(bytes, binError);
  const auto text = app::ReplayFromText(bytes, textError);
  if (bin && text) Fail("bytes read as both forms", "");
  if (!text && textError.rfind("replay:", 0) != 0) Fail("a readable-form refusal without its line:", textError);
  if (parsed.has_value() != (bin || text)) Fail("the parser disagrees with the form readers", "");
  if (parsed && !(*parsed == (bin ? *bin : *text))) Fail("the parser reads another replay than its form's reader", "");

  if (parsed) {
    // Frames and events stay in bounds and in order.
    int64_t previous = 0;
    if (parsed->frames < 0 || parsed->frames > app::Replay::kMaxFrames) Fail("frames out of bounds", "");
    for (const app::ReplayEvent& e : parsed->events) {
      if (e.frame < previous || e.frame >= parsed->frames) Fail("an event out of order or past the end", "");
      previous = e.frame;
    }
    CheckRoundTrip(*parsed);
  }
  return 0;
}
