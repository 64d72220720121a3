#pragma once

namespace app {

// A real frame's length as the game steps it: within a tenth of a common display frame
// (1/24 to 1/240 s) it is exactly that frame, 1.0f / rate, else the real length as measured.
// Vsync and timer jitter then leave the game's clock alone, and a replay of a windowed round
// holds a frame step only where the display really hitched.
float SnapFrameStep(float realSeconds);

}  // namespace app
