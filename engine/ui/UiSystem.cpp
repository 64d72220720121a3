#include "engine/ui/UiSystem.h"

#include "engine/scene/Engine.h"

namespace eng {

struct UiSystem::Impl {
  Engine* engine = nullptr;
};

UiSystem::UiSystem(Engine& engine, const std::string& fontPath) : impl_(std::make_unique<Impl>()) {
  (void)fontPath;
  impl_->engine = &engine;
}
UiSystem::~UiSystem() = default;

void UiSystem::ForceRebuildLayoutImmediate(RectTransform& rect) { (void)rect; }
Vec2 UiSystem::ScreenCenterOf(const GameObject& object) {
  (void)object;
  return Vec2(0.0f);
}
void UiSystem::ScreenRectOf(const GameObject& object, Vec2& min, Vec2& max) {
  (void)object;
  min = max = Vec2(0.0f);
}
void UiSystem::BeforeUpdate() {}
void UiSystem::CollectOverlay(std::vector<OverlayQuad>& out) { (void)out; }

}  // namespace eng
