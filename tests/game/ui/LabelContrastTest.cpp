// [UI][Text] Every label reads on every palette: drawn offscreen, each label's glyph pixels are
// compared with the pixels just around them (WCAG contrast ratio, at least 3:1).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/core/Data.h"
#include "game/ui/ScoreUI.h"
#include "tests/game/gameplay/RoundFixture.h"

namespace {

using gametest::Round;

constexpr int kWidth = 540, kHeight = 960;

float Linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

float Luminance(const uint8_t* p) {
  return 0.2126f * Linear(p[0] / 255.0f) + 0.7152f * Linear(p[1] / 255.0f) + 0.0722f * Linear(p[2] / 255.0f);
}

float Median(std::vector<float> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

struct Measured {
  std::string label;
  float contrast;
};

class LabelContrast : public testing::Test {
 protected:
  // A launch whose every panel, floor and block colour comes from palette `id`.
  void Launch(int id) {
    round_ = std::make_unique<Round>(gametest::Options(kWidth, kHeight));
    std::vector<game::ColorScheme>& palettes = game::Globals::data->colorScheme;
    const game::ColorScheme only = palettes[static_cast<size_t>(id)];
    std::fill(palettes.begin(), palettes.end(), only);
    engine().log().SetEcho(false);
    render_ = engine().AddSystem(std::make_unique<eng::RenderSystem>(engine(), eng::RenderTarget::Null));
    round_->session().Frames(2);
  }

  eng::Engine& engine() { return round_->engine(); }
  bool gpu() { return render_ && render_->EnableOffscreen(kWidth, kHeight); }

  std::vector<uint8_t> Draw() {
    eng::RenderTexture frame(kWidth, kHeight, 0, "Contrast");
    if (!render_->RenderInto(frame)) return {};
    const auto pixels = frame.ReadBack();
    return pixels ? pixels->pixels() : std::vector<uint8_t>{};
  }

  // Every fully shown label on the screen as it is now, with the contrast of its glyphs against
  // their surroundings. Glyph pixels come from a drawing of the bare labels in a flat colour.
  // Only labels inside `within` when given (a modal screen: what lies under its shade is dimmed on purpose).
  std::vector<Measured> MeasureLabels(const eng::GameObject* within) {
    const auto inside = [within](const eng::Text& t) {
      for (const eng::Transform* p = &t.transform(); p; p = p->parent())
        if (!within || &p->gameObject() == within) return true;
      return false;
    };
    std::vector<eng::Text*> labels;
    for (eng::Text* t : engine().scene().FindAll<eng::Text>())
      if (inside(*t) && t->enabled() && t->color.a >= 0.99f && t->text().find_first_not_of(" \n") != std::string::npos)
        labels.push_back(t);
    struct Saved {
      eng::Color color, outline;
    };
    std::vector<Saved> saved;
    for (eng::Text* t : labels) saved.push_back({t->color, t->outline});

    const std::vector<uint8_t> shown = Draw();
    for (eng::Text* t : labels) t->color.a = 0.0f;
    const std::vector<uint8_t> bare = Draw();
    for (eng::Text* t : labels) {
      t->color = eng::Color(1.0f, 0.0f, 1.0f, 1.0f);
      t->outline.a = 0.0f;
    }
    const std::vector<uint8_t> ink = Draw();
    for (size_t i = 0; i < labels.size(); ++i) {
      labels[i]->color = saved[i].color;
      labels[i]->outline = saved[i].outline;
    }
    EXPECT_FALSE(shown.empty());
    if (shown.empty() || bare.empty() || ink.empty()) return {};

    // Glyph coverage per pixel: how far the flat colour moved the pixel from the bare drawing.
    std::vector<float> coverage(static_cast<size_t>(kWidth) * kHeight);
    for (size_t i = 0; i < coverage.size(); ++i) {
      float d = 0.0f;
      for (int ch = 0; ch < 3; ++ch) {
        const float target = ch == 1 ? 0.0f : 255.0f;
        const float base = bare[i * 4 + static_cast<size_t>(ch)];
        if (std::fabs(target - base) > 40.0f)
          d = std::max(d, std::fabs(ink[i * 4 + static_cast<size_t>(ch)] - base) / std::fabs(target - base));
      }
      coverage[i] = std::min(d, 1.0f);
    }

    eng::UiSystem& ui = *engine().system<eng::UiSystem>();
    ui.RebuildLayout();
    std::vector<Measured> out;
    for (eng::Text* t : labels) {
      eng::Vec2 lo, hi;
      ui.ScreenRectOf(t->gameObject(), lo, hi);
      const int x0 = std::max(0, static_cast<int>(lo.x) - 8), x1 = std::min(kWidth, static_cast<int>(hi.x) + 8);
      const int y0 = std::max(0, static_cast<int>(lo.y) - 8), y1 = std::min(kHeight, static_cast<int>(hi.y) + 8);
      std::vector<float> glyph, around;
      const auto at = [&](int x, int y) { return static_cast<size_t>(y) * kWidth + static_cast<size_t>(x); };
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
          const float c = coverage[at(x, y)];
          if (c > 0.9f) {
            glyph.push_back(Luminance(&shown[at(x, y) * 4]));
            continue;
          }
          if (c > 0.05f) continue;  // a glyph's soft edge is neither
          // Around: within two pixels of a glyph pixel.
          bool near = false;
          for (int dy = -2; dy <= 2 && !near; ++dy)
            for (int dx = -2; dx <= 2 && !near; ++dx) {
              const int nx = x + dx, ny = y + dy;
              near = nx >= 0 && ny >= 0 && nx < kWidth && ny < kHeight && coverage[at(nx, ny)] > 0.9f;
            }
          if (near) around.push_back(Luminance(&shown[at(x, y) * 4]));
        }
      }
      const std::string name = t->gameObject().name() + " \"" + t->text() + "\"";
      if (glyph.size() < 10 || around.size() < 10) {
        ADD_FAILURE() << name << ": too few pixels to measure (" << glyph.size() << ", " << around.size() << ")";
        continue;
      }
      const float a = Median(glyph), b = Median(around);
      out.push_back({name, (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f)});
    }
    return out;
  }

  void ExpectReadable(int palette, const char* screen, const eng::GameObject* within = nullptr) {
    const std::vector<Measured> measured = MeasureLabels(within);
    EXPECT_FALSE(measured.empty()) << screen;
    for (const Measured& m : measured) {
      EXPECT_GE(m.contrast, 3.0f) << "palette " << palette << ", " << screen << ": " << m.label;
      worst_[screen] = std::min(worst_.count(screen) ? worst_[screen] : 100.0f, m.contrast);
    }
  }

  std::unique_ptr<Round> round_;
  eng::RenderSystem* render_ = nullptr;
  std::map<std::string, float> worst_;
};

TEST_F(LabelContrast, EveryLabelReadsOnEveryPaletteInTheMenuDuringARoundAfterALandingAndOnTheExitScreen) {
  Launch(0);
  if (!gpu()) GTEST_SKIP() << "no GL context could be created (SDL_VIDEODRIVER=offscreen needs EGL)";
  const int palettes = static_cast<int>(game::Globals::data->colorScheme.size());
  ASSERT_GT(palettes, 1);
  for (int id = 0; id < palettes; ++id) {
    SCOPED_TRACE("palette " + std::to_string(id));
    Launch(id);
    ASSERT_TRUE(gpu());
    ExpectReadable(id, "menu");

    round_->Start();
    round_->session().Frames(60);  // the score labels have faded in
    ASSERT_GE(game::Globals::scoreUI->labelBest->color.a, 0.99f);
    ExpectReadable(id, "round");
    round_->LandAt(0.0f);  // a perfect landing: the floating +N labels, fully opaque as they appear
    ASSERT_GT(game::Globals::scoreLevel, 0);
    int floating = 0;
    for (eng::Text* t : engine().scene().FindAll<eng::Text>())
      floating += t->gameObject().name().rfind("plus1effect", 0) == 0 && t->color.a >= 0.99f ? 1 : 0;
    EXPECT_EQ(floating, 2);
    ExpectReadable(id, "landing");
    gametest::PressEscape(*round_);  // the exit screen over the frozen round
    ASSERT_TRUE(game::Globals::menu->scr_exit->activeSelf());
    ExpectReadable(id, "exit", game::Globals::menu->scr_exit.Get());
    std::string line = "palette " + std::to_string(id) + ":";
    for (const auto& [screen, worst] : worst_) line += " " + screen + " " + std::to_string(worst).substr(0, 4);
    std::printf("%s\n", line.c_str());
    worst_.clear();
  }
}

}  // namespace
