// The generated asset folder against what the game reads: the manifest matches the files,
// every file the theme list names exists in the format the loaders expect, repeating
// textures tile without a seam, sounds start and end silently, the committed data files
// hold what the scene builder relies on, and a second run of the generator writes the
// same bytes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "content/ContentPaths.h"
#include "engine/audio/OggReader.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened gives an empty vector rather than an error, so a missing asset
// shows up later as bytes that do not decode or compare equal.
Bytes ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The last argument turns parse exceptions off. A missing or malformed file gives a discarded
// value, for which is_object() and contains() return false, so the tests can report it with an
// ordinary assertion.
nlohmann::json ReadJson(const fs::path& path) {
  const Bytes bytes = ReadBytes(path);
  return nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
}

// A power of two has a single bit set, which v - 1 clears: 64 & 63 is 0, but 96 & 95 is 64. Zero
// would pass the bit test, hence the check that v is positive.
bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }
bool EndsWith(const std::string& s, const std::string& tail) {
  // The length is compared first, since for a string shorter than the tail the subtraction would
  // wrap round to a huge position.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A decoded RGBA picture.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  // Pixels lie row by row with four bytes each: in a picture 16 wide, x 2, y 1, channel 3 is byte
  // (16 + 2) * 4 + 3 = 75. Nothing checks the coordinates, so callers must stay inside the picture
  // and know that it decoded.
  int At(int x, int y, int channel) const { return rgba[(static_cast<std::size_t>(y) * width + x) * 4 + channel]; }
};

Picture Decode(const Bytes& png) {
  Picture p;
  int channels = 0;
  // The final 4 asks for RGBA whatever channels the file stores, which is what At relies on. On
  // failure `rgba` stays empty, and that is the sign callers look for.
  stbi_uc* data = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &p.width, &p.height, &channels, 4);
  if (data) {
    p.rgba.assign(data, data + static_cast<std::size_t>(p.width) * p.height * 4);
    stbi_image_free(data);
  }
  return p;
}

// Mean absolute difference of the red channel between column a and column b.
double ColumnStep(const Picture& p, int a, int b) {
  double sum = 0;
  // At returns int, so the difference can go below zero before its absolute value is taken.
  // Reading red alone is enough because the theme pictures are separately required to be grey.
  for (int y = 0; y < p.height; ++y) sum += std::abs(p.At(a, y, 0) - p.At(b, y, 0));
  return sum / p.height;
}
// The same measure for rows a and b, averaged over the width.
double RowStep(const Picture& p, int a, int b) {
  double sum = 0;
  for (int x = 0; x < p.width; ++x) sum += std::abs(p.At(x, a, 0) - p.At(x, b, 0));
  return sum / p.width;
}

// A texture tiles when the step across its wrap-around seam is no bigger than the largest
// step between neighbouring columns (rows) inside it: grid lines may sit on the seam, a
// broken pattern makes it stand out.
bool TilesSeamlessly(const Picture& p) {
  double innerX = 0, innerY = 0;
  for (int x = 1; x < p.width; ++x) innerX = std::max(innerX, ColumnStep(p, x - 1, x));
  for (int y = 1; y < p.height; ++y) innerY = std::max(innerY, RowStep(p, y - 1, y));
  // The last column meets the first when the texture repeats, so that pair is the seam. If the
  // largest inner step is 20, the seam may reach 23; a perfectly flat texture may still differ by
  // 1.
  return ColumnStep(p, p.width - 1, 0) <= innerX * 1.1 + 1.0 && RowStep(p, p.height - 1, 0) <= innerY * 1.1 + 1.0;
}

struct ManifestEntry {
  std::string name;
  std::uintmax_t size;
};

// The manifest is loaded once and shared by the tests through static members. They only read it,
// so their order does not matter.
class GeneratedAssets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    paths_ = content::ContentPaths::Default();
    const nlohmann::json manifest = ReadJson(fs::path(paths_.assetDir) / "manifest.json");
    // Without a usable manifest the list stays empty, which the first test asserts against and the
    // fixed totals in the texture and sound tests catch as well. An entry lacking a field gets an
    // empty name or a size of zero instead of throwing.
    if (manifest.is_object() && manifest.contains("files"))
      for (const auto& f : manifest["files"])
        entries_.push_back({f.value("name", ""), f.value("size", std::uintmax_t{0})});
  }

  // Asks the manifest, not the disk; that listed files really exist is checked by the manifest
  // test. A theme field that is missing arrives here as an empty name and should not be found.
  static bool Listed(const std::string& name) {
    return std::any_of(entries_.begin(), entries_.end(), [&](const ManifestEntry& e) { return e.name == name; });
  }
  static fs::path Asset(const std::string& name) { return fs::path(paths_.assetDir) / name; }
  static fs::path Data(const std::string& name) { return fs::path(paths_.dataDir) / name; }

  static content::ContentPaths paths_;
  static std::vector<ManifestEntry> entries_;
};

content::ContentPaths GeneratedAssets::paths_;
std::vector<ManifestEntry> GeneratedAssets::entries_;

TEST_F(GeneratedAssets, ManifestListsEachWrittenFileOnceWithItsSize) {
  ASSERT_FALSE(entries_.empty()) << "no manifest.json in " << paths_.assetDir;
  std::set<std::string> seen;
  for (const ManifestEntry& e : entries_) {
    EXPECT_TRUE(seen.insert(e.name).second) << "listed twice: " << e.name;
    std::error_code error;
    // With an error code, file_size does not throw for a missing file but returns the largest
    // possible value. That differs from the listed size, so the loop reports the file and goes on
    // to the next.
    EXPECT_EQ(fs::file_size(Asset(e.name), error), e.size) << e.name << " " << error.message();
  }
}

TEST_F(GeneratedAssets, EveryFileTheThemesAndShopNameIsGenerated) {
  const nlohmann::json themes = ReadJson(Data("themes.json"));
  ASSERT_TRUE(themes.contains("themes"));
  ASSERT_EQ(themes["themes"].size(), 10u);
  // Starting at -1 lets the first theme cost 0 under a strictly rising rule. A theme without a
  // price reads as -1 and fails.
  int lastPrice = -1;
  for (std::size_t i = 0; i < themes["themes"].size(); ++i) {
    const auto& t = themes["themes"][i];
    // A theme's id has to equal its position in the list, so reordering themes means renumbering
    // them.
    EXPECT_EQ(t.value("id", -1), static_cast<int>(i));
    EXPECT_GT(t.value("price", -1), lastPrice) << "prices must rise, theme " << i;
    lastPrice = t.value("price", -1);
    for (const char* part : {"player", "playerMask", "platform", "platformMask", "bg", "bgMask", "floor", "floorMask"})
      EXPECT_TRUE(Listed(t.value(part, ""))) << "theme " << i << " " << part;
    const auto& sounds = t["sounds"];
    EXPECT_TRUE(Listed(sounds.value("jump", ""))) << "theme " << i;
    EXPECT_TRUE(Listed(sounds.value("hit", ""))) << "theme " << i;
    for (const char* list : {"split", "expand"}) {
      ASSERT_EQ(sounds[list].size(), 2u) << "theme " << i << " " << list;
      for (const auto& clip : sounds[list]) EXPECT_TRUE(Listed(clip.get<std::string>()));
    }
  }
  EXPECT_EQ(themes["themes"][0].value("price", -1), 0);
  // These files belong to no single theme, so their names are spelled out here.
  for (const char* name :
       {"sprite_white.png", "sprite_round.png", "sprite_circle.png", "sprite_hitMid.png", "sprite_hitSide.png",
        "sprite_icon.png", "sprite_play.png", "sprite_soundOn.png", "sprite_soundOff.png", "sprite_themes.png",
        "sprite_lock.png", "sprite_shadow.png", "sprite_glow.png", "buy_success.ogg", "buy_error.ogg"})
    EXPECT_TRUE(Listed(name)) << name;
}

TEST_F(GeneratedAssets, AppIconComesInEveryDesktopAndWebSizeAsARoundedColouredTile) {
  // The desktop menus' sizes, the web app's two, and the web app's maskable icon (edge to edge).
  struct Icon {
    std::string name;
    int size;
    // A maskable icon may be cropped to a shape chosen by the platform, so its background must
    // reach the edges and its drawing must keep to the middle.
    bool maskable;
  };
  std::vector<Icon> icons;
  for (int size : {16, 24, 32, 48, 64, 128, 256, 512})
    icons.push_back({"app_icon_" + std::to_string(size) + ".png", size, false});
  for (int size : {192, 512}) icons.push_back({"web_icon_" + std::to_string(size) + ".png", size, false});
  icons.push_back({"web_icon_maskable_512.png", 512, true});
  for (const Icon& icon : icons) {
    const std::string& name = icon.name;
    const int size = icon.size;
    ASSERT_TRUE(Listed(name)) << name;
    const Picture p = Decode(ReadBytes(Asset(name)));
    // The dimensions are asserted before any pixel is read, because At does not check its
    // coordinates.
    ASSERT_EQ(p.width, size) << name;
    ASSERT_EQ(p.height, size) << name;
    // Rounded corners are see-through (a maskable icon is opaque to its edges); the middle is opaque.
    EXPECT_EQ(p.At(0, 0, 3), icon.maskable ? 255 : 0) << name;
    EXPECT_EQ(p.At(size - 1, size - 1, 3), icon.maskable ? 255 : 0) << name;
    EXPECT_EQ(p.At(size / 2, size / 2, 3), 255) << name;
    // Block, platforms and background: dark, light and warm pixels all appear; on a maskable icon
    // the block and platforms stay inside the middle circle of 80%, which every mask keeps.
    bool dark = false, light = false, warm = false, drawnOutside = false;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        // Only fully opaque pixels are judged, so the see-through corners have no say in the
        // colours found.
        if (p.At(x, y, 3) < 255) continue;
        const int r = p.At(x, y, 0), g = p.At(x, y, 1), b = p.At(x, y, 2);
        // For example (40, 50, 90) counts as dark, (250, 240, 220) as light and (250, 150, 80) as
        // warm. The green limits of 220 and 170 keep light and warm apart.
        const bool isDark = r < 90 && b > r, isLight = r > 240 && g > 220 && b > 180;
        dark = dark || isDark;
        light = light || isLight;
        warm = warm || (r > 240 && g < 170);
        // Adding 0.5 measures from the pixel's centre, which keeps the test symmetric: at size
        // 512, columns 255 and 256 lie at -0.5 and +0.5.
        const double dx = x + 0.5 - size / 2.0, dy = y + 0.5 - size / 2.0;
        // The 80% circle has a radius of 0.4 times the size, 204.8 pixels at 512. Outside it any
        // pixel with red below 240 also counts as drawn, which leaves only the warm background.
        // The result is used for the maskable icon alone.
        if (std::sqrt(dx * dx + dy * dy) > 0.4 * size) drawnOutside = drawnOutside || isDark || isLight || r < 240;
      }
    EXPECT_TRUE(dark && light && warm) << name << " dark " << dark << " light " << light << " warm " << warm;
    if (icon.maskable) {
      EXPECT_FALSE(drawnOutside) << name << " draws outside the maskable safe zone";
    }
  }
}

TEST_F(GeneratedAssets, TexturesAreLightRgbaAndMasksGreyWithAPattern) {
  // Counts the theme pictures actually examined, so a change in naming cannot let the test pass by
  // skipping them.
  int checked = 0;
  for (const ManifestEntry& e : entries_) {
    if (!EndsWith(e.name, ".png")) continue;
    // rfind with position 0 can only match at the very start, which makes it a prefix test.
    if (e.name.rfind("app_icon_", 0) == 0 || e.name.rfind("web_icon_", 0) == 0) continue;  // icons, not textures
    const Picture p = Decode(ReadBytes(Asset(e.name)));
    ASSERT_FALSE(p.rgba.empty()) << e.name << " does not decode";
    EXPECT_TRUE(IsPowerOfTwo(p.width) && IsPowerOfTwo(p.height)) << e.name;
    EXPECT_TRUE(p.width >= 8 && p.width <= 256 && p.height >= 8 && p.height <= 256) << e.name;
    // Other sprites need only decode and have a suitable size; the colour rules below are for
    // theme pictures.
    if (e.name.rfind("theme", 0) != 0) continue;
    ++checked;
    const bool mask = EndsWith(e.name, "Mask.png");
    double sum = 0;
    int darkest = 255;
    bool grey = true, opaque = true;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const int r = p.At(x, y, 0);
        grey = grey && r == p.At(x, y, 1) && r == p.At(x, y, 2);
        opaque = opaque && p.At(x, y, 3) == 255;
        sum += r;
        darkest = std::min(darkest, r);
      }
    // Scales the mean to the range 0 to 1. Red can stand for brightness because the pixels are
    // checked to be grey.
    const double mean = sum / (255.0 * p.width * p.height);
    EXPECT_TRUE(grey && opaque) << e.name;
    if (mask) {
      // Mostly tint, with a visible pattern where the highlight shows.
      EXPECT_GT(mean, 0.6) << e.name;
      // A plain white mask would pass the check on the mean; requiring a pixel below 230 is what
      // proves there is a pattern.
      EXPECT_LT(darkest, 230) << e.name;
    } else {
      EXPECT_GT(mean, 0.75) << e.name << ": a dark texture would dim every tint";
    }
    // Only backgrounds and floors have to tile, and they are recognised by a part of the file
    // name.
    const bool repeats = e.name.find("_bg") != std::string::npos || e.name.find("_floor") != std::string::npos;
    if (repeats) {
      EXPECT_TRUE(TilesSeamlessly(p)) << e.name;
    }
  }
  EXPECT_EQ(checked, 80);  // ten themes, four surfaces, texture and mask
}

TEST_F(GeneratedAssets, SoundsAreMonoOggVorbisAndStartAndEndWithoutAClick) {
  struct Kind {
    const char* prefix;
    double minSeconds, maxSeconds;
  };
  // Each prefix carries the shortest and longest length allowed, in seconds. No prefix is the
  // start of another, so the order of the rows does not matter.
  const Kind kinds[] = {
      {"jump_", 0.05, 0.2}, {"hit_", 0.25, 0.5}, {"split_", 0.08, 0.25}, {"expand_", 0.2, 0.4}, {"buy_", 0.1, 0.6}};
  int sounds = 0;
  for (const ManifestEntry& e : entries_) {
    // Checked before the filter on the next line, so a stray .wav is reported rather than skipped.
    EXPECT_FALSE(EndsWith(e.name, ".wav")) << e.name << ": sounds ship as Ogg Vorbis";
    if (!EndsWith(e.name, ".ogg")) continue;
    ++sounds;
    const Bytes file = ReadBytes(Asset(e.name));
    std::string error;
    const std::optional<eng::PcmData> pcm = eng::ParseOgg(file, error);
    ASSERT_TRUE(pcm) << e.name << ": " << error;
    EXPECT_EQ(pcm->channels, 1) << e.name;
    EXPECT_EQ(pcm->sampleRate, 44100) << e.name;
    const std::vector<std::int16_t>& s = pcm->samples;
    ASSERT_FALSE(s.empty()) << e.name;
    // The encoder's error stays far below a click at the faded ends.
    EXPECT_LT(std::abs(s.front()), 300) << e.name;
    // 300 is just under 1% of the 16-bit full scale of 32767.
    EXPECT_LT(std::abs(s.back()), 300) << e.name;
    // The comparison takes its samples as int, so the magnitude of -32768 fits. max_element
    // returns the sample itself, which may be negative, hence the outer abs.
    const int peak =
        std::abs(*std::max_element(s.begin(), s.end(), [](int a, int b) { return std::abs(a) < std::abs(b); }));
    EXPECT_GT(peak, 8000) << e.name << " is nearly silent";
    // Samples divided by the rate give seconds only because the sound is mono: 8820 samples at
    // 44100 last 0.2 s.
    const double seconds = static_cast<double>(s.size()) / pcm->sampleRate;
    const auto kind =
        std::find_if(std::begin(kinds), std::end(kinds), [&](const Kind& k) { return e.name.rfind(k.prefix, 0) == 0; });
    // Must stop the test here, since the next check reads through `kind`.
    ASSERT_NE(kind, std::end(kinds)) << "unexpected sound " << e.name;
    EXPECT_TRUE(seconds >= kind->minSeconds && seconds <= kind->maxSeconds) << e.name << " lasts " << seconds << " s";
    // Small enough for the browser's first download: a few kilobytes a sound.
    EXPECT_LT(file.size(), 16000u) << e.name;
  }
  EXPECT_EQ(sounds, 62);  // six for each of the ten themes, and the two shop sounds
}

TEST_F(GeneratedAssets, DataFilesHoldWhatTheSceneNeeds) {
  const nlohmann::json palettes = ReadJson(Data("palettes.json"));
  ASSERT_TRUE(palettes.contains("palettes"));
  EXPECT_GE(palettes["palettes"].size(), 10u);
  for (const auto& p : palettes["palettes"]) {
    EXPECT_EQ(p["gradient"].size(), 2u) << p.value("name", "");
    EXPECT_TRUE(p["player"].size() >= 2 && p["player"].size() <= 4) << p.value("name", "");
    for (const char* list : {"gradient", "player"})
      for (const auto& colour : p[list]) {
        // A colour is four channels written as fractions from 0 to 1; values on a 0 to 255 scale
        // would fail.
        ASSERT_EQ(colour.size(), 4u);
        for (const auto& channel : colour) EXPECT_TRUE(channel.get<double>() >= 0.0 && channel.get<double>() <= 1.0);
      }
  }

  const nlohmann::json settings = ReadJson(Data("settings.json"));
  // regex_match has to cover the whole string, so the value must be exactly 31 letters, digits or
  // underscores. A missing key reads as an empty string and fails.
  EXPECT_TRUE(std::regex_match(settings.value("digestSalt", ""), std::regex("[A-Za-z0-9_]{31}")));
  for (const char* key : {"leaderboardId", "storeUri", "storeWebUri", "shareText"})
    EXPECT_FALSE(settings.value(key, "").empty()) << key;

  const nlohmann::json texts = ReadJson(Data("texts.json"));
  for (const char* key : {"play", "themes", "exitTitle", "exitYes", "exitNo", "rateTitle", "rateNow", "rateLater",
                          "rateNever", "best", "newRecord", "locked", "share"}) {
    // Asserted first because looking up a missing key with [] in a constant JSON object is not
    // allowed.
    ASSERT_TRUE(texts["texts"].contains(key)) << key;
    EXPECT_FALSE(texts["texts"][key].value("eng", "").empty()) << key;
    EXPECT_FALSE(texts["texts"][key].value("rus", "").empty()) << key;
  }
}

TEST_F(GeneratedAssets, ASecondRunWritesTheSameBytes) {
  // The generator is expected in the same folder as the game binary; if it is not there, the test
  // is skipped rather than failed.
  const fs::path generator = fs::path(HOPLARK_BINARY).parent_path() / "hoplark_assetgen";
  if (!fs::exists(generator) || std::getenv("HOPLARK_ASSET_DIR"))
    GTEST_SKIP() << "needs the build's own generator and asset folder";
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path again = fs::temp_directory_path() / ("hoplark_assetgen_test_" + std::to_string(::getpid()));
  // The quotes keep a path with spaces in one argument. Only standard output is dropped, so error
  // messages still appear.
  const std::string command = "\"" + generator.string() + "\" \"" + again.string() + "\" > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // A file the second run did not write reads as empty and so differs from any asset with content.
  // Comparing inside EXPECT_TRUE keeps a failure from printing whole files.
  for (const ManifestEntry& e : entries_)
    EXPECT_TRUE(ReadBytes(again / e.name) == ReadBytes(Asset(e.name))) << e.name << " differs";
  fs::remove_all(again);
}

}  // namespace
