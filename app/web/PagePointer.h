#pragma once

namespace eng {
class Engine;
}

namespace app::web {

// The page's pointer events are the game's only pointer input: SDL's own mouse and touch handlers
// are taken off the canvas (a touch would otherwise reach the game through them as well), and the
// page hands each event of its one pointer (the mouse, or the first finger down) to
// PagePointerEvent. Call once the window is open.
void TakePointerFromThePage();

enum class PagePointerKind { Down = 0, Move = 1, Up = 2 };

// One event of the page's pointer at (fx, fy), fractions of the canvas box from its top-left
// corner. Kept until the next frame's DeliverPagePointer.
void PagePointerEvent(PagePointerKind kind, double fx, double fy);

// Hands the events kept since the last frame to the engine's input, in order, as the press, move
// and release of the primary pointer. Each frame, after the window's events.
void DeliverPagePointer(eng::Engine& engine);
// Forgets the events kept since the last frame: a replay being watched takes no pointer (it would
// otherwise reach the game on the menu that follows).
void DropPagePointer();

}  // namespace app::web
