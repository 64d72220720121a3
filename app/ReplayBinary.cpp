/*
 * Turns a replay into a compact byte string and back. The encoder writes the header fields in a
 * fixed order, then walks the events by frame, spelling the gaps between them as wait ops. The
 * decoder reads in the same order and keeps the same two running values, the current frame and the
 * last pointer position, so a change on one side needs its twin on the other. Failed reads return
 * false, which the decoder turns into a reason and no replay.
 */
#include "app/ReplayBinary.h"

#include <cmath>
#include "app/FloatBits.h"

#include "engine/input/Input.h"

namespace app {
namespace {

constexpr std::string_view kMagic = "HOPR";
// The decoder takes this value alone, so a changed byte layout needs a new number.
constexpr uint8_t kFormat = 1;

// Op bytes. A byte with the high bit set runs (low 7 bits + 1) quiet frames; the others carry an
// op in the high nibble and a key, button or position form in the low one.
enum : uint8_t {
  kWaitLong = 0x01,     // varint n: run n frames
  kStep = 0x02,         // f32: frame step
  kDevice = 0x03,       // device record
  kPlayer = 0x04,       // text: player id
  kKeyDrop = 0x05,      // u8 key: released before the frame began
  kPadDrop = 0x06,      // u8 button: released before the frame began
  kPointerDrop = 0x07,  // u8 position form, position: released before the frame began
  // From here on the low nibble holds an index or a position form, which leaves room for 16 keys
  // or buttons. The ops stop at 0x70 because the high bit marks a short wait.
  kKeyPress = 0x10,
  kKeyRelease = 0x20,
  kPadPress = 0x30,
  kPadRelease = 0x40,
  kPointerDown = 0x50,
  kPointerUp = 0x60,
  kPointerMove = 0x70,
  kWaitShort = 0x80,
};
// Position forms: the last position again, whole pixels as two zigzag varints, or two raw floats.
enum : uint8_t { kSamePlace = 0, kWholePixels = 1, kRawFloats = 2 };

class Writer {
 public:
  void Byte(uint8_t b) { out_.push_back(static_cast<char>(b)); }
  // Seven bits a byte, lowest group first, with the high bit set on all but the last: 300 becomes
  // 0xac 0x02.
  void Varint(uint64_t v) {
    while (v >= 0x80) {
      Byte(static_cast<uint8_t>(v | 0x80));
      v >>= 7;
    }
    Byte(static_cast<uint8_t>(v));
  }
  // Zigzag folds the sign into the lowest bit, so 0, -1, 1, -2 become 0, 1, 2, 3 and small
  // negative numbers stay short. The shift to the left is made on the unsigned value.
  void Signed(int64_t v) { Varint((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
  // The raw bits, low byte first whatever the host's byte order, so the float comes back exactly.
  void F32(float f) {
    const auto bits = FloatBits(f);
    for (int i = 0; i < 4; ++i) Byte(static_cast<uint8_t>(bits >> (8 * i)));
  }
  void Text(const std::string& s) {
    Varint(s.size());
    out_ += s;
  }
  // Sizes go out unsigned and so must not be negative; a window's place on the desktop can be,
  // hence the signed form for screenX and screenY.
  void Device(const ReplayDevice& d) {
    Varint(static_cast<uint64_t>(d.screenWidth));
    Varint(static_cast<uint64_t>(d.screenHeight));
    Varint(static_cast<uint64_t>(d.surfaceWidth));
    Varint(static_cast<uint64_t>(d.surfaceHeight));
    Signed(d.screenX);
    Signed(d.screenY);
    F32(d.portraitRatio);
    F32(d.dpi);
    F32(d.usualDpi);
  }
  // Gives the buffer itself, so the encoder can append the mark without a length and move the
  // finished bytes out.
  std::string& out() { return out_; }

 private:
  std::string out_;
};

// The Writer's counterpart over a view, whose bytes must outlive it. After a false the position
// may lie inside a half-read value, so the caller has to stop reading there.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  bool AtEnd() const { return pos_ >= in_.size(); }
  bool Byte(uint8_t& b) {
    if (AtEnd()) return false;
    b = static_cast<uint8_t>(in_[pos_++]);
    return true;
  }
  bool Varint(uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      uint8_t b = 0;
      if (!Byte(b)) return false;
      v |= static_cast<uint64_t>(b & 0x7f) << shift;
      // The tenth byte sits at shift 63, where one bit of the 64 is left: it may be 0 or 1, and
      // more would be lost. Ten bytes without an end fail below.
      if (!(b & 0x80)) return shift < 63 || b <= 1;
    }
    return false;
  }
  bool Signed(int64_t& v) {
    uint64_t u = 0;
    if (!Varint(u)) return false;
    // Undoes the zigzag: an odd number flips all bits, so 3 gives 1 ^ -1 = -2.
    v = static_cast<int64_t>(u >> 1) ^ -static_cast<int64_t>(u & 1);
    return true;
  }
  bool Int(int& v, int64_t lo, int64_t hi) {
    int64_t s = 0;
    // The range is tested at 64 bits, before the cast could cut the value; on failure v stays as
    // it was.
    if (!Signed(s) || s < lo || s > hi) return false;
    v = static_cast<int>(s);
    return true;
  }
  bool Size(int& v) {
    uint64_t u = 0;
    if (!Varint(u) || u > static_cast<uint64_t>(ReplayDevice::kMaxPixels)) return false;
    v = static_cast<int>(u);
    return true;
  }
  bool F32(float& f) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b = 0;
      if (!Byte(b)) return false;
      bits |= static_cast<uint32_t>(b) << (8 * i);
    }
    f = BitsFloat(bits);
    // NaN and the infinities count as damage, so a float that is read successfully is finite.
    return std::isfinite(f);
  }
  bool Text(std::string& s, size_t most) {
    uint64_t n = 0;
    // The length is compared with the bytes left, not added to pos_, where a huge one could wrap
    // around.
    if (!Varint(n) || n > most || n > in_.size() - pos_) return false;
    s.assign(in_.substr(pos_, n));
    pos_ += n;
    return true;
  }
  bool Device(ReplayDevice& d) {
    constexpr int m = ReplayDevice::kMaxPixels;
    // The order is Writer::Device's. Sane() comes last because it needs the fields filled.
    return Size(d.screenWidth) && Size(d.screenHeight) && Size(d.surfaceWidth) && Size(d.surfaceHeight) &&
           Int(d.screenX, -m, m) && Int(d.screenY, -m, m) && F32(d.portraitRatio) && F32(d.dpi) && F32(d.usualDpi) &&
           d.Sane();
  }

 private:
  std::string_view in_;
  size_t pos_ = 0;
};

// True when the integer form brings back the same float. Minus zero is refused since it would
// return as plus zero, and NaN fails the first comparison.
bool WholePixel(float f) { return std::nearbyint(f) == f && std::fabs(f) <= 1e6f && !std::signbit(f); }

// Compares bits, not values, so 0 and minus zero differ and a repeated place stands for exactly
// the same floats.
bool SameBits(const eng::Vec2& a, const eng::Vec2& b) {
  return FloatBits(a.x) == FloatBits(b.x) && FloatBits(a.y) == FloatBits(b.y);
}

constexpr size_t kMostText = Replay::kMaxText;
constexpr uint64_t kMostPrefs = Replay::kMaxPrefs;

}  // namespace

bool LooksLikeBinaryReplay(std::string_view bytes) { return bytes.starts_with(kMagic); }

// Needs events ordered by frame, none at or past r.frames, and indexes inside their enums.
std::string EncodeReplayBinary(const Replay& r) {
  Writer w;
  w.out() += kMagic;
  w.Byte(kFormat);
  w.Text(r.version);
  w.Text(r.content);
  w.Varint(r.seed);
  w.Text(r.language);
  w.Text(r.player);
  w.Device(r.device);
  w.F32(r.dt);
  w.Varint(r.prefs.size());
  for (const auto& p : r.prefs) {
    w.Text(p.key);
    // The kind byte tells the decoder which value follows: 0 for a number, 1 for a text.
    if (const int* i = std::get_if<int>(&p.value)) {
      w.Byte(0);
      w.Signed(*i);
    } else {
      w.Byte(1);
      w.Text(std::get<std::string>(p.value));
    }
  }
  w.Signed(r.claimedScore);
  w.Text(r.state);
  w.Varint(static_cast<uint64_t>(r.frames));

  int64_t frame = 0;  // the frame the next events belong to
  // Writes nothing when the target is the current frame, so events of one frame follow each other
  // directly.
  auto waitUntil = [&](int64_t target) {
    int64_t n = target - frame;
    while (n > 0) {
      // One frame is the single byte 0x80 and 128 frames are 0xff; 129 no longer fit and become
      // 0x01 0x81 0x01.
      if (n <= 128) {
        w.Byte(static_cast<uint8_t>(kWaitShort | (n - 1)));
        n = 0;
      } else {
        w.Byte(kWaitLong);
        w.Varint(static_cast<uint64_t>(n));
        n = 0;
      }
    }
    frame = target;
  };
  eng::Vec2 last{0.0f};
  // The form goes in the op's low nibble, or in a byte of its own after a low op.
  auto place = [&](uint8_t op, const eng::Vec2& p) {
    auto form = [&](uint8_t f) {
      // A pointer press at whole pixels is the one byte 0x51; a pointer drop there is 0x07 0x01,
      // since its low nibble already tells the low ops apart.
      if (op & 0xf0) {
        w.Byte(op | f);
      } else {
        w.Byte(op);
        w.Byte(f);
      }
    };
    // Tried first because it costs no coordinates, as when a pointer goes up where it last moved.
    // A first event at 0, 0 matches the starting value too.
    if (SameBits(p, last)) {
      form(kSamePlace);
    } else if (WholePixel(p.x) && WholePixel(p.y)) {
      form(kWholePixels);
      w.Varint(static_cast<uint64_t>(p.x));
      w.Varint(static_cast<uint64_t>(p.y));
    } else {
      form(kRawFloats);
      w.F32(p.x);
      w.F32(p.y);
    }
    // The four pointer ops share this one place, and the decoder updates its own at the same
    // point.
    last = p;
  };
  for (const ReplayEvent& e : r.events) {
    waitUntil(e.frame);
    switch (e.op) {
      // The index must stay below 16, or it would spill into the nibble that names the op.
      case ReplayOp::KeyPress: w.Byte(static_cast<uint8_t>(kKeyPress | e.index)); break;
      case ReplayOp::KeyRelease: w.Byte(static_cast<uint8_t>(kKeyRelease | e.index)); break;
      case ReplayOp::PadPress: w.Byte(static_cast<uint8_t>(kPadPress | e.index)); break;
      case ReplayOp::PadRelease: w.Byte(static_cast<uint8_t>(kPadRelease | e.index)); break;
      case ReplayOp::PointerDown: place(kPointerDown, e.position); break;
      case ReplayOp::PointerUp: place(kPointerUp, e.position); break;
      case ReplayOp::PointerMove: place(kPointerMove, e.position); break;
      case ReplayOp::FrameStep:
        w.Byte(kStep);
        w.F32(e.dt);
        break;
      case ReplayOp::DeviceChange:
        w.Byte(kDevice);
        w.Device(e.device);
        break;
      case ReplayOp::Player:
        w.Byte(kPlayer);
        w.Text(e.text);
        break;
      case ReplayOp::KeyDrop:
      case ReplayOp::PadDrop:
        w.Byte(e.op == ReplayOp::KeyDrop ? kKeyDrop : kPadDrop);
        w.Byte(static_cast<uint8_t>(e.index));
        break;
      case ReplayOp::PointerDrop: place(kPointerDrop, e.position); break;
    }
  }
  // The quiet frames after the last event are written too, so the decoder can tell a whole file
  // from one cut short between ops.
  waitUntil(r.frames);
  return std::move(w.out());
}

std::optional<Replay> DecodeReplayBinary(std::string_view bytes, std::string& error) {
  // Returns nullopt so that each failing branch can set the reason and leave in one statement.
  auto fail = [&](const std::string& why) {
    error = why;
    return std::nullopt;
  };
  if (!LooksLikeBinaryReplay(bytes)) return fail("not a replay (no HOPR mark)");
  Reader in(bytes.substr(kMagic.size()));
  uint8_t format = 0;
  // When the bytes end right after the mark, format is still 0 and the message names that.
  if (!in.Byte(format) || format != kFormat) return fail("replay format " + std::to_string(format) + " is unknown");
  Replay r;
  uint64_t prefs = 0, frames = 0;
  // The || chain stops at the first failed read, so nothing is read from a position that no longer
  // fits.
  if (!in.Text(r.version, kMostText) || !in.Text(r.content, kMostText) || !in.Varint(r.seed) ||
      !in.Text(r.language, kMostText) || !in.Text(r.player, kMostText) || !in.Device(r.device) || !in.F32(r.dt) ||
      r.dt < 0.0f || !in.Varint(prefs) || prefs > kMostPrefs)
    return fail("the replay's header is damaged");
  // The count is only a claim: entries are added one at a time, and a count larger than the data
  // fails at the first entry that is missing.
  for (uint64_t i = 0; i < prefs; ++i) {
    eng::PrefEntry p;
    uint8_t kind = 0;
    if (!in.Text(p.key, kMostText) || !in.Byte(kind)) return fail("the replay's preferences are damaged");
    if (kind == 0) {
      int v = 0;
      if (!in.Int(v, INT32_MIN, INT32_MAX)) return fail("the replay's preferences are damaged");
      p.value = v;
    } else {
      std::string s;
      if (kind != 1 || !in.Text(s, kMostText)) return fail("the replay's preferences are damaged");
      p.value = std::move(s);
    }
    r.prefs.push_back(std::move(p));
  }
  // The bound on frames also keeps the cast below and the later subtractions within int64_t.
  if (!in.Signed(r.claimedScore) || !in.Text(r.state, kMostText) || !in.Varint(frames) ||
      frames > static_cast<uint64_t>(Replay::kMaxFrames))
    return fail("the replay's header is damaged");
  r.frames = static_cast<int64_t>(frames);

  int64_t frame = 0;
  eng::Vec2 last{0.0f};
  while (!in.AtEnd()) {
    uint8_t op = 0;
    in.Byte(op);
    auto wait = [&](uint64_t n) {
      // Compared with the frames left, so a huge n cannot overflow and frame never passes
      // r.frames. A wait of zero is refused, as the encoder writes none.
      if (n == 0 || n > static_cast<uint64_t>(r.frames - frame)) return false;
      frame += static_cast<int64_t>(n);
      return true;
    };
    if (op & kWaitShort) {
      if (!wait((op & 0x7fu) + 1u)) return fail("the replay runs past its last frame");
      continue;
    }
    // At this point the waits have used up the frames, so an event would have none to belong to.
    if (frame >= r.frames) return fail("the replay has events past its last frame");
    ReplayEvent e;
    e.frame = frame;
    const uint8_t kind = op & 0xf0;
    // Not const: a pointer drop replaces it with the form byte that follows, so that readPlace
    // serves both layouts.
    uint8_t low = op & 0x0f;
    auto readPlace = [&]() {
      if (low == kSamePlace) {
        e.position = last;
      } else if (low == kWholePixels) {
        uint64_t x = 0, y = 0;
        // The same limit as WholePixel's 1e6; a float holds whole numbers of that size exactly.
        if (!in.Varint(x) || !in.Varint(y) || x > 1000000 || y > 1000000) return false;
        e.position = {static_cast<float>(x), static_cast<float>(y)};
      } else if (low == kRawFloats) {
        if (!in.F32(e.position.x) || !in.F32(e.position.y)) return false;
      } else {
        return false;
      }
      last = e.position;
      return true;
    };
    bool ok = true;
    switch (kind) {
      case 0x00:
        if (op == kWaitLong) {
          uint64_t n = 0;
          if (!in.Varint(n) || !wait(n)) return fail("the replay runs past its last frame");
          // Goes on with the outer loop: a wait moves the frame and adds no event.
          continue;
        } else if (op == kStep) {
          e.op = ReplayOp::FrameStep;
          ok = in.F32(e.dt) && e.dt >= 0.0f;
        } else if (op == kDevice) {
          e.op = ReplayOp::DeviceChange;
          ok = in.Device(e.device);
        } else if (op == kPlayer) {
          e.op = ReplayOp::Player;
          ok = in.Text(e.text, kMostText);
        } else if (op == kKeyDrop || op == kPadDrop) {
          e.op = op == kKeyDrop ? ReplayOp::KeyDrop : ReplayOp::PadDrop;
          uint8_t index = 0;
          const int count =
              op == kKeyDrop ? static_cast<int>(eng::Key::Count) : static_cast<int>(eng::PadButton::Count);
          // A byte can hold up to 255, so the index is checked against the enum's count before
          // anyone uses it.
          ok = in.Byte(index) && index < count;
          e.index = index;
        } else if (op == kPointerDrop) {
          e.op = ReplayOp::PointerDrop;
          ok = in.Byte(low) && readPlace();
        } else {
          ok = false;
        }
        break;
      case kKeyPress:
      case kKeyRelease:
        e.op = kind == kKeyPress ? ReplayOp::KeyPress : ReplayOp::KeyRelease;
        e.index = low;
        // A nibble reaches 15, beyond the last key, so the values from Key::Count up are refused.
        ok = low < static_cast<int>(eng::Key::Count);
        break;
      case kPadPress:
      case kPadRelease:
        e.op = kind == kPadPress ? ReplayOp::PadPress : ReplayOp::PadRelease;
        e.index = low;
        ok = low < static_cast<int>(eng::PadButton::Count);
        break;
      case kPointerDown:
      case kPointerUp:
      case kPointerMove:
        e.op = kind == kPointerDown ? ReplayOp::PointerDown
                                    : (kind == kPointerUp ? ReplayOp::PointerUp : ReplayOp::PointerMove);
        ok = readPlace();
        break;
      default: ok = false;
    }
    if (!ok) return fail("the replay has a damaged event at frame " + std::to_string(frame));
    r.events.push_back(std::move(e));
  }
  // The waits cannot overshoot, so a difference here means that the bytes ended early.
  if (frame != r.frames) return fail("the replay ends before its last frame");
  return r;
}

}  // namespace app
