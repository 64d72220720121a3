#pragma once
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/scene/EngineMath.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Object.h"

namespace eng {

class Button;
class Canvas;
class GameObject;
class Image;
class RectTransform;
class Text;
class Transform;

// One active object of a canvas, as the last layout found it.
struct UiElement {
  GameObject* object = nullptr;
  RectTransform* rect = nullptr;  // may be null: then the rectangle is the pivot point
  Image* image = nullptr;
  Text* text = nullptr;
  Button* button = nullptr;
  glm::mat4 toScreen{1.0f};  // object's local units to screen pixels
  Vec2 rectMin{0.0f};        // rectangle corners in local units, relative to the pivot
  Vec2 rectMax{0.0f};
};

// The canvases' active objects in draw order (parents before children, siblings in order), laid
// out: canvases placed on the screen, anchored positions kept, fitted texts sized. Pointers in the
// list are good until the scene next changes; rebuild before use each time.
class UiTree {
 public:
  // Lays out and lists every canvas in `canvases` that is live; screen size in pixels.
  void Rebuild(const std::vector<Ref<Canvas>>& canvases, const Vec2& screen);
  // Lays out one object (and its active children) now, active or not.
  static void ArrangeSubtree(GameObject& object);
  // Places a canvas object at the screen centre at its scale factor.
  static void PlaceCanvas(Canvas& canvas, const Vec2& screen);

  const std::vector<UiElement>& elements() const { return elements_; }

  // Whether a screen point lies inside the element's rectangle (turned and scaled as drawn).
  static bool Contains(const UiElement& element, const Vec2& screenPoint);
  // Topmost button for a press at the point (see UiSystem::ButtonAt).
  Button* ButtonAt(const Vec2& screenPoint, bool imagesBlock) const;

 private:
  // The parent's rectangle as the walk passes it down: no look-ups up the chain per child.
  struct Frame {
    Vec2 size{0.0f};
    Vec2 pivot{0.5f};
    glm::mat4 toScreen{1.0f};
  };
  // An object's UI components, as last looked up; good while the object and its component list are
  // the same. The tree is much the same from one layout to the next, so this spares the look-ups.
  struct Parts {
    ObjectId object;
    uint32_t componentsVersion = 0;
    RectTransform* rect = nullptr;
    Text* text = nullptr;
    Image* image = nullptr;
    Button* button = nullptr;
  };
  // The parts of `object`, listed at `slot` of the walk: from `cache` when it still holds them there.
  static const Parts& PartsOf(GameObject& object, std::vector<Parts>& cache, size_t slot);
  // Lays out `transform`'s object and its active children; lists them when `out` is given (and then
  // `cache` too, by list position).
  static void Walk(Transform& transform, const Frame& parent, std::vector<UiElement>* out, std::vector<Parts>* cache);

  std::vector<UiElement> elements_;
  std::vector<Parts> parts_;  // by position in elements_
};

}  // namespace eng
