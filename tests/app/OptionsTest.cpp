#include <gtest/gtest.h>

#include <string>

#include "app/Options.h"

namespace {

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
  EXPECT_FALSE(o->frames.has_value());
  EXPECT_EQ(o->autoplay, app::AutoplayMode::None);
}

TEST(Options, HelpAndVersionHaveShortAndLongForms) {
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
  for (const char* dt : {"0.001", "0.3333", "0.33333334", "0.25"}) {
    std::string error;
    const auto o = Parse({"--dt", dt}, &error);
    ASSERT_TRUE(o) << dt << ": " << error;
    EXPECT_FLOAT_EQ(o->dt, std::stof(dt));
  }
}

TEST(Options, RejectsBadValuesWithAReason) {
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

}  // namespace
