#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "app/DemoScene.h"
#include "app/Options.h"
#include "app/Runner.h"

int main(int argc, char** argv) {
  const auto startedAt = std::chrono::steady_clock::now();
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const auto options = app::ParseOptions(args, error);
  if (!options) {
    std::cerr << "hoplark: " << error << "\n" << app::TryHelpText();
    return 2;
  }
  if (options->help) {
    std::cout << app::UsageText();
    return 0;
  }
  if (options->version) {
    std::cout << app::VersionText() << "\n";
    return 0;
  }
  if (options->demoScene) return app::RunDemo(*options, startedAt);
  return app::RunGame(*options, startedAt);
}
