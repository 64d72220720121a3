#pragma once
#include <string>

namespace app {

// MD5 over the content data files the game loads (palettes, themes, settings, texts), so that a
// replay made with other content is told apart. Read once per process.
const std::string& ContentDigest();

}  // namespace app
