/*
 * Applies one entry of the theme list to the running level: it swaps textures and masks on the
 * player, the first and last background elements and the floor, then puts the theme's clips into
 * the jump and hit sources. Missing targets are skipped, so a partly built level can be themed
 * too. The id is range-checked first, and that checked value is what gets stored and published at
 * the end.
 */
#include "engine/audio/AudioSource.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/store/PreferencesStore.h"
#include "game/core/Data.h"
#include "game/core/Globals.h"
#include "game/gameplay/JumpSource.h"
#include "game/gameplay/Player.h"
#include "game/world/BgElement.h"
#include "game/world/Level.h"

// The theme switch of Level: textures and masks of what exists now, sounds for what comes later.
namespace game {

namespace {

void Texture(eng::Renderer* ren, const eng::TexturePtr& main, const eng::TexturePtr& mask) {
  if (!ren) return;
  ren->material().mainTexture = main;
  ren->material().SetTexture("_MaskTex", mask);
}

eng::Renderer* RendererOf(const eng::Component* c) { return c ? c->GetComponent<eng::Renderer>() : nullptr; }

}  // namespace

void Level::ChangeTheme(int id) {
  if (!Globals::data || Globals::data->levelTheme.empty()) return;
  const int count = static_cast<int>(Globals::data->levelTheme.size());
  if (id < 0 || id >= count) {
    // Only a damaged store can hold such a value; the first theme is always there.
    engine().log().Warning("Theme " + std::to_string(id) + " does not exist; using theme 0");
    id = 0;
  }
  const LevelTheme& theme = Globals::data->levelTheme[static_cast<size_t>(id)];

  Texture(RendererOf(Globals::player.Get()), theme.player, theme.playerMask);
  // Both handles may lead to the same element; the second write then just repeats the first.
  eng::Renderer* bottom = RendererOf(firstBgElem.Get());
  eng::Renderer* newest = RendererOf(lastBgElem.Get());
  if (bottom) bottom->material().mainTexture = theme.bg;
  if (newest) newest->material().mainTexture = theme.bg;
  if (bottom) bottom->material().SetTexture("_MaskTex", theme.bgMask);
  if (newest) newest->material().SetTexture("_MaskTex", theme.bgMask);
  Texture(floor ? floor->GetComponent<eng::Renderer>() : nullptr, theme.floor, theme.floorMask);

  if (theme.soundSet.jump && Globals::player && Globals::player->jumpSrc) {
    std::vector<eng::AudioClipPtr>& clips = Globals::player->jumpSrc->clip;
    // Only slot 0 belongs to the theme; further clips in the list stay as they are.
    if (clips.empty()) clips.push_back(theme.soundSet.jump);
    else clips[0] = theme.soundSet.jump;
  }
  if (theme.soundSet.hit && Globals::data->hit)
    if (auto* source = Globals::data->hit->GetComponent<eng::AudioSource>()) source->clip = theme.soundSet.hit;

  // Saved after the fallback, so a stored 7 with three themes is overwritten by 0.
  if (eng::PreferencesStore* prefs = engine().prefs()) prefs->SetInt("LastTheme", id);
  Globals::themeID = id;
}

}  // namespace game
