/*
 * Walks the scene's shadows, dust specks and blur effects and sums them up in one JSON object.
 * Shadows and dust are reduced to totals, with details for the player's shadow alone, while each
 * blur effect gets an entry of its own. The scene is only read.
 */
#include "app/WorldDump.h"

#include <string>

#include "app/StateDump.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "game/gameplay/Player.h"
#include "game/world/BlurEffect.h"
#include "game/world/DustParticle.h"
#include "game/world/MaterialShadow.h"

namespace app {

nlohmann::json DumpWorld(eng::Engine& engine) {
  eng::Scene& scene = engine.scene();
  int frames = 0, tiles = 0;
  // Counts for every frame; the details for the block's alone (a long round has a shadow per platform).
  nlohmann::json playerShadow = nullptr;
  for (game::MaterialShadow* s : scene.FindAll<game::MaterialShadow>()) {
    // A shadow without a container is not counted, and the container's position is read further
    // down.
    if (!s->container) continue;
    ++frames;
    // Empty slots in the frame are not counted as tiles.
    for (const auto& tile : s->frame) tiles += tile ? 1 : 0;
    if (s->GetComponent<game::Player>())
      playerShadow = {{"size", Vec(s->shadowSizeReal)},
                      {"border", Num(s->shadowBorderReal)},
                      {"alpha", Num(s->shadowColorReal.a)},
                      {"position", Vec(s->container->transform().position())}};
  }
  int specks = 0, showing = 0;
  long placements = 0;
  for (game::DustParticle* d : scene.FindAll<game::DustParticle>()) {
    ++specks;
    showing += d->alpha > 0.0f ? 1 : 0;
    // Summed over all specks, including those with an alpha of 0 that do not count as showing.
    placements += d->placements;
  }
  nlohmann::json blurs = nlohmann::json::array();
  for (game::BlurEffect* b : scene.FindAll<game::BlurEffect>()) {
    // "a/b/wall.png" gives "wall.png". Without a slash, npos + 1 wraps round to 0 and the whole
    // name is kept.
    const auto& source = b->sourceTexture();
    // The file name only: dumps of the same run compare equal from any build folder.
    const std::string name = source ? source->name().substr(source->name().find_last_of('/') + 1) : "";
    blurs.push_back({{"path", b->gameObject().Path()},
                     {"source", source ? nlohmann::json(name) : nlohmann::json(nullptr)},
                     {"blurs", b->blurs()},
                     {"gpuBlurs", b->gpuBlurs()},
                     {"onGpu", b->result() && b->result()->IsCreated()}});
  }
  return {{"shadowFrames", frames},
          {"shadowTiles", tiles},
          {"playerShadow", playerShadow},
          {"dust", {{"specks", specks}, {"showing", showing}, {"placements", placements}}},
          {"blur", blurs}};
}

}  // namespace app
