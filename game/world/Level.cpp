/*
 * Grows the background column upward by cloning its newest panel and giving the clone a new size,
 * place, tilt and palette. Start fixes the bottom panel, opens with a random palette and stacks
 * one panel, and later calls build on whatever lastBgElem refers to. Reset destroys the
 * container's other panels, rewinds lastBgElem to the bottom one and stacks a single panel again.
 */
#include "game/world/Level.h"

#include "engine/render/Renderer.h"
#include "engine/scene/CloneMap.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/core/Data.h"
#include "game/core/Globals.h"
#include "game/world/BgElement.h"

namespace game {

namespace {

// A panel overlaps the one below it by this much.
constexpr float kPanelOverlap = 1.0f;
// Each new panel sits this much nearer the camera than the one below; the container recedes by it.
constexpr float kPanelDepthStep = 2.0f;
constexpr float kPanelWidth = 30.0f;
constexpr int kMinPanelHeight = 10;
constexpr int kMaxPanelHeightExclusive = 20;
constexpr float kMaxTilt = 10.0f;
// Depth of the panel container after a reset.
constexpr float kContainerDepth = 10.0f;

}  // namespace

void Level::Awake() { Globals::level = this; }

void Level::Start() {
  // Set before RandomColorScheme, which paints the panel firstBgElem refers to.
  if (Globals::level) Globals::level->firstBgElem = Globals::level->lastBgElem;
  if (!Globals::data || Globals::data->colorScheme.empty()) return;
  RandomColorScheme(engine().random().Range(0, static_cast<int>(Globals::data->colorScheme.size())));
  CreateBgElement();
}

void Level::InitLevel() { firstBgElem = lastBgElem; }

// For a panel at y 20 with height 10, a block at y 12 gives (20 - 5 + 3 - 12) / 6 = 1, and a block
// at y 18 gives 0.
float Level::ClimbFactor(const BgElement& newest, float blockY) {
  const eng::Transform& t = newest.transform();
  return (t.position().y - t.localScale().y * 0.5f + 3.0f - blockY) / 6.0f;
}

void Level::CreateBgElement() {
  BgElement* last = lastBgElem.Get();
  if (!last || !Globals::data) return;
  eng::Random& random = engine().random();
  const eng::Transform& lt = last->transform();
  const eng::Vec3 lastPosition = lt.position();
  const float lastHeight = lt.localScale().y;

  eng::GameObject* clone = scene().Clone(last->gameObject(), eng::Vec3(0.0f), eng::Vec3(0.0f));
  clone->setName("BgElem");
  BgElement* panel = clone->GetComponent<BgElement>();
  eng::Transform& ct = clone->transform();

  const int height = random.Range(kMinPanelHeight, kMaxPanelHeightExclusive);
  const float h = static_cast<float>(height);
  ct.setLocalScale({kPanelWidth, h, ct.localScale().z});
  // Centre to centre is half of each height less the overlap. With the last panel at y 0 and
  // height 10, a new height of 16 gives 0 + 5 + 8 - 1 = 12, so its lower edge is at 4, one under
  // the old top at 5.
  ct.setPosition({ct.position().x, lastPosition.y + lastHeight * 0.5f + h * 0.5f - kPanelOverlap,
                  lastPosition.z - kPanelDepthStep});
  const eng::Vec3 angles = ct.localEulerAngles();
  ct.setLocalEulerAngles({angles.x, angles.y, random.Range(-kMaxTilt, kMaxTilt)});
  if (eng::GameObject* container = bgContainer.Get()) {
    // The panel joins before the container moves, so it recedes together with the older ones.
    ct.SetParent(&container->transform(), true);
    container->transform().Translate({0.0f, 0.0f, kPanelDepthStep});
  }

  // The current set must take its values before RandomNextColors replaces nextColors, or both
  // would show the new palette.
  SetCurrentColors();
  RandomNextColors(random.Range(0, static_cast<int>(Globals::data->colorScheme.size())));

  if (eng::Renderer* ren = clone->GetComponent<eng::Renderer>()) {
    eng::Material& m = ren->material();
    m.color = Globals::nextColors->gradient[0];
    m.SetColor("_Color2", Globals::nextColors->gradient[1]);
    m.mainTextureScale = {kPanelWidth * 0.5f, h * 0.5f};
    const auto& themes = Globals::data->levelTheme;
    if (Globals::themeID >= 0 && Globals::themeID < static_cast<int>(themes.size())) {
      const LevelTheme& theme = themes[static_cast<size_t>(Globals::themeID)];
      m.mainTexture = theme.bg;
      if (theme.bgMask) m.SetTexture("_MaskTex", theme.bgMask);
    }
  }
  if (!panel) return;
  // The set is shared, not copied; the next panel gets a new set, so this one keeps its colours.
  panel->colors = Globals::nextColors;
  last->next = panel;
  panel->prev = last;
  lastBgElem = panel;
}

void Level::Reset() {
  eng::GameObject* container = bgContainer.Get();
  BgElement* bottom = firstBgElem.Get();
  if (container) {
    for (eng::Transform* child : container->transform().children())
      if (!bottom || &child->gameObject() != &bottom->gameObject()) scene().Destroy(&child->gameObject());
  }
  // Must come before CreateBgElement, which stacks on lastBgElem and would otherwise build on a
  // panel just destroyed.
  lastBgElem = firstBgElem;
  BgElement::nearest = firstBgElem;
  CreateBgElement();
  // Done last because CreateBgElement pushes the container back by one depth step.
  if (container) {
    const eng::Vec3 p = container->transform().position();
    container->transform().setPosition({p.x, p.y, kContainerDepth});
  }
}

void Level::Remap(const eng::CloneMap& map) {
  map(floor);
  map(bgContainer);
  map(platform_pfb);
  map(lastBgElem);
  map(firstBgElem);
}

}  // namespace game
