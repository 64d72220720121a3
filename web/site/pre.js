// Runs inside game.js before the game starts: the page's address becomes command-line options,
// the content and the browser's storage are put where the game looks for them, and the first
// tap or key lets sound start (browsers keep audio suspended until then).
(function () {
  // Only these may come from the address; each value is one argument, checked by the game.
  const allowed = { autoplay: "--autoplay", seed: "--seed", "round-length": "--round-length", lang: "--lang", dpi: "--dpi",
                    dt: "--dt" };
  const args = [];
  const query = new URLSearchParams(typeof location !== "undefined" ? location.search : "");
  // (Plain loops: Emscripten's minifier of this era mangles destructuring.)
  for (const name of Object.keys(allowed)) {
    if (query.has(name)) args.push(allowed[name], query.get(name));
  }
  if (query.has("quiet")) args.push("--quiet");
  // The shared score service: scores-server=URL (remembered for later visits; empty or "off"
  // forgets it); scores-allow-http=1 lets plain http reach another machine (a LAN party).
  if (query.has("scores-server")) args.push("--scores-server", query.get("scores-server") || "off");
  // player-name=NAME: the player's name on the shared board (remembered; the service is told).
  if (query.has("player-name")) args.push("--player-name", query.get("player-name"));
  Module.hoplarkScoresAllowHttp = query.get("scores-allow-http") === "1";
  Module.arguments = args;

  // Every audio context the game makes is resumed by the first gesture.
  const contexts = (Module.hoplarkAudioContexts = []);
  const Base = window.AudioContext || window.webkitAudioContext;
  if (Base) {
    const Tracked = function (options) { const c = new Base(options); contexts.push(c); return c; };
    Tracked.prototype = Base.prototype;
    window.AudioContext = Tracked;
    if (window.webkitAudioContext) window.webkitAudioContext = Tracked;
  }
  const resume = () => { for (const c of contexts) if (c.state === "suspended") c.resume().catch(() => {}); };
  // (touchend too: some phones' browsers let sound start only there.) Not while the page is hidden.
  for (const type of ["pointerdown", "touchend", "keydown"])
    window.addEventListener(type, () => { if (!(Module._hoplark_hidden && Module._hoplark_hidden())) resume(); }, true);

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    ENV.HOPLARK_DATA_DIR = "/data";
    ENV.HOPLARK_ASSET_DIR = "/assets";
    FS.mkdir("/persist");
    FS.mount(IDBFS, {}, "/persist");
    addRunDependency("hoplark-storage");
    FS.syncfs(true, function (error) {
      // Unreadable browser storage: the game still starts, and the store says what it found.
      if (error) console.warn("Preferences: the browser's storage could not be read: " + error);
      removeRunDependency("hoplark-storage");
    });
  });
})();
