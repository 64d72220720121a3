/*
 * Gathers the engine's state into one JSON object, lets the game add its own keys, and appends the
 * log last, so that lines logged while the game's part is gathered are included. Floats pass
 * through Num, which keeps the numbers short.
 */
#include "app/StateDump.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <variant>

#include "engine/audio/AudioSystem.h"
#include "engine/store/PreferencesStore.h"

namespace app {

// JSON has no infinity or NaN, so these become null. The trip through text drops the noise of
// widening: 0.1f is 0.10000000149 as a double, prints as "0.1" and is read back as 0.1.
nlohmann::json Num(float value) {
  if (!std::isfinite(value)) return nullptr;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", static_cast<double>(value));
  return std::strtod(buffer, nullptr);
}

nlohmann::json Vec(const eng::Vec2& v) { return {Num(v.x), Num(v.y)}; }
nlohmann::json Vec(const eng::Vec3& v) { return {Num(v.x), Num(v.y), Num(v.z)}; }
nlohmann::json Vec(const eng::Color& c) { return {Num(c.r), Num(c.g), Num(c.b), Num(c.a)}; }

std::string JsonText(const nlohmann::json& value, int indent) {
  return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json DumpState(eng::Engine& engine) {
  nlohmann::json out;
  out["frame"] = engine.frame();
  out["time"] = Num(engine.time().time());
  out["timeScale"] = Num(engine.time().timeScale());
  const auto* audio = engine.system<eng::AudioSystem>();
  out["listenerVolume"] = Num(audio ? audio->ListenerVolume() : 1.0f);

  // Made an object at once, so an empty or absent store dumps as {} and not null.
  nlohmann::json prefs = nlohmann::json::object();
  if (auto* store = engine.prefs())
    for (const auto& entry : store->All()) {
      if (eng::PreferencesStore::IsSecretKey(entry.key)) continue;  // a sign-in token is never shown
      if (const int* number = std::get_if<int>(&entry.value)) prefs[entry.key] = *number;
      else prefs[entry.key] = std::get<std::string>(entry.value);
    }
  out["prefs"] = prefs;

  // Counts components, not objects: an object with three components adds three. Components of
  // hidden objects are left out.
  std::map<std::string, int> counts;
  for (const eng::Component* c : engine.scene().LiveComponents())
    if (!c->gameObject().hideAndDontSave()) ++counts[c->TypeName()];
  out["objects"] = counts;
  out["objectCount"] = engine.scene().ObjectCount();

  DumpGameState(engine, out);

  nlohmann::json log = nlohmann::json::array();
  for (const auto& line : engine.log().Lines())
    log.push_back({{"level", eng::Log::LevelName(line.level)}, {"text", line.text}});
  out["log"] = std::move(log);
  out["logDropped"] = engine.log().droppedLines();
  return out;
}

}  // namespace app
