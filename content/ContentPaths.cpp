#include "content/ContentPaths.h"

#include <cstdlib>

namespace content {

ContentPaths ContentPaths::Default() {
  const char* data = std::getenv("HOPLARK_DATA_DIR");
  const char* assets = std::getenv("HOPLARK_ASSET_DIR");
  return {data && *data ? data : HOPLARK_DATA_DIR, assets && *assets ? assets : HOPLARK_ASSET_DIR};
}

}  // namespace content
