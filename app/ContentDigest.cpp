#include "app/ContentDigest.h"

#include "content/ContentPaths.h"
#include "engine/platform/Md5.h"
#include "engine/platform/RegularFile.h"

namespace app {

const std::string& ContentDigest() {
  static const std::string digest = [] {
    const content::ContentPaths paths = content::ContentPaths::Default();
    std::string all;
    for (const char* name : {"palettes.json", "settings.json", "texts.json", "themes.json"}) {
      std::string bytes, why;
      all += name;
      // A missing file is content too: the game then uses its built-in defaults.
      if (eng::ReadRegularFile(paths.Data(name), bytes, why)) all += ":" + std::to_string(bytes.size()) + ":" + bytes;
      else all += ":-";
      all += '\n';
    }
    return eng::Md5Hex(all);
  }();
  return digest;
}

}  // namespace app
