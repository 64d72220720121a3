/*
 * Turns an engine Input into a comparable snapshot, works out the calls that lead from one
 * snapshot to the next, and makes such calls on an Input. Of reads the getters into plain fields,
 * Changes weighs what was held earlier against the later flags and lists events, and
 * ApplyInputEvents plays a list back in two passes. Keys come first in a list from Changes, then
 * pad buttons, then at most two pointer events.
 */
#include "app/InputState.h"

#include "app/FloatBits.h"

namespace app {

InputState InputState::Of(const eng::Input& in) {
  InputState s;
  for (size_t i = 0; i < kKeys; ++i) {
    s.keyDown[i] = in.GetKeyDown(static_cast<eng::Key>(i));
    s.keyUp[i] = in.GetKeyUp(static_cast<eng::Key>(i));
    s.keyHeld[i] = in.GetKey(static_cast<eng::Key>(i));
  }
  for (size_t i = 0; i < kPads; ++i) {
    const auto b = static_cast<eng::PadButton>(i);
    s.padDown[i] = in.GetPadDown(b);
    s.padUp[i] = in.GetPadUp(b);
    s.padHeld[i] = in.GetPad(b);
  }
  s.pointerDown = in.PointerWentDown();
  s.pointerUp = in.PointerWentUp();
  s.pointerHeld = in.PointerHeld();
  s.pointer = in.PointerPosition();
  return s;
}

// Comparing bits makes 0.0 and -0.0 differ and lets a NaN equal itself when its bits match, which
// a plain float comparison would not.
bool InputState::operator==(const InputState& o) const {
  return keyDown == o.keyDown && keyUp == o.keyUp && keyHeld == o.keyHeld && padDown == o.padDown && padUp == o.padUp &&
         padHeld == o.padHeld && pointerDown == o.pointerDown && pointerUp == o.pointerUp &&
         pointerHeld == o.pointerHeld && FloatBits(pointer.x) == FloatBits(o.pointer.x) &&
         FloatBits(pointer.y) == FloatBits(o.pointer.y);
}

std::vector<ReplayEvent> InputState::Changes(const InputState& before, const InputState& after, int64_t frame) {
  std::vector<ReplayEvent> out;
  auto add = [&](ReplayOp op, int index = 0, eng::Vec2 at = eng::Vec2(0.0f)) {
    ReplayEvent e;
    e.frame = frame;
    e.op = op;
    e.index = index;
    e.position = at;
    out.push_back(e);
  };
  // Keys and buttons alike: a press sets went-down only from released, a release went-up only
  // from held, so the order of the calls follows from the flags.
  auto button = [&](bool was, bool down, bool up, bool held, ReplayOp press, ReplayOp release, ReplayOp drop,
                    int index) {
    // Held before and now up with neither flag set: an ordinary release would leave went-up
    // showing, so this is listed as a drop.
    if (was && !held && !down && !up) {
      add(drop, index);
    } else if (down && up) {
      // Both flags need both edges, and the first edge must start from the earlier held state.
      // Held to held gives release, press; released to released gives press, release. If the pair
      // ends on the wrong side a third event corrects it: released to held gives press, release,
      // press.
      add(was ? release : press, index);
      add(was ? press : release, index);
      if (held != was) add(held ? press : release, index);
    } else if (down) {
      add(press, index);
    } else if (up) {
      add(release, index);
    }
  };
  for (size_t i = 0; i < kKeys; ++i)
    button(before.keyHeld[i], after.keyDown[i], after.keyUp[i], after.keyHeld[i], ReplayOp::KeyPress,
           ReplayOp::KeyRelease, ReplayOp::KeyDrop, static_cast<int>(i));
  for (size_t i = 0; i < kPads; ++i)
    button(before.padHeld[i], after.padDown[i], after.padUp[i], after.padHeld[i], ReplayOp::PadPress,
           ReplayOp::PadRelease, ReplayOp::PadDrop, static_cast<int>(i));
  const eng::Vec2 at = after.pointer;
  if (before.pointerHeld && !after.pointerHeld && !after.pointerDown && !after.pointerUp) {
    add(ReplayOp::PointerDrop, 0, at);
  } else if (after.pointerDown && after.pointerUp) {
    // The last event decides whether the pointer ends up held, so the order follows from that
    // flag.
    if (after.pointerHeld) {
      add(ReplayOp::PointerUp, 0, at);
      add(ReplayOp::PointerDown, 0, at);
    } else {
      add(ReplayOp::PointerDown, 0, at);
      add(ReplayOp::PointerUp, 0, at);
    }
  } else if (after.pointerDown) {
    add(ReplayOp::PointerDown, 0, at);
  } else if (after.pointerUp) {
    add(ReplayOp::PointerUp, 0, at);
  } else if (FloatBits(at.x) != FloatBits(before.pointer.x) || FloatBits(at.y) != FloatBits(before.pointer.y)) {
    // Listed only when there is no press, release or drop, since those events carry the new
    // position themselves.
    add(ReplayOp::PointerMove, 0, at);
  }
  return out;
}

namespace {

void ApplyInputEvent(eng::Input& input, const ReplayEvent& e) {
  switch (e.op) {
    // A drop makes the same engine call as a release; what sets it apart is that it runs before
    // the second BeginFrame.
    case ReplayOp::KeyDrop: input.ReleaseKey(static_cast<eng::Key>(e.index)); break;
    case ReplayOp::PadDrop: input.ReleasePad(static_cast<eng::PadButton>(e.index)); break;
    case ReplayOp::PointerDrop: input.PointerUp(e.position); break;
    case ReplayOp::KeyPress: input.PressKey(static_cast<eng::Key>(e.index)); break;
    case ReplayOp::KeyRelease: input.ReleaseKey(static_cast<eng::Key>(e.index)); break;
    case ReplayOp::PadPress: input.PressPad(static_cast<eng::PadButton>(e.index)); break;
    case ReplayOp::PadRelease: input.ReleasePad(static_cast<eng::PadButton>(e.index)); break;
    case ReplayOp::PointerDown: input.PointerDown(e.position); break;
    case ReplayOp::PointerUp: input.PointerUp(e.position); break;
    case ReplayOp::PointerMove: input.PointerMove(e.position); break;
    default: break;
  }
}

bool IsDrop(const ReplayEvent& e) {
  return e.op == ReplayOp::KeyDrop || e.op == ReplayOp::PadDrop || e.op == ReplayOp::PointerDrop;
}

}  // namespace

void ApplyInputEvents(eng::Input& input, const std::vector<ReplayEvent>& events) {
  bool dropped = false;
  // Two passes over the same list: within each, events keep their order, so a release and press of
  // one key still arrive as listed.
  for (const ReplayEvent& e : events)
    if (IsDrop(e)) {
      ApplyInputEvent(input, e);
      dropped = true;
    }
  if (dropped) input.BeginFrame();
  for (const ReplayEvent& e : events)
    if (!IsDrop(e)) ApplyInputEvent(input, e);
}

}  // namespace app
