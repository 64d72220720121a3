#pragma once
#include <functional>
#include <string>

#include "engine/render/Texture.h"
#include "engine/scene/EngineMath.h"
#include "engine/ui/Text.h"

namespace eng {
class Button;
class GameObject;
class Image;
class Scene;
}  // namespace eng

namespace content {

struct SceneContext;

// Small helpers for building user-interface objects in canvas units.
namespace ui {

// Anchor points inside the parent's rectangle.
inline const eng::Vec2 kCentre{0.5f, 0.5f};
inline const eng::Vec2 kTop{0.5f, 1.0f};
inline const eng::Vec2 kBottom{0.5f, 0.0f};
inline const eng::Vec2 kTopLeft{0.0f, 1.0f};
inline const eng::Vec2 kTopRight{1.0f, 1.0f};
inline const eng::Vec2 kBottomLeft{0.0f, 0.0f};

// The opaque face of a screen of its own (theme shop, leaderboard): nothing of the round shows through.
inline const eng::Color kOpaqueScreen{0.07f, 0.07f, 0.1f, 1.0f};

// A rectangle of `size` whose pivot sits at `position` from the `anchor` point of the parent.
eng::GameObject* Rect(eng::Scene& scene, const std::string& name, eng::GameObject* parent, const eng::Vec2& anchor,
                      const eng::Vec2& position, const eng::Vec2& size);
// A rectangle that fills its parent.
eng::GameObject* FullRect(eng::Scene& scene, const std::string& name, eng::GameObject* parent);

// The soft dark halo under every label: white type stays readable on the lightest palette.
inline const eng::Color kLabelOutline{0.0f, 0.0f, 0.0f, 0.65f};

eng::Text* AddText(eng::GameObject& object, const std::string& text, float fontSize,
                   const eng::Color& color = eng::Color(1.0f), eng::TextAlign align = eng::TextAlign::Center);
eng::Image* AddImage(eng::GameObject& object, eng::TexturePtr sprite, const eng::Color& color = eng::Color(1.0f));
eng::Button* AddButton(eng::GameObject& object, std::function<void()> onClick);

// A label in the device's language, chosen again by its Lang component when it is created.
eng::Text* LocalText(SceneContext& c, eng::GameObject& object, const std::string& key, const std::string& fallback,
                     float fontSize);
// Sizes a pill (a rectangle showing sprite_round.png sliced to half its height, so its ends are
// half circles) and its label's rectangle from the label's text, in the language it was built in:
// at least `minWidth` wide, and half the pill's height clear of the text at each end.
void FitPill(eng::GameObject& pill, eng::GameObject& label, const eng::Text& text, float minWidth);
// A square control showing the sprite of that name.
eng::GameObject* IconButton(SceneContext& c, const char* name, eng::GameObject* parent, const eng::Vec2& anchor,
                            const eng::Vec2& position, const char* sprite, std::function<void()> onClick);

}  // namespace ui
}  // namespace content
