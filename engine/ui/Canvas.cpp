#include "engine/ui/Canvas.h"

namespace eng {

float Canvas::scaleFactor() const { return 1.0f; }
Vec2 Canvas::size() const { return referenceResolution; }

}  // namespace eng
