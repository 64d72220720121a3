/*
 * Copies two counters out of the preferences store and later writes the positive ones back one
 * lower, so 5 becomes 4.
 */
#include "app/LaunchCounters.h"

#include "engine/scene/Engine.h"
#include "engine/store/PreferencesStore.h"

namespace app {

LaunchCounters LaunchCounters::Of(eng::Engine& engine) {
  LaunchCounters c;
  if (eng::PreferencesStore* prefs = engine.prefs()) {
    c.known = prefs->HasKey("SystemCounter");
    c.launches = prefs->GetInt("SystemCounter");
    c.rates = prefs->GetInt("RateCounter");
  }
  return c;
}

void LaunchCounters::Restore(eng::Engine& engine) const {
  eng::PreferencesStore* prefs = engine.prefs();
  // If the snapshot found no SystemCounter key, nothing is written, not even the rate counter.
  if (!known || !prefs) return;
  if (launches > 0) prefs->SetInt("SystemCounter", launches - 1);
  if (rates > 0) prefs->SetInt("RateCounter", rates - 1);
}

}  // namespace app
