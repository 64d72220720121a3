#pragma once
#include <memory>
#include <optional>
#include <string>

#include "app/web/FetchScoresClient.h"

namespace eng {
class Engine;
}

namespace app::web {

// The browser's fetch as the score client's transport: no cookies, no redirects, no cache, a
// time limit; the answer (body bytes, status, Retry-After) comes back between frames.
ServiceTransport BrowserFetch();

// Makes the browser's games service the score client over fetch, its local board and outbox at
// `scoresPath`, the service `server` named by the page (empty: the setting; "off": forget it;
// plain http:// to another machine only when the page says scores-allow-http=1) and the player's
// `name` it names (none: the setting). The game's replays go into its reports and its player id
// into the rounds.
std::shared_ptr<FetchScoresClient> InstallScoresClient(eng::Engine& engine, const std::string& scoresPath,
                                                       const std::string& server, std::optional<std::string> name);

}  // namespace app::web
