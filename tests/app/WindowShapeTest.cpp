// Screens of every shape show the whole game: landscape and square ones at the portrait layout
// between bars filled with the column's own colours, every portrait one filled by the game. Screenshots, the dump's
// `ui` rectangles and script presses check it end to end.
#include <cmath>
#include <fstream>
#include <string>
#include <tuple>

#include <nlohmann/json.hpp>

#include "engine/render/Texture.h"
#include "engine/scene/Log.h"
#include "tests/app/RunFixture.h"

namespace {

using apptest::RunFixture;

struct Shape {
  int width, height;
  bool bars;  // landscape or square
};
const Shape kShapes[] = {{960, 540, true},    {1280, 720, true},   {540, 960, false},
                         {1080, 2340, false}, {1536, 2048, false}, {800, 800, true}};

std::string SizeText(const Shape& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

class WindowShape : public RunFixture {
 protected:
  // Runs `frames` frames at this size with a script; keeps the dump and the last frame's picture.
  nlohmann::json Run(const Shape& shape, const std::string& script, int frames, const std::string& tag) {
    const std::string name = SizeText(shape) + tag;
    Write(name + ".txt", script);
    const apptest::RunResult r =
        Exec("--headless --quiet --seed 3 --size " + SizeText(shape) + " --frames " + std::to_string(frames) +
             " --script " + Path(name + ".txt") + " --prefs " + Path(name + ".sqlite") + " --dump " +
             Path(name + ".json") + " --screenshot " + Path(name + ".png"));
    EXPECT_EQ(r.status, 0) << r.err;
    std::ifstream in(Path(name + ".json"));
    nlohmann::json dump = nlohmann::json::parse(in, nullptr, false);
    EXPECT_FALSE(dump.is_discarded());
    screenshot_ = Path(name + ".png");
    return dump;
  }

  // Every active user-interface rectangle lies inside the canvas.
  static void ExpectNothingClipped(const nlohmann::json& dump) {
    const nlohmann::json& ui = dump["ui"];
    ASSERT_TRUE(ui.contains("Canvas"));
    const nlohmann::json& canvas = ui["Canvas"]["rect"];
    const float left = canvas[0], bottom = canvas[1], right = left + canvas[2].get<float>(),
                top = bottom + canvas[3].get<float>();
    int checked = 0;
    for (const auto& [path, entry] : ui.items()) {
      if (!entry["active"].get<bool>() || path == "Canvas") continue;
      const nlohmann::json& r = entry["rect"];
      const float x = r[0], y = r[1], w = r[2], h = r[3];
      EXPECT_GE(x, left - 0.5f) << path;
      EXPECT_GE(y, bottom - 0.5f) << path;
      EXPECT_LE(x + w, right + 0.5f) << path;
      EXPECT_LE(y + h, top + 0.5f) << path;
      ++checked;
    }
    EXPECT_GT(checked, 5);
  }

  std::string screenshot_;
};

TEST_F(WindowShape, MenuAndThemeScreenFitEveryShapeAndTheirControlsPress) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(SizeText(shape));
    const nlohmann::json menu = Run(shape, "", 4, "menu");
    ExpectNothingClipped(menu);
    EXPECT_TRUE(menu["screens"]["scr_main"].get<bool>());

    const nlohmann::json shop = Run(shape, "2 click Canvas/scr_main/btn_levels\n", 8, "shop");
    EXPECT_TRUE(shop["screens"]["scr_levels"].get<bool>());
    EXPECT_FALSE(shop["screens"]["scr_main"].get<bool>());
    ExpectNothingClipped(shop);

    const nlohmann::json back =
        Run(shape, "2 click Canvas/scr_main/btn_levels\n6 click Canvas/scr_levels/btn_back\n", 10, "back");
    EXPECT_TRUE(back["screens"]["scr_main"].get<bool>());
    EXPECT_FALSE(back["screens"]["scr_levels"].get<bool>());

    const nlohmann::json exit = Run(shape, "2 key escape\n", 4, "exit");
    EXPECT_TRUE(exit["screens"]["scr_exit"].get<bool>());
    ExpectNothingClipped(exit);
  }
}

TEST_F(WindowShape, LeaderboardAndShareConfirmationFitEveryShape) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(SizeText(shape));
    const nlohmann::json board = Run(shape, "2 click Canvas/scr_main/btn_leaderboard\n", 6, "board");
    EXPECT_TRUE(board["screens"]["scr_leaderboard"].get<bool>());
    EXPECT_TRUE(board["ui"]["Canvas/scr_leaderboard/Status"]["active"].get<bool>());
    ExpectNothingClipped(board);

    const nlohmann::json shared = Run(shape, "2 click Canvas/scr_main/btn_share\n", 6, "share");
    EXPECT_TRUE(shared["ui"]["Canvas/scr_main/btn_share/shareNotice"]["active"].get<bool>());
    EXPECT_EQ(shared["services"]["shared"].size(), 1u);
    ExpectNothingClipped(shared);
  }
}

TEST_F(WindowShape, ScreenshotsShowTheWholeSurfaceWithBarsBesideWideOnes) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(SizeText(shape));
    const nlohmann::json dump = Run(shape, "", 3, "shot");
    // The camera's rule on the screen it was given: the same world width everywhere, and the height
    // of a 3:4 portrait screen is 3/4 of that of a 9:16 one (1.125 against 1.5).
    EXPECT_NEAR(dump["camera"]["worldWidth"].get<float>(), 1.6875f, 1e-4f);
    if (!shape.bars) {
      EXPECT_NEAR(dump["camera"]["orthographicSize"].get<float>(),
                  static_cast<float>(shape.height) / static_cast<float>(shape.width) / 1.7777778f * 1.5f, 1e-4f);
    }
    if (shape.width == 1536) {
      EXPECT_NEAR(dump["camera"]["orthographicSize"].get<float>(), 1.125f, 1e-5f);
    }
    eng::Log log;
    log.SetEcho(false);
    const auto image = eng::Texture::LoadPng(screenshot_, log);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width(), shape.width);
    ASSERT_EQ(image->height(), shape.height);
    const auto pixel = [&](int x, int y) {
      const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(shape.width) + static_cast<size_t>(x)) * 4;
      return image->pixels()[i] + image->pixels()[i + 1] + image->pixels()[i + 2];
    };
    const int mid = shape.height / 2;
    EXPECT_GT(pixel(shape.width / 2, mid), 0);  // the game in the middle
    // The edges: the game itself on a portrait screen; on a wide one, bars that carry on the
    // column's colours, dimmed.
    EXPECT_GT(pixel(3, mid), 0);
    EXPECT_GT(pixel(shape.width - 4, mid), 0);
    if (!shape.bars) continue;
    const int bar = (shape.width - static_cast<int>(std::lround(shape.height / 1.7777778f))) / 2;
    for (const int y : {shape.height / 4, mid, shape.height * 3 / 4, shape.height / 12}) {
      SCOPED_TRACE(y);
      for (const auto& [inBar, onScreen, outer] :
           {std::tuple{bar - 3, bar + 3, 3},
            std::tuple{shape.width - bar + 2, shape.width - bar - 4, shape.width - 4}}) {
        EXPECT_GT(pixel(inBar, y), pixel(onScreen, y) / 5);  // the column's colour, not black
        EXPECT_LT(pixel(inBar, y), pixel(onScreen, y) * 3 / 4);
        EXPECT_NEAR(pixel(outer, y), pixel(inBar, y), 6);  // flat across the bar
      }
    }
  }
}

TEST_F(WindowShape, ScriptPositionsAreSurfacePixelsMappedIntoTheView) {
  // The sound button, found from the dump, pressed by position on a wide surface.
  const Shape shape = kShapes[0];
  const nlohmann::json menu = Run(shape, "", 2, "probe");
  const nlohmann::json& canvas = menu["ui"]["Canvas"]["rect"];
  const nlohmann::json& button = menu["ui"]["Canvas/scr_main/btn_soundOn"]["rect"];
  const float scale = static_cast<float>(shape.height) / canvas[3].get<float>();
  const float screenWidth = canvas[2].get<float>() * scale;
  const float barWidth = (static_cast<float>(shape.width) - screenWidth) * 0.5f;
  const float cx = button[0].get<float>() + button[2].get<float>() * 0.5f - canvas[0].get<float>();
  const float cy = button[1].get<float>() + button[3].get<float>() * 0.5f - canvas[1].get<float>();
  const int x = static_cast<int>(std::lround(barWidth + cx * scale));
  const int y = static_cast<int>(std::lround(cy * scale));
  ASSERT_GT(x, static_cast<int>(barWidth));

  const nlohmann::json pressed = Run(shape, "2 tap " + std::to_string(x) + " " + std::to_string(y) + "\n", 5, "press");
  EXPECT_EQ(pressed["globals"]["soundVolume"], 0);
  EXPECT_TRUE(pressed["screens"]["btn_soundOff"].get<bool>());
  // The same spot of the bare screen (no bars) would miss: the press went through the mapping.
  const nlohmann::json missed =
      Run(shape, "2 tap " + std::to_string(x - static_cast<int>(barWidth)) + " " + std::to_string(y) + "\n", 5, "miss");
  EXPECT_EQ(missed["globals"]["soundVolume"], 1);
}

}  // namespace
