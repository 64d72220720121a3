/*
 * Reads the command line and hands over to the demo scene or the game, whose result becomes the
 * exit status. Help and version end with 0; bad options or a folder given as the store end with 2
 * before either starts.
 */
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "app/DemoScene.h"
#include "app/Options.h"
#include "app/Runner.h"
#include "engine/store/StoreFiles.h"

int main(int argc, char** argv) {
  // Taken first, so the time covers option parsing too.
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
  // A folder is never a store, damaged or not: nothing in it is moved or made.
  if (!options->prefsPath.empty() && eng::IsFolder(options->prefsPath)) {
    std::cerr << "hoplark: --prefs names a folder, not a store file: '" << options->prefsPath << "'\n";
    return 2;
  }
  if (options->demoScene) return app::RunDemo(*options, startedAt);
  return app::RunGame(*options, startedAt);
}
