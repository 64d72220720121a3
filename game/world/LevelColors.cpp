/*
 * Turns palettes into colour sets and paints those colours on the block, the bottom panel and the
 * floor. A palette index is checked by Palette, one block colour is drawn from it, and Fill writes
 * that with two gradient colours into a set. RandomNextColors swaps in a new shared set, while the
 * other operations overwrite sets in place, so whoever shares such a set sees the change.
 */
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/core/Data.h"
#include "game/core/Globals.h"
#include "game/gameplay/Player.h"
#include "game/world/BgElement.h"
#include "game/world/Level.h"

// The palette operations of Level: how colour sets are filled and shown on panels, block and floor.
namespace game {

namespace {

// Gives nullptr when no data is loaded or the index is out of range; callers then stop before
// drawing a random colour.
const ColorScheme* Palette(int id) {
  if (!Globals::data) return nullptr;
  const auto& palettes = Globals::data->colorScheme;
  if (id < 0 || id >= static_cast<int>(palettes.size())) return nullptr;
  return &palettes[static_cast<size_t>(id)];
}

// An empty list gives white and takes nothing from the random stream.
eng::Color PickBlockColor(eng::Random& random, const ColorScheme& palette) {
  if (palette.player.empty()) return eng::Color(1.0f);
  return palette.player[static_cast<size_t>(random.Range(0, static_cast<int>(palette.player.size())))];
}

eng::Color GradientEntry(const ColorScheme& palette, size_t i) {
  return i < palette.gradient.size() ? palette.gradient[i] : eng::Color(1.0f);
}

// The gradient is sized to two here so that later code can read entries 0 and 1 directly. A
// palette with one gradient colour gets white as the second.
void Fill(Colors& set, const ColorScheme& palette, const eng::Color& block) {
  set.gradient.resize(2);
  set.gradient[0] = GradientEntry(palette, 0);
  set.gradient[1] = GradientEntry(palette, 1);
  set.player = block;
  set.platform = block;
}

// The source must already hold two gradient entries; only the target is resized.
void CopyValues(Colors& to, const Colors& from) {
  to.gradient.resize(2);
  to.gradient[0] = from.gradient[0];
  to.gradient[1] = from.gradient[1];
  to.player = from.player;
  to.platform = from.platform;
}

eng::Renderer* RendererOf(eng::GameObject* object) { return object ? object->GetComponent<eng::Renderer>() : nullptr; }

eng::Renderer* BlockRenderer() {
  return Globals::player ? Globals::player->gameObject().GetComponent<eng::Renderer>() : nullptr;
}

}  // namespace

void Level::RandomColorScheme(int id) {
  engine().log().Info("Scheme Number: " + std::to_string(id));
  const ColorScheme* palette = Palette(id);
  if (!palette) return;
  // Drawn once and reused below, so the visible block and all the sets filled here agree on its
  // colour.
  const eng::Color block = PickBlockColor(engine().random(), *palette);
  if (eng::Renderer* ren = BlockRenderer()) ren->material().color = block;
  BgElement* bottom = firstBgElem.Get();
  if (bottom)
    if (eng::Renderer* ren = bottom->GetComponent<eng::Renderer>()) {
      ren->material().color = GradientEntry(*palette, 0);
      ren->material().SetColor("_Color2", GradientEntry(*palette, 1));
    }
  if (Globals::firstColors) Fill(*Globals::firstColors, *palette, block);
  if (Globals::nextColors) Fill(*Globals::nextColors, *palette, block);
  // A panel starts out sharing firstColors, so this may write the same set twice, with the same
  // values.
  if (bottom && bottom->colors) Fill(*bottom->colors, *palette, block);
  if (eng::Renderer* ren = RendererOf(floor.Get())) ren->material().color = GradientEntry(*palette, 1);
}

void Level::RandomNextColors(int schemeID) {
  engine().log().Info("Next Color Scheme - " + std::to_string(schemeID));
  // A new object rather than an overwrite, because the newest panel still holds the previous set.
  // This happens even when the index is then rejected.
  Globals::nextColors = std::make_shared<Colors>();
  const ColorScheme* palette = Palette(schemeID);
  if (!palette) return;
  Fill(*Globals::nextColors, *palette, PickBlockColor(engine().random(), *palette));
}

void Level::SetCurrentColors() {
  // Values are copied so that currentColors stays a separate set.
  if (Globals::currentColors && Globals::nextColors) CopyValues(*Globals::currentColors, *Globals::nextColors);
}

void Level::SetFirstColors() {
  if (!Globals::nextColors) return;
  if (Globals::firstColors) CopyValues(*Globals::firstColors, *Globals::nextColors);
  if (BgElement* bottom = firstBgElem.Get())
    if (bottom->colors) CopyValues(*bottom->colors, *Globals::nextColors);
}

void Level::RandomFirstColors(int schemeID) {
  const ColorScheme* palette = Palette(schemeID);
  if (!palette || !Globals::firstColors) return;
  Fill(*Globals::firstColors, *palette, PickBlockColor(engine().random(), *palette));
}

// Both sets need two gradient entries. A channel going from 0.2 to 0.6 shows 0.3 at t 0.25, while
// the floor has the target colour from the first call.
void Level::ColorsLerp(const Colors& src, const Colors& dest, float t) {
  if (BgElement* bottom = firstBgElem.Get())
    if (eng::Renderer* ren = bottom->GetComponent<eng::Renderer>()) {
      ren->material().color = eng::Lerp(src.gradient[0], dest.gradient[0], t);
      ren->material().SetColor("_Color2", eng::Lerp(src.gradient[1], dest.gradient[1], t));
    }
  if (eng::Renderer* ren = BlockRenderer()) ren->material().color = eng::Lerp(src.player, dest.player, t);
  if (eng::Renderer* ren = RendererOf(floor.Get())) ren->material().color = dest.gradient[1];
}

}  // namespace game
