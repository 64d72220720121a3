// [World][Dust] Dust specks of the real scene: placement ranges, the re-placement rules while the
// camera climbs (with their exact edges), the game-state gates and determinism under a seed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/Renderer.h"
#include "game/world/DustParticle.h"
#include "tests/game/gameplay/RoundFixture.h"

namespace {

using game::DustParticle;
using game::Globals;

constexpr float kHalfPi = 1.5707963f;

std::vector<DustParticle*> Specks(gametest::Round& round) { return round.scene().FindAll<DustParticle>(); }

eng::Vec3 CameraPosition() { return Globals::cc->transform().position(); }

// Holds the camera where it is and the speck still at the top of its blink, so that only the rule
// under test can place it again.
void Pin(gametest::Round& round, DustParticle& speck, float x, float y) {
  Globals::cc->freeze = true;
  speck.moveSpeed = 0.0f;
  speck.timer = round.now() - kHalfPi / speck.alphaSpeed;
  speck.alphaReset = false;
  const eng::Vec3 p = speck.transform().position();
  speck.transform().setPosition({x, y, p.z});
}

TEST(Dust, SpecksArePlacedInTheViewBeforeTheirFirstFrame) {
  gametest::Round round;
  round.session().Frames(1);
  const auto specks = Specks(round);
  ASSERT_EQ(specks.size(), 24u);
  const float half = Globals::cc->worldWidth * 0.5f;
  ASSERT_GT(half, 0.0f);
  const float camY = CameraPosition().y;
  for (DustParticle* s : specks) {
    const eng::Transform& t = s->transform();
    // Placed before the first frame, and again at once by the few that drew an invisible phase.
    EXPECT_GE(s->placements, 1);
    EXPECT_LE(s->placements, 2);
    EXPECT_GE(t.position().x, -half);
    EXPECT_LE(t.position().x, half);
    EXPECT_GE(t.position().y, camY - 0.9f - 0.01f);
    EXPECT_LE(t.position().y, camY + 1.5f + 0.01f);
    EXPECT_EQ(t.position().z, 5.0f);
    EXPECT_GE(t.localScale().x, 0.0016f);
    EXPECT_LE(t.localScale().x, 0.03f);
    EXPECT_EQ(t.localScale().x, t.localScale().y);
    EXPECT_GE(s->alphaSpeed, 0.5f);
    EXPECT_LE(s->alphaSpeed, 1.0f);
    EXPECT_LE(s->moveSpeed, 0.06f);
    const float length = glm::length(s->moveVec);
    EXPECT_TRUE(std::fabs(length - 1.0f) < 1e-4f || length == 0.0f);
    EXPECT_LE(s->alpha, 0.5f);
    EXPECT_EQ(s->GetComponent<eng::SpriteRenderer>()->color().a, s->alpha);
  }
}

TEST(Dust, SpecksBlinkAndNeverExceedHalfOpacity) {
  gametest::Round round;
  float brightest = 0.0f;
  for (int i = 0; i < 400; ++i) {
    round.session().Frames(1);
    for (DustParticle* s : Specks(round)) {
      EXPECT_LE(s->alpha, 0.5f);
      brightest = std::max(brightest, s->alpha);
    }
  }
  EXPECT_GT(brightest, 0.2f);
}

// A speck exactly at the limit stays; a hair beyond it is placed again.
TEST(Dust, EdgesOfTheViewSidewaysAndBelow) {
  gametest::Round round;
  round.session().Frames(2);
  DustParticle& speck = *Specks(round).front();
  const eng::Vec3 cam = CameraPosition();
  const float half = Globals::cc->worldWidth * 0.5f;
  struct Case {
    const char* name;
    float x, y;
    bool placedAgain;
  };
  const Case cases[] = {
      {"half the view width away", cam.x + half, cam.y, false},
      {"beyond half the view width", std::nextafter(cam.x + half, 10.0f), cam.y, true},
      {"one unit below the centre", cam.x, cam.y - 1.0f, false},
      {"more than one unit below", cam.x, cam.y - 1.01f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pin(round, speck, c.x, c.y);
    const int before = speck.placements;
    round.session().Frames(1);
    EXPECT_EQ(speck.placements - before, c.placedAgain ? 1 : 0);
  }
}

TEST(Dust, ASpeckBelowTheClimbingCameraReappearsJustAboveTheView) {
  gametest::Round round;
  round.session().Frames(2);
  Globals::cc->freeze = true;
  eng::Transform& camera = Globals::cc->transform();
  const eng::Vec3 start = camera.position();
  // The camera climbs three units: every speck is now more than a unit below it.
  camera.setPosition(start + eng::Vec3(0.0f, 3.0f, 0.0f));
  for (DustParticle* s : Specks(round)) s->moveSpeed = 0.0f;
  round.session().Frames(1);
  const float camY = camera.position().y;
  for (DustParticle* s : Specks(round)) {
    EXPECT_GE(s->placements, 2);
    const float y = s->transform().position().y;
    EXPECT_GE(y, camY + 1.6f - 1e-4f);
    EXPECT_LE(y, camY + 1.8f + 1e-4f);
  }
}

TEST(Dust, AfterAPlacementAtABlinkMinimumTheNextWaitsForTheBlinkToPassAHalf) {
  gametest::Round round;
  round.session().Frames(2);
  DustParticle& speck = *Specks(round).front();
  Pin(round, speck, CameraPosition().x, CameraPosition().y);
  // Blink phase 0 in the next frame: invisible, so it is placed again and marked.
  speck.timer = round.now() + 1.0f / 60.0f;
  const int before = speck.placements;
  round.session().Frames(1);
  EXPECT_EQ(speck.placements, before + 1);
  EXPECT_TRUE(speck.alphaReset);
  EXPECT_FLOAT_EQ(speck.timer, round.now());
  // Still near phase 0 for a few frames: no further placement while the mark holds.
  for (DustParticle* s : Specks(round)) s->moveSpeed = 0.0f;
  const eng::Vec3 place = speck.transform().position();
  Pin(round, speck, place.x, place.y);
  speck.timer = round.now() + 1.0f / 60.0f;
  speck.alphaReset = true;
  round.session().Frames(1);
  EXPECT_EQ(speck.placements, before + 1);
  // Once the blink has passed 0.5 the mark is cleared.
  speck.timer = round.now() - kHalfPi / speck.alphaSpeed;
  round.session().Frames(1);
  EXPECT_FALSE(speck.alphaReset);
}

TEST(Dust, EnteringTheMenuPlacesEverySpeckAgainAndGameOverNeverDoes) {
  gametest::Round round;
  round.Start();
  round.LandAt(5.0f);  // a miss
  ASSERT_EQ(Globals::gameState, game::State::gameOver);
  // While the round is over, specks far below the camera stay where they are.
  std::vector<int> placed;
  for (DustParticle* s : Specks(round)) {
    s->transform().setPosition({0.0f, CameraPosition().y - 5.0f, s->transform().position().z});
    placed.push_back(s->placements);
  }
  round.session().Frames(3);
  ASSERT_EQ(Globals::gameState, game::State::gameOver);
  for (size_t i = 0; i < placed.size(); ++i) EXPECT_EQ(Specks(round)[i]->placements, placed[i]);

  round.RunUntilMenu();
  for (size_t i = 0; i < placed.size(); ++i) placed[i] = Specks(round)[i]->placements;
  round.session().Frames(1);
  std::vector<float> timers;
  for (size_t i = 0; i < placed.size(); ++i) {
    EXPECT_GT(Specks(round)[i]->placements, placed[i]);
    timers.push_back(Specks(round)[i]->timer);
  }
  std::sort(timers.begin(), timers.end());
  EXPECT_EQ(std::unique(timers.begin(), timers.end()), timers.end()) << "each speck blinks on its own phase";
}

// Positions and alphas of every speck after a played stretch.
std::vector<float> Trace(uint64_t seed, bool withDust, uint32_t* gameDraw = nullptr) {
  app::SessionOptions options = gametest::Options();
  options.seed = seed;
  gametest::Round round(options);
  if (!withDust) round.scene().Destroy(round.scene().Find("Dust"));
  round.Start();
  for (int i = 0; i < 4; ++i) round.LandAt(0.01f);
  round.session().Frames(200);
  std::vector<float> out;
  for (DustParticle* s : Specks(round)) {
    const eng::Vec3 p = s->transform().position();
    out.insert(out.end(), {p.x, p.y, s->alpha, s->transform().localScale().x});
  }
  if (gameDraw) *gameDraw = round.engine().random().NextU32();
  return out;
}

TEST(Dust, SameSeedSameSpecksAndTheGameDrawsTheSameWithOrWithoutThem) {
  uint32_t drawWith = 0, drawWithout = 0;
  const auto a = Trace(7, true, &drawWith);
  EXPECT_EQ(a, Trace(7, true));
  EXPECT_NE(a, Trace(8, true));
  EXPECT_TRUE(Trace(7, false, &drawWithout).empty());
  EXPECT_EQ(drawWith, drawWithout) << "decoration must not shift the game's random sequence";
}

}  // namespace
