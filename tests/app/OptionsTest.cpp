/*
 * Feeds argument lists to the option parser and checks the fields it fills in or the error text it
 * gives. Accepted input is compared by value; refused input must return nothing and leave a
 * message containing an expected piece of text. The table kValues serves two tests: one tries its
 * rows in both spellings, the other holds them against the help text, so parser, help and table
 * have to change together.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "app/Options.h"

namespace {

// Lets a test leave out the error text when it does not need it. When asked for, the text is
// overwritten on success as well.
std::optional<app::Options> Parse(std::vector<std::string> args, std::string* error = nullptr) {
  std::string e;
  auto o = app::ParseOptions(args, e);
  if (error) *error = e;
  return o;
}

TEST(Options, ReadsTheRunnerOptions) {
  auto o = Parse({"--headless", "--dt",    "0.02",          "--seed",        "42",   "--frames",
                  "300",        "--prefs", "/tmp/p.sqlite", "--autoplay",    "good", "--rounds",
                  "3",          "--size",  "1080x2340",     "--dpi",         "420",  "--lang",
                  "ru",         "--trace", "t.jsonl",       "--trace-every", "5",    "--screenshot",
                  "s.png",      "--dump",  "d.json"});
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->headless);
  EXPECT_FLOAT_EQ(o->dt, 0.02f);
  EXPECT_EQ(o->seed, 42u);
  EXPECT_EQ(o->frames.value(), 300);
  EXPECT_EQ(o->prefsPath, "/tmp/p.sqlite");
  EXPECT_EQ(o->autoplay, app::AutoplayMode::Good);
  EXPECT_EQ(o->rounds.value(), 3);
  EXPECT_EQ(o->width.value(), 1080);
  EXPECT_EQ(o->height.value(), 2340);
  EXPECT_FLOAT_EQ(o->dpi.value(), 420.0f);
  EXPECT_EQ(o->language, "ru");
  EXPECT_EQ(o->traceEvery, 5);
  EXPECT_EQ(o->screenshotPath, "s.png");
}

TEST(Options, DefaultsWithoutArguments) {
  auto o = Parse({});
  ASSERT_TRUE(o);
  EXPECT_FALSE(o->headless);
  EXPECT_FLOAT_EQ(o->dt, 1.0f / 60.0f);
  // An option that was not given stays an empty optional, so the program can tell it from a given
  // number.
  EXPECT_FALSE(o->frames.has_value());
  EXPECT_EQ(o->autoplay, app::AutoplayMode::None);
}

TEST(Options, HelpAndVersionHaveShortAndLongForms) {
  // The flag in a row says whether help is expected; version must then be the opposite, so neither
  // option may switch on both.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"-h", true}, {"--help", true}, {"-V", false}, {"--version", false}};
  for (const auto& [flag, isHelp] : cases) {
    auto o = Parse({flag});
    ASSERT_TRUE(o) << flag;
    EXPECT_EQ(o->help, isHelp) << flag;
    EXPECT_EQ(o->version, !isHelp) << flag;
  }
  EXPECT_FALSE(Parse({"-v"})) << "only the capital V is the version";
}

TEST(Options, FrameStepsFromAMillisecondToAThirdOfASecond) {
  // 0.33333334 is slightly more than a third as written, but rounds to the same float as 1.0f /
  // 3.0f and so must be accepted.
  for (const char* dt : {"0.001", "0.3333", "0.33333334", "0.25"}) {
    std::string error;
    const auto o = Parse({"--dt", dt}, &error);
    ASSERT_TRUE(o) << dt << ": " << error;
    EXPECT_FLOAT_EQ(o->dt, std::stof(dt));
  }
}

TEST(Options, RejectsBadValuesWithAReason) {
  // Each row pairs arguments with text that the error must contain: the bare option name where
  // only the culprit matters, a fuller sentence where the reason does. The row with --rounds 0
  // also passes --autoplay, so that the number is the only thing wrong with it.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--dt"}, "--dt needs a value"},
      {{"--dt", "0"}, "--dt"},
      {{"--dt", "nan"}, "--dt"},
      {{"--dt", "1e9"}, "--dt"},
      // Steps the autoplayers could not play at, or the clock would not keep.
      {{"--dt", "1e-50"}, "--dt 1e-50 is too small to be a frame step"},
      {{"--dt", "0.0009"}, "--dt 0.0009 is too small to be a frame step"},
      {{"--dt", "0.34"}, "--dt 0.34 is longer than a frame may last"},
      {{"--dt", "1"}, "--dt 1 is longer than a frame may last"},
      {{"--seed", "-1"}, "--seed"},
      {{"--frames", "ten"}, "--frames"},
      {{"--frames", "-5"}, "--frames"},
      {{"--autoplay", "best"}, "--autoplay"},
      {{"--autoplay", "perfect", "--rounds", "0"}, "--rounds"},
      {{"--rounds", "2"}, "--rounds needs --autoplay"},
      {{"--size", "540"}, "--size"},
      {{"--size", "0x960"}, "--size"},
      {{"--size", "540x960x2"}, "--size"},
      {{"--dpi", "-3"}, "--dpi"},
      {{"--lang", "e n"}, "--lang"},
      {{"--lang", "ru;rm"}, "--lang"},
      {{"--screenshot", "shot.jpg"}, "--screenshot"},
      {{"--prefs", ""}, "--prefs"},
  };
  for (const auto& [args, expected] : cases) {
    std::string error;
    EXPECT_FALSE(Parse(args, &error)) << args[0];
    EXPECT_NE(error.find(expected), std::string::npos) << "error was: " << error;
  }
}

// A valid value for every option that takes one; the test below checks that --help lists no
// other option with a value, so a new option gets its row here.
const std::vector<std::pair<std::string, std::string>> kValues = {
    {"--dt", "0.02"},
    {"--seed", "4"},
    {"--frames", "300"},
    {"--prefs", "/tmp/p=1.sqlite"},
    {"--script", "s.txt"},
    {"--autoplay", "random"},
    {"--rounds", "3"},
    {"--round-length", "7"},
    {"--dump", "d.json"},
    {"--trace", "t.jsonl"},
    {"--trace-every", "5"},
    {"--screenshot", "s.png"},
    {"--size", "1080x2340"},
    {"--dpi", "420"},
    {"--lang", "ru"},
    {"--max-fps", "144"},
    {"--frame-stats", "f.txt"},
    {"--record", "r.txt"},
    {"--replay", "r.bin"},
    {"--player", "p-1"},
    {"--scores-server", "https://scores.example.org"},
    {"--player-name", "Ann"},
};

// Each option with a value, in both of its forms, next to --autoplay (which --rounds needs).
TEST(Options, EveryValueMayFollowAnEqualsSign) {
  for (const auto& [flag, value] : kValues) {
    std::string error;
    const auto apart = Parse({"--autoplay", "good", flag, value}, &error);
    ASSERT_TRUE(apart) << flag << " " << value << ": " << error;
    const auto joined = Parse({"--autoplay", "good", flag + "=" + value}, &error);
    ASSERT_TRUE(joined) << flag << "=" << value << ": " << error;
    EXPECT_TRUE(*apart == *joined) << flag << "=" << value;
    // Catches an option that is accepted but then dropped, or whose field is left out of the
    // comparison. A row in kValues must therefore differ from the default and from the base
    // arguments: --autoplay uses "random" because "good" is already set here, and --dt uses 0.02
    // because 1/60 is the default.
    EXPECT_FALSE(*joined == *Parse({"--autoplay", "good"})) << flag << "=" << value << " changed nothing";
  }
  EXPECT_EQ(Parse({"--seed=4"})->seed, 4u);
  EXPECT_EQ(Parse({"--prefs=/tmp/p=1.sqlite"})->prefsPath, "/tmp/p=1.sqlite") << "only the first '=' splits";
  EXPECT_EQ(Parse({"--script", "--dump"})->scriptPath, "--dump") << "the word after an option is its value";
}

TEST(Options, FullscreenOrWindowedTheLastOneWins) {
  EXPECT_FALSE(Parse({})->fullscreen.has_value()) << "unset: as the window was last closed";
  EXPECT_EQ(Parse({"--fullscreen"})->fullscreen, true);
  // An empty optional equals neither true nor false, so this proves that the option was set to
  // false, not merely left unset.
  EXPECT_EQ(Parse({"--windowed"})->fullscreen, false);
  EXPECT_EQ(Parse({"--fullscreen", "--windowed"})->fullscreen, false);
  // An unrelated option in between must not disturb which of the two came last.
  EXPECT_EQ(Parse({"--windowed", "--size=300x400", "--fullscreen"})->fullscreen, true);
  std::string error;
  EXPECT_FALSE(Parse({"--fullscreen=1"}, &error));
  EXPECT_NE(error.find("--fullscreen takes no value"), std::string::npos) << error;
}

TEST(Options, TheHelpListsEveryOptionThatTakesAValue) {
  std::set<std::string> listed;
  std::istringstream usage(app::UsageText());
  for (std::string line; std::getline(usage, line);) {
    std::istringstream words(line);
    std::string first, second;
    words >> first >> second;
    // A help line counts when its first word starts with "--" and its second with a capital
    // letter, taken as the name of the value. Value names must therefore begin with a capital, and
    // the description of an option without a value must not, or that option would be listed here
    // by mistake.
    if (first.rfind("--", 0) == 0 && !second.empty() && second.front() >= 'A' && second.front() <= 'Z')
      listed.insert(first);
  }
  std::set<std::string> tested;
  for (const auto& row : kValues) tested.insert(row.first);
  // Comparing whole sets works both ways: an option in the help without a row fails, and so does a
  // row that the help does not mention.
  EXPECT_EQ(listed, tested);
}

TEST(Options, RefusesWhatGetoptWouldOtherwiseLetThrough) {
  // An empty value after "=" is still a value, so --seed= is refused for its content, whereas
  // --frames as the last word has no value at all. After "--" nothing is read as an option, so the
  // --headless behind it is a leftover word and refused. In a group such as -hv the error names
  // the single bad letter.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--bogus=3"}, "unknown option '--bogus'"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--quiet="}, "--quiet takes no value"},
      // Abbreviations would change meaning as soon as a new option shares their start.
      {{"--head"}, "unknown option '--head'"},
      {{"--se=4"}, "unknown option '--se'"},
      {{"--r", "2"}, "unknown option '--r'"},
      {{"--seed="}, "--seed takes a whole number from 0 up, not ''"},
      {{"--dt="}, "--dt takes a frame step"},
      {{"--prefs="}, "--prefs needs a file path"},
      {{"--frames=-5"}, "--frames takes a whole number from 0 up, not '-5'"},
      {{"--dt=1"}, "--dt 1 is longer than a frame may last"},
      {{"--rounds=2"}, "--rounds needs --autoplay"},
      {{"--autoplay=good", "--rounds=0"}, "--rounds takes a whole number from 1 up, not '0'"},
      {{"--headless", "4"}, "unknown option '4'"},
      {{"-"}, "unknown option '-'"},
      {{"--", "--headless"}, "unknown option '--headless'"},
      {{"-hv"}, "unknown option '-v'"},
      {{"--seed", "4", "--frames"}, "--frames needs a value"},
  };
  for (const auto& [args, expected] : cases) {
    std::string error;
    EXPECT_FALSE(Parse(args, &error)) << args[0];
    EXPECT_NE(error.find(expected), std::string::npos) << args[0] << ": error was: " << error;
  }
  // The parser starts afresh on each call, even after one that stopped half-way.
  EXPECT_TRUE(Parse({"-hV"})->version);
  // Nothing follows the marker, so there is no leftover word to refuse, unlike in the row above
  // that adds --headless.
  EXPECT_TRUE(Parse({"--"}));
}

}  // namespace
