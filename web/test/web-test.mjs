// Plays the browser build in Debian's headless chromium and checks what a player would see.
//   node web-test.mjs SITE_DIR            the checks (prints "N passed, N failed"; exit 1 on a failure)
//   node web-test.mjs SITE_DIR --bench    the figures: start, frame rate, memory over many rounds
// Each page gets a fresh browser profile, so storage starts empty; every wait has a deadline.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import crypto from "node:crypto";
import puppeteer from "puppeteer-core";
import { createSiteServer } from "../serve/serve.mjs";
import { screenEdgeChecks } from "./screen-edge-checks.mjs";
import { replayChecks } from "./replay-checks.mjs";
import { scoresChecks } from "./scores-checks.mjs";

const siteDir = path.resolve(process.argv[2] || "build/web");
const bench = process.argv.includes("--bench");
const benchRounds = Number(process.env.HOPLARK_BENCH_ROUNDS || 200);

// ---- the site's own server (gzip, revalidated caching), on the loopback address ----
function serve(dir) {
  const server = createSiteServer(dir);
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// ---- the browser ----
function chromiumPath() {
  for (const name of ["chromium", "chromium-browser"]) {
    const found = spawnSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).stdout.trim();
    if (found) return found;
  }
  throw new Error("no chromium on PATH (scripts/setup --web installs Debian's)");
}

async function launch() {
  const args = [
    "--headless=new", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
    "--disable-background-networking", "--disable-component-update", "--disable-sync", "--disable-default-apps",
    "--disable-domain-reliability", "--disable-client-side-phishing-detection", "--disable-breakpad",
    "--no-first-run", "--no-default-browser-check", "--metrics-recording-only", "--no-pings",
    "--disable-features=Translate,OptimizationHints,MediaRouter,AutofillServerCommunication",
    "--autoplay-policy=no-user-gesture-required", "--window-size=540,960",
  ];
  // The sandbox cannot start as root; anywhere else it stays on.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "hoplark-chromium-"));
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(), headless: true, args, userDataDir: profile,
    defaultViewport: { width: 540, height: 960, deviceScaleFactor: 1 }, protocolTimeout: 60000,
  });
  browser.profile = profile;
  return browser;
}

// ---- page helpers ----
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls `test` in the page (with `arg`) until it returns something true; throws at the deadline.
async function waitFor(page, what, test, timeoutMs, arg) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    try {
      last = await page.evaluate(test, arg);
      if (last) return last;
    } catch (e) {
      last = e.message;
    }
    await sleep(100);
  }
  throw new Error(`timed out after ${timeoutMs / 1000} s waiting for ${what} (last: ${JSON.stringify(last)})`);
}

async function open(page, base, query = "") {
  const messages = [];
  page.removeAllListeners("console");
  page.on("console", (m) => messages.push(m.text()));
  page.messages = messages;
  await page.goto(base + "/" + query, { waitUntil: "load", timeout: 60000 });
  await waitFor(page, "the first frame", () => window.hoplark && hoplark.firstFrameAt() !== null, 60000);
}

const dump = (page) => page.evaluate(() => hoplark.dump());

async function storageSettled(page, copiesBefore) {
  await waitFor(page, "the store's copy to browser storage",
    (n) => hoplark.storageCopies() > n && !hoplark.storageBusy(), 20000, copiesBefore);
}

// Taps the centre of a user-interface object with the mouse or a touch.
async function press(page, uiPath, how = "mouse") {
  const at = await waitFor(page, `an active ${uiPath}`, (p) => hoplark.uiCentre(p), 10000, uiPath);
  if (how === "touch") await page.touchscreen.tap(at[0], at[1]);
  else await page.mouse.click(at[0], at[1]);
}

// Back in the menu, with a rate prompt (a later launch may show one) answered "later".
async function reachMenu(page) {
  for (let i = 0; i < 3; ++i) {
    const d = await dump(page);
    if (!d.screens.scr_rateThisLabel) break;
    await page.keyboard.press("Escape");
    await sleep(300);
  }
  await waitFor(page, "the main menu", () => { const d = hoplark.dump(); return d.globals.gameState === 0 && d.screens.scr_main; }, 20000);
}

// Presses play (by mouse or touch) and waits for the round to start.
async function startRound(page, how) {
  await reachMenu(page);
  await press(page, "Canvas/scr_main/btn_play", how);
  await waitFor(page, "state game", () => hoplark.dump().globals.gameState === 1, 10000);
}

// Points of the n-th perfect landing in a row: 2 for the first five, 3 up to the tenth, 4 after.
const streakPoints = (n) => (n < 6 ? 2 : n < 11 ? 3 : 4);
const perfectRound = (landings) => { let s = 0; for (let n = 1; n <= landings; ++n) s += streakPoints(n); return s; };

const preferenceWarnings = (d) => d.log.filter((l) => l.level === "warning" && l.text.startsWith("Preferences:"));

// ---- the checks ----
const checks = [
  ["the first frame is drawn", async (page, base, state) => {
    await open(page, base);
    state.firstFrameMs = await page.evaluate(() => hoplark.firstFrameAt());
    const frame = await page.evaluate(() => hoplark.sampleFrame());
    if (frame.colours < 4) throw new Error(`the canvas looks blank (${frame.colours} colours in a sample)`);
    if (frame.barsBeside) throw new Error("a portrait page should be filled edge to edge");
    const d = await dump(page);
    if (d.globals.gameState !== 0) throw new Error(`starts in state ${d.globals.gameState}, not the menu`);
  }],
  ["a tap on play starts a round, on a wide page too: the portrait view stays whole", async (page, base) => {
    await page.setViewport({ width: 1000, height: 500, deviceScaleFactor: 1 });
    try {
      await waitFor(page, "the view to follow the page", () => hoplark.dump().globals && true, 5000);
      await sleep(500);
      const frame = await page.evaluate(() => hoplark.sampleFrame());
      // The bars beside the view carry on the scene, dimmed: darker than the view's middle.
      if (!(frame.edgeShade < frame.middleShade * 0.8))
        throw new Error(`no dimmed bars beside the view on a wide page (edges ${frame.edgeShade.toFixed(0)}, middle ${frame.middleShade.toFixed(0)})`);
      if (frame.colours < 4) throw new Error("the view went blank");
      // The play control, found where it is drawn now, still starts a round.
      const at = await waitFor(page, "the play control", () => hoplark.uiCentre("Canvas/scr_main/btn_play"), 5000);
      if (at[0] < 1000 * 0.3 || at[0] > 1000 * 0.7) throw new Error(`play control at x ${at[0]}, not in the centred view`);
      await startRound(page, "mouse");
    } finally {
      await page.setViewport({ width: 540, height: 960, deviceScaleFactor: 1 });
    }
  }],
  ["a touch and Space make the block jump", async (page) => {
    if ((await dump(page)).globals.gameState !== 1) await startRound(page, "mouse");
    // Each way of jumping, in a round of its own if the one before ended it.
    for (const how of ["touch", "space"]) {
      if ((await dump(page)).globals.gameState !== 1) await startRound(page, "touch");
      await waitFor(page, "a platform to jump on", () => {
        const d = hoplark.dump();
        return d.platforms.next && d.platforms.next.isMoving && d.globals.clickable && !d.player.jumping;
      }, 10000);
      if (how === "touch") await page.touchscreen.tap(270, 480);
      else await page.keyboard.press("Space");
      await waitFor(page, `a jump after the ${how}`, () => hoplark.dump().player.jumping, 3000)
        .catch(() => { throw new Error(`no jump after the ${how}`); });
    }
  }],
  ["a miss returns to the menu", async (page) => {
    // Jump on every platform the moment it appears: far from its centre, so a round ends soon.
    const end = Date.now() + 60000;
    while ((await dump(page)).globals.gameState === 1 && Date.now() < end) {
      await page.keyboard.press("Space");
      await sleep(450);
    }
    const d = await dump(page);
    if (d.globals.gameState === 1) throw new Error("no miss within a minute of jumping");
    if (!d.log.some((l) => l.text === "Game Over!")) throw new Error('no "Game Over!" in the log');
    await reachMenu(page);
  }],
  ["Escape opens the exit screen, which stops game time, and closes it again", async (page) => {
    await reachMenu(page);
    await page.keyboard.press("Escape");
    await waitFor(page, "the exit screen", () => { const d = hoplark.dump(); return d.screens.scr_exit && d.timeScale === 0; }, 5000);
    await page.keyboard.press("Escape");
    await waitFor(page, "the menu again", () => { const d = hoplark.dump(); return !d.screens.scr_exit && d.timeScale === 1; }, 5000);
  }],
  ["perfect autoplay scores by the streak table", async (page, base, state) => {
    await open(page, base, "?autoplay=perfect&round-length=12&seed=5");
    // Game time runs one fixed step a drawn frame here: a slow machine takes longer, not differently.
    await waitFor(page, "two autoplayed rounds", () => hoplark.roundsEnded() >= 2, 300000);
    const line = await page.evaluate(() => hoplark.lastRound());
    const score = Number((/score (\d+)/.exec(line) || [])[1]);
    const want = perfectRound(12);
    if (score !== want) throw new Error(`"${line}": twelve perfect landings score ${want}, not ${score}`);
    const d = await dump(page);
    if (d.prefs.BestScore !== want) throw new Error(`BestScore stored ${d.prefs.BestScore}, want ${want}`);
    const reports = d.services.leaderboard.reports;
    if (!reports.some((r) => r.ok && r.score === want)) throw new Error(`no leaderboard report of ${want}: ${JSON.stringify(reports)}`);
    state.best = want;
    state.total = d.prefs.ScoreTotal;
  }],
  ["progress and the sound setting survive a reload", async (page, base, state) => {
    if (!state.best) throw new Error("needs the autoplay check's progress");
    await open(page, base);
    await reachMenu(page);
    let d = await dump(page);
    if (d.prefs.BestScore !== state.best) throw new Error(`best ${d.prefs.BestScore} after the reload, want ${state.best}`);
    const copies = await page.evaluate(() => hoplark.storageCopies());
    await press(page, "Canvas/scr_main/btn_soundOn", "mouse");
    await waitFor(page, "sound off", () => hoplark.dump().globals.soundVolume === 0, 5000);
    await storageSettled(page, copies);
    await open(page, base);
    d = await dump(page);
    if (d.globals.soundVolume !== 0 || !d.screens.btn_soundOff) throw new Error("the sound came back on after a reload");
    if (d.prefs.BestScore !== state.best || d.prefs.ScoreTotal < state.total)
      throw new Error(`progress changed on reload: best ${d.prefs.BestScore}, total ${d.prefs.ScoreTotal}`);
    if (d.prefs.Hash !== d.globals.hash || !d.prefs.Hash) throw new Error("the progress digest did not survive");
    if (preferenceWarnings(d).length) throw new Error(`store warnings: ${JSON.stringify(preferenceWarnings(d))}`);
    // The local leaderboard kept its table in the browser's storage too.
    await reachMenu(page);
    await press(page, "Canvas/scr_main/btn_leaderboard", "mouse");
    // Its screen lists the best score on a row of its own.
    await waitFor(page, "the best score on the leaderboard screen", (best) => Object.entries(hoplark.dump().ui).some(
      ([p, v]) => p.startsWith("Canvas/scr_leaderboard/") && v.active && v.text === String(best)), 10000, state.best)
      .catch(async (e) => {
        const rows = Object.entries((await dump(page)).ui).filter(([p, v]) => p.startsWith("Canvas/scr_leaderboard/") && v.active && v.text);
        throw new Error(`${e.message}; the screen shows ${JSON.stringify(rows.map(([, v]) => v.text))}`);
      });
  }],
  ["share uses the Web Share API, else the clipboard; the rate link opens a new tab", async (page, base, state, browser) => {
    const other = await browser.newPage();
    try {
      // Stand-ins that record what the game hands the browser; "?webshare" offers the Web Share API.
      await other.evaluateOnNewDocument(() => {
        window.handed = { share: [], clipboard: [], open: [] };
        Object.defineProperty(navigator, "share", {
          value: location.search.includes("webshare") ? (d) => { handed.share.push(d.text); return Promise.resolve(); } : undefined,
        });
        Object.defineProperty(navigator, "clipboard", {
          value: { writeText: (t) => { handed.clipboard.push(t); return Promise.resolve(); } },
        });
        window.open = (url, target) => { handed.open.push([url, target]); return {}; };
      });
      for (const [query, via] of [["", "clipboard"], ["?webshare", "share"]]) {
        await open(other, base, query);
        await reachMenu(other);
        await press(other, "Canvas/scr_main/btn_share", "mouse");
        const handed = await waitFor(other, `a share through the ${via}`, (v) => handed[v].length && handed, 5000, via);
        const text = handed[via][0];
        if (!/https:\/\//.test(text)) throw new Error(`shared text has no link: ${JSON.stringify(text)}`);
        const unused = via === "share" ? "clipboard" : "share";
        if (handed[unused].length) throw new Error(`the ${unused} was used as well`);
      }
      // Later launches ask for a rating: reload until the prompt shows, then rate.
      let d;
      for (let i = 0; i < 8; ++i) {
        await open(other, base);
        d = await dump(other);
        if (d.screens.scr_rateThisLabel) break;
      }
      if (!d.screens.scr_rateThisLabel) throw new Error("no rate prompt within eight launches");
      await press(other, "Canvas/scr_rateThisLabel/btn_rate", "mouse");
      const opened = await waitFor(other, "the store page", () => handed.open.length && handed.open, 5000);
      if (!/^https:\/\//.test(opened[0][0]) || opened[0][1] !== "_blank")
        throw new Error(`opened ${JSON.stringify(opened)}, want a web address in a new tab`);
    } finally {
      await other.close();
    }
  }],
  ["a damaged store starts clean with one warning", async (page, base) => {
    await page.evaluate(() => new Promise((resolve, reject) => {
      Module.FS.writeFile("/persist/prefs.sqlite", "this is no database ".repeat(400));
      Module.FS.syncfs(false, (e) => (e ? reject(e) : resolve()));
    }));
    await open(page, base);
    const d = await dump(page);
    const warnings = preferenceWarnings(d);
    if (warnings.length !== 1) throw new Error(`${warnings.length} store warnings, want one: ${JSON.stringify(warnings)}`);
    if (d.prefs.BestScore || d.globals.scoreBest) throw new Error("the damaged store's progress leaked into the fresh one");
    if (d.globals.soundVolume !== 1) throw new Error("a fresh store should start with the sound on");
    // The fresh store is lasting too: the next start is clean and quiet.
    await sleep(500);
    await waitFor(page, "settled storage", () => !hoplark.storageBusy(), 10000);
    await open(page, base);
    const again = await dump(page);
    if (preferenceWarnings(again).length) throw new Error(`warnings on the start after: ${JSON.stringify(preferenceWarnings(again))}`);
    if (again.prefs.SystemCounter !== d.prefs.SystemCounter + 1)
      throw new Error(`launch count ${again.prefs.SystemCounter} after ${d.prefs.SystemCounter}: the fresh store was not kept`);
  }],
  ["leaving from the exit screen stops the game and says goodbye", async (page, base) => {
    await open(page, base);
    await reachMenu(page);
    await page.keyboard.press("Escape");
    await press(page, "Canvas/scr_exit/btn_yes", "mouse");
    await waitFor(page, "the goodbye", () => /Thanks for playing/.test(document.getElementById("note").textContent) &&
      !document.getElementById("note").hidden, 5000);
    const frame = await page.evaluate(() => hoplark.dump().frame);
    await sleep(500);
    if ((await page.evaluate(() => hoplark.dump().frame)) !== frame) throw new Error("frames still run after leaving");
  }],
];

// A page of its own browser context: its own storage, caches and service workers.
async function isolatedPage(browser) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 540, height: 960, deviceScaleFactor: 1 });
  page.closeAll = () => context.close().catch(() => {});
  return page;
}

const sha256 = (bytes) => crypto.createHash("sha256").update(bytes).digest("hex");

// Before the game has started, the console helpers answer null and say why; they never throw.
const loadingCheck = ["hoplark.* in the console says the game is still loading instead of throwing", async (page, base, state, browser) => {
  const p = await isolatedPage(browser);
  try {
    const said = [];
    p.on("console", (m) => said.push(m.text()));
    let release;
    const held = new Promise((r) => { release = r; });
    await p.setRequestInterception(true);
    p.on("request", async (request) => {
      if (request.url().endsWith("/game.wasm")) await held;
      request.continue().catch(() => {});
    });
    await p.goto(base + "/", { waitUntil: "domcontentloaded", timeout: 60000 });
    const early = await p.evaluate(() => {
      const out = {};
      for (const name of ["dump", "dumpJson", "uiCentre", "roundsEnded", "lastRound", "frameWorkMs", "hidden"]) {
        try { out[name] = hoplark[name]("Canvas/scr_main/btn_play"); } catch (e) { out[name] = "threw " + e.message; }
      }
      return { out, ready: hoplark.ready() };
    });
    release();
    for (const [name, value] of Object.entries(early.out))
      if (value !== null) throw new Error(`hoplark.${name}() during loading gave ${JSON.stringify(value)}, not null`);
    if (early.ready) throw new Error("ready before the code arrived");
    if (!said.some((t) => /still loading/.test(t))) throw new Error(`no "still loading" in the console: ${JSON.stringify(said)}`);
    await waitFor(p, "the first frame", () => hoplark.firstFrameAt() !== null && hoplark.dump().globals.gameState === 0, 60000);
  } finally {
    await p.closeAll();
  }
}];

// Simulates the page being hidden or shown as a phone does it (another app, the screen locked).
const setVisibility = (page, state) => page.evaluate((state) => {
  Object.defineProperty(document, "visibilityState", { configurable: true, get: () => state });
  Object.defineProperty(document, "hidden", { configurable: true, get: () => state === "hidden" });
  document.dispatchEvent(new Event("visibilitychange"));
}, state);

const phoneChecks = [
  ["hidden, the game stops in place, sound suspended and the store copied at once; shown, it goes on", async (page, base) => {
    await open(page, base, "?autoplay=perfect&round-length=1000&seed=3");
    await waitFor(page, "a round under way", () => { const d = hoplark.dump(); return d.globals.gameState === 1 && d.globals.scoreLevel >= 2; }, 60000);
    const copies = await page.evaluate(() => hoplark.storageCopies());
    await setVisibility(page, "hidden");
    const before = await dump(page);
    if (!(await page.evaluate(() => hoplark.hidden()))) throw new Error("the game did not take the page as hidden");
    await waitFor(page, "the store's copy started when hidden", (n) => hoplark.storageCopies() > n, 5000, copies);
    await sleep(800);
    const during = await dump(page);
    if (during.frame !== before.frame || during.time !== before.time)
      throw new Error(`frames ran while hidden: frame ${before.frame} -> ${during.frame}, time ${before.time} -> ${during.time}`);
    const audio = await page.evaluate(() => (Module.hoplarkAudioContexts || []).map((c) => c.state));
    if (audio.includes("running")) throw new Error(`sound still running while hidden: ${audio}`);
    if ((await page.evaluate(() => hoplark.wakeLock())).wanted) throw new Error("the screen is kept on while hidden");
    await setVisibility(page, "visible");
    await waitFor(page, "frames again", (f) => hoplark.dump().frame > f + 5, 5000, before.frame);
    const after = await dump(page);
    if (after.globals.gameState !== 1 || after.globals.scoreLevel < before.globals.scoreLevel)
      throw new Error(`not where it was: state ${after.globals.gameState}, score ${before.globals.scoreLevel} -> ${after.globals.scoreLevel}`);
    // The first frame after showing is one step, not the time spent hidden.
    const framesRun = after.frame - before.frame;
    if (after.time - before.time > framesRun * 0.05 + 0.01)
      throw new Error(`game time jumped by ${(after.time - before.time).toFixed(2)} s over ${framesRun} frames`);
    const lines = after.log.map((l) => l.text);
    if (!lines.includes("Page hidden: paused") || !lines.includes("Page shown: resumed")) throw new Error("no pause and resume in the log");
  }],
  ["frozen by the browser (lifecycle emulation), the game pauses and its clock skips the frozen time", async (page, base) => {
    // In the menu on the real clock: each frame's game time is noted, to see the step after the freeze.
    await open(page, base);
    await reachMenu(page);
    await page.evaluate(() => {
      window.steps = [];
      const after = Module.afterFrame;
      Module.afterFrame = () => { after(); steps.push(hoplark.dump().time); };
    });
    await sleep(300);
    const cdp = await page.createCDPSession();
    try {
      const before = await dump(page);
      const copies = await page.evaluate(() => hoplark.storageCopies());
      await cdp.send("Page.setWebLifecycleState", { state: "frozen" });
      await sleep(1500);
      await cdp.send("Page.setWebLifecycleState", { state: "active" });
      // Thawed, the page is still out of sight (as a phone's app in the background); back in front
      // (another tab opened and closed), it is shown again.
      await sleep(300);
      if (!(await page.evaluate(() => hoplark.hidden()))) throw new Error("the thawed page, still out of sight, runs frames");
      const other = await page.browser().newPage();
      await other.close();
      await page.bringToFront();
      await waitFor(page, "frames after the freeze", (f) => hoplark.dump().frame > f + 10, 5000, before.frame);
      const after = await dump(page);
      const frozen = after.log.slice(before.log.length).map((l) => l.text);
      if (!frozen.includes("Page hidden: paused") || !frozen.includes("Page shown: resumed"))
        throw new Error(`the freeze did not pause the game: ${JSON.stringify(frozen)}`);
      if ((await page.evaluate(() => hoplark.storageCopies())) <= copies) throw new Error("no copy of the store at the freeze");
      const steps = await page.evaluate(() => steps);
      let longest = 0;
      for (let i = 1; i < steps.length; ++i) longest = Math.max(longest, steps[i] - steps[i - 1]);
      // A slow frame of the software renderer may take a sixth of a second; the frozen 1.5 s would
      // show as the clock's longest step, a third of a second.
      if (longest > 0.25) throw new Error(`a step of ${longest.toFixed(3)} s of game time across the freeze`);
    } finally {
      await cdp.detach().catch(() => {});
    }
  }],
  ["touch: no zoom, scroll, selection or long-press menu, and the hop starts on the frame of the touch's down", async (page, base) => {
    await open(page, base);
    const css = await page.evaluate(() => {
      const c = getComputedStyle(document.getElementById("canvas")), b = getComputedStyle(document.body);
      const menu = new Event("contextmenu", { cancelable: true, bubbles: true });
      document.getElementById("canvas").dispatchEvent(menu);
      return { canvas: c.touchAction, body: b.touchAction, overscroll: b.overscrollBehaviorY, select: b.userSelect,
               menuBlocked: menu.defaultPrevented, viewport: document.querySelector("meta[name=viewport]").content };
    });
    if (css.canvas !== "none" || css.body !== "none") throw new Error(`touch-action ${css.canvas}/${css.body}`);
    if (css.overscroll !== "none") throw new Error(`overscroll-behavior ${css.overscroll} (pull-to-refresh)`);
    if (css.select !== "none") throw new Error(`user-select ${css.select}`);
    if (!css.menuBlocked) throw new Error("the long-press menu is not blocked");
    if (!/viewport-fit=cover/.test(css.viewport) || !/user-scalable=no/.test(css.viewport)) throw new Error(`viewport ${css.viewport}`);
    await startRound(page, "touch");
    await waitFor(page, "a platform to jump on", () => {
      const d = hoplark.dump();
      return d.platforms.next && d.platforms.next.isMoving && d.globals.clickable && !d.player.jumping;
    }, 10000);
    // The page notes the frame at the touch's down and the first frame that shows a hop.
    await page.evaluate(() => {
      window.hop = { down: null, jumped: null };
      window.addEventListener("pointerdown", () => { hop.down = hoplark.dump().frame; }, true);
      const after = Module.afterFrame;
      Module.afterFrame = () => {
        after();
        if (hop.down !== null && hop.jumped === null) { const d = hoplark.dump(); if (d.player.jumping) hop.jumped = d.frame; }
      };
    });
    const cdp = await page.createCDPSession();
    try {
      await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: 270, y: 600 }] });
      const hop = await waitFor(page, "the hop", () => window.hop.jumped !== null && window.hop, 3000);
      await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
      if (hop.jumped !== hop.down + 1) throw new Error(`down in frame ${hop.down}, hop in frame ${hop.jumped}: not the next frame`);
    } finally {
      await cdp.detach().catch(() => {});
    }
  }],
  ["safe areas: labels and controls keep out of the insets, and play still starts", async (page, base) => {
    await open(page, base);
    await reachMenu(page);
    const insets = { top: 64, right: 24, bottom: 48, left: 24 };
    await page.evaluate((i) => { for (const [k, v] of Object.entries(i)) document.documentElement.style.setProperty("--inset-" + k, v + "px"); }, insets);
    try {
      await sleep(500);
      const box = await page.evaluate(() => { const r = Module.canvas.getBoundingClientRect(); return { x: r.left, y: r.top, w: r.width, h: r.height }; });
      // The canvas fills the window (the scene fills the insets); the game lays its controls out inside them.
      if (box.x !== 0 || box.y !== 0 || box.w !== 540 || box.h !== 960)
        throw new Error(`the game's canvas is at ${JSON.stringify(box)}, not over the whole window`);
      const outside = await page.evaluate((i) => {
        const bad = [];
        for (const [p, v] of Object.entries(hoplark.dump().ui)) {
          if (!v.active || !(v.text || p.includes("btn_"))) continue;
          const at = hoplark.uiCentre(p);
          if (at && (at[0] < i.left || at[0] > 540 - i.right || at[1] < i.top || at[1] > 960 - i.bottom)) bad.push([p, at]);
        }
        return bad;
      }, insets);
      if (outside.length) throw new Error(`in the insets: ${JSON.stringify(outside.slice(0, 5))}`);
      await startRound(page, "touch");
    } finally {
      await page.evaluate(() => { for (const k of ["top", "right", "bottom", "left"]) document.documentElement.style.removeProperty("--inset-" + k); });
    }
  }],
  ["the screen stays on during a round only, and a perfect landing buzzes only with the sound on", async (page, base, state, browser) => {
    const p = await isolatedPage(browser);
    try {
      await p.evaluateOnNewDocument(() => {
        window.phone = { buzzes: 0, locks: 0, released: 0 };
        Object.defineProperty(navigator, "vibrate", { value: () => { phone.buzzes++; return true; } });
        Object.defineProperty(navigator, "wakeLock", { value: { request: () => { phone.locks++;
          return Promise.resolve({ release: () => { phone.released++; return Promise.resolve(); } }); } } });
      });
      await open(p, base, "?autoplay=perfect&round-length=3&seed=2&dt=0.05");
      await waitFor(p, "a round", () => hoplark.dump().globals.gameState === 1, 20000);
      await waitFor(p, "the screen kept on", () => hoplark.wakeLock().held, 5000);
      // The autoplayer starts the next round soon after the menu shows: each frame notes the lock.
      await p.evaluate(() => {
        window.menuFrames = { count: 0, wanted: 0 };
        const after = Module.afterFrame;
        Module.afterFrame = () => {
          after();
          if (hoplark.roundsEnded() >= 1 && hoplark.dump().globals.gameState === 0) {
            menuFrames.count++;
            if (hoplark.wakeLock().wanted) menuFrames.wanted++;
          }
        };
      });
      await waitFor(p, "a round's end and the menu", () => window.menuFrames.count > 0, 120000);
      const inMenu = await p.evaluate(() => ({ menuFrames, phone }));
      if (inMenu.menuFrames.wanted || inMenu.phone.released < 1) throw new Error(`the screen lock is not released in the menu: ${JSON.stringify(inMenu)}`);
      if (inMenu.phone.buzzes < 3) throw new Error(`${inMenu.phone.buzzes} buzzes for three perfect landings`);
      // Sound off: no buzz.
      await p.goto(base + "/", { waitUntil: "load" });
      await waitFor(p, "the menu", () => hoplark.ready() && hoplark.dump().screens.scr_main, 60000);
      const copies = await p.evaluate(() => hoplark.storageCopies());
      await press(p, "Canvas/scr_main/btn_soundOn", "mouse");
      await waitFor(p, "sound off", () => hoplark.dump().globals.soundVolume === 0, 5000);
      await storageSettled(p, copies);
      await open(p, base, "?autoplay=perfect&round-length=3&seed=2&dt=0.05");
      await waitFor(p, "a round's end", () => hoplark.roundsEnded() >= 1, 120000);
      const quiet = await p.evaluate(() => phone.buzzes);
      if (quiet !== 0) throw new Error(`${quiet} buzzes with the sound off`);
    } finally {
      await p.closeAll();
    }
  }],
];

// The web app: what Chromium's install check says, offline play, and a new build taking over.
const appChecks = [
  ["installable: Chromium's check finds nothing missing, and the manifest says what the app is", async (page, base) => {
    await open(page, base);
    await page.evaluate(() => navigator.serviceWorker.ready);
    const cdp = await page.createCDPSession();
    try {
      const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
      if (installabilityErrors.length) throw new Error(`installability errors: ${JSON.stringify(installabilityErrors)}`);
      const manifest = await cdp.send("Page.getAppManifest");
      if (manifest.errors.length) throw new Error(`manifest errors: ${JSON.stringify(manifest.errors)}`);
      const m = JSON.parse(manifest.data);
      const want = { name: "Hoplark", short_name: "Hoplark", display: "fullscreen", orientation: "portrait", start_url: "./", scope: "./", id: "./" };
      for (const [k, v] of Object.entries(want)) if (m[k] !== v) throw new Error(`manifest ${k} is ${JSON.stringify(m[k])}, want ${JSON.stringify(v)}`);
      if (!m.description || !(m.display_override || []).includes("standalone")) throw new Error("no description or no standalone fallback");
      // The colours are the first palette's gradient, as the icon's.
      const palette = JSON.parse(fs.readFileSync(path.join(path.dirname(new URL(import.meta.url).pathname), "../../content/data/palettes.json"))).palettes[0];
      const css = (c) => "#" + c.slice(0, 3).map((v) => Math.round(v * 255).toString(16).padStart(2, "0")).join("");
      if (m.background_color !== css(palette.gradient[0]) || m.theme_color !== css(palette.gradient[1]))
        throw new Error(`colours ${m.background_color}/${m.theme_color}, palette ${css(palette.gradient[0])}/${css(palette.gradient[1])}`);
      const sizes = m.icons.map((i) => `${i.sizes} ${i.purpose || "any"}`);
      for (const s of ["192x192 any", "512x512 any", "512x512 maskable"]) if (!sizes.includes(s)) throw new Error(`no ${s} icon: ${sizes}`);
    } finally {
      await cdp.detach().catch(() => {});
    }
  }],
  ["offline: after one visit, a reload with no network starts the game, plays, and keeps the progress", async (page, base, state, browser, server) => {
    await open(page, base);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await waitFor(page, "the service worker in charge", () => !!navigator.serviceWorker.controller, 10000).catch(async () => {
      await open(page, base);  // a first visit is taken over by its worker only from the next load
    });
    const before = (await dump(page)).prefs;
    const cdp = await page.createCDPSession();
    server.offline = true;
    try {
      await cdp.send("Network.enable");
      await cdp.send("Network.emulateNetworkConditions", { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
      await open(page, base);
      const d = await dump(page);
      if (d.prefs.BestScore !== before.BestScore || d.prefs.ScoreTotal !== before.ScoreTotal)
        throw new Error(`progress offline: best ${d.prefs.BestScore}, total ${d.prefs.ScoreTotal}; before ${before.BestScore}, ${before.ScoreTotal}`);
      if (preferenceWarnings(d).length) throw new Error(`store warnings offline: ${JSON.stringify(preferenceWarnings(d))}`);
      await startRound(page, "touch");
      await waitFor(page, "a platform to jump on", () => { const d = hoplark.dump(); return d.platforms.next && d.globals.clickable && !d.player.jumping; }, 10000);
      await page.keyboard.press("Space");
      await waitFor(page, "a jump offline", () => hoplark.dump().player.jumping, 3000);
    } finally {
      server.offline = false;
      await cdp.send("Network.emulateNetworkConditions", { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 }).catch(() => {});
      await cdp.detach().catch(() => {});
    }
  }],
  ["a new build takes over whole, at the next launch, and the old one's cache goes", async (page, base, state, browser, server) => {
    // Build B: the same files but for a mark in the page, with its worker's digest and hashes to match.
    const b = fs.mkdtempSync(path.join(os.tmpdir(), "hoplark-build-b-"));
    const a = server.root;
    try {
      for (const name of fs.readdirSync(a)) fs.copyFileSync(path.join(a, name), path.join(b, name));
      const oldPage = fs.readFileSync(path.join(a, "index.html"));
      const newPage = Buffer.from(oldPage.toString().replace("<title>", '<meta name="hoplark-build" content="B">\n<title>'));
      fs.writeFileSync(path.join(b, "index.html"), newPage);
      const sw = fs.readFileSync(path.join(a, "sw.js"), "utf8");
      const digest = /const BUILD = "([0-9a-f]+)"/.exec(sw)[1];
      fs.writeFileSync(path.join(b, "sw.js"), sw.split(digest).join("b".repeat(digest.length)).replace(sha256(oldPage), sha256(newPage)));
      await open(page, base);
      await page.evaluate(() => navigator.serviceWorker.ready);
      server.root = b;
      // Still open: the page reloads the build it runs, whole, while B waits.
      await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
      await waitFor(page, "build B installed and waiting", () => navigator.serviceWorker.getRegistration().then((r) => !!r.waiting), 30000);
      await open(page, base);
      if (await page.evaluate(() => !!document.querySelector("meta[name=hoplark-build]"))) throw new Error("build B's page while A's was still open");
      // The next launch: every page of A closed, then the app opened again.
      const pages = await browser.pages();
      const fresh = await browser.newPage();
      await fresh.setViewport({ width: 540, height: 960, deviceScaleFactor: 1 });
      for (const p of pages) if (p !== fresh) await p.goto("about:blank");
      await sleep(500);
      await open(fresh, base);
      await waitFor(fresh, "build B's page", () => !!document.querySelector("meta[name=hoplark-build]"), 10000)
        .catch(async () => { await open(fresh, base); await waitFor(fresh, "build B's page", () => !!document.querySelector("meta[name=hoplark-build]"), 10000); });
      const caches = await fresh.evaluate(() => caches.keys());
      if (caches.length !== 1 || !caches[0].endsWith("b".repeat(digest.length))) throw new Error(`caches after the switch: ${caches}`);
      await fresh.close();
    } finally {
      server.root = a;
      fs.rmSync(b, { recursive: true, force: true });
    }
  }],
];

// ---- the figures ----
function siteSize() {
  const rows = [];
  for (const name of fs.readdirSync(siteDir).sort()) {
    const bytes = fs.readFileSync(path.join(siteDir, name));
    rows.push({ name, raw: bytes.length, gzip: zlib.gzipSync(bytes, { level: 9 }).length });
  }
  return rows;
}

// A mid-range phone as Chromium's device emulation has it: 412 x 915 CSS pixels at 2.625, touch.
const phone = {
  viewport: { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true },
  userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Mobile Safari/537.36",
};

// Frames a second and the game's own work per frame over `ms` of the page as it is.
async function frameRate(page, ms) {
  const at = () => page.evaluate(() => ({ f: hoplark.dump().frame, t: performance.now(), w: hoplark.frameWorkMs() }));
  const a = await at();
  await sleep(ms);
  const b = await at();
  const frames = b.f - a.f;
  return { fps: frames / ((b.t - a.t) / 1000), workMs: (b.w - a.w) / Math.max(frames, 1) };
}

async function figures(browser, base, server) {
  const mb = (n) => (n / 1048576).toFixed(2) + " MB";
  const rows = siteSize();
  console.log("site (gzip -9; MB = 2^20 bytes):");
  for (const r of rows) console.log(`  ${r.name.padEnd(26)} ${mb(r.raw).padStart(9)} raw  ${mb(r.gzip).padStart(9)} gzip`);
  console.log(`  ${"total".padEnd(26)} ${mb(rows.reduce((a, r) => a + r.raw, 0)).padStart(9)} raw  ${mb(rows.reduce((a, r) => a + r.gzip, 0)).padStart(9)} gzip`);

  // What a first visit really downloads from the gzip server: the page, the game and (once it has
  // started) the service worker's copy of the site, which the browser's cache answers.
  {
    const p = await isolatedPage(browser);
    await p.emulate(phone);
    const sentBefore = server.bytesSent;
    await open(p, base);
    await p.evaluate(() => navigator.serviceWorker && navigator.serviceWorker.ready).catch(() => {});
    await sleep(2000);
    console.log(`first visit on the phone profile: ${mb(server.bytesSent - sentBefore)} sent (gzip), service worker's copy included`);
    await p.closeAll();
  }

  const starts = [];
  for (let i = 0; i < 5; ++i) {
    const p = await isolatedPage(browser);
    await p.emulate(phone);
    await open(p, base);
    starts.push(await p.evaluate(() => hoplark.firstFrameAt()));
    await p.closeAll();
  }
  starts.sort((a, b) => a - b);
  console.log(`first drawn frame after navigation, phone profile, first visit: median ${starts[2].toFixed(0)} ms (of ${starts.map((s) => s.toFixed(0)).join(", ")})`);

  const play = "?autoplay=perfect&round-length=1000&seed=2";
  {
    const page = await browser.newPage();
    await page.setViewport({ width: 540, height: 960, deviceScaleFactor: 1 });
    await open(page, base, play);
    await waitFor(page, "play", () => hoplark.dump().globals.gameState === 1, 20000);
    await sleep(2000);
    const r = await frameRate(page, 10000);
    console.log(`540x960, play: ${r.fps.toFixed(1)} fps; the game's own work ${r.workMs.toFixed(2)} ms a frame`);
    await page.close();
  }
  for (const [what, query] of [["menu", ""], ["play", play]]) {
    const page = await browser.newPage();
    await page.emulate(phone);
    await open(page, base, query);
    if (query) await waitFor(page, "play", () => hoplark.dump().globals.gameState === 1, 20000);
    await sleep(2000);
    const r = await frameRate(page, 10000);
    console.log(`phone profile, ${what}: ${r.fps.toFixed(1)} fps; the game's own work ${r.workMs.toFixed(2)} ms a frame`);
    await page.close();
  }
  {
    const page = await browser.newPage();
    await page.emulate(phone);
    const cdp = await page.createCDPSession();
    await open(page, base, play);
    await waitFor(page, "play", () => hoplark.dump().globals.gameState === 1, 20000);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
    await sleep(2000);
    const r = await frameRate(page, 10000);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
    console.log(`phone profile, play, CPU throttled 4x: ${r.fps.toFixed(1)} fps; the game's own work ${r.workMs.toFixed(2)} ms a frame`);
    await cdp.detach();
    await page.close();
  }

  // Memory over many rounds, on a fixed 0.05 s step per frame to get through them sooner.
  const soak = await browser.newPage();
  await open(soak, base, "?autoplay=perfect&round-length=3&seed=4&dt=0.05&quiet");
  const samples = [];
  const sample = async () => samples.push(await soak.evaluate(() =>
    ({ rounds: hoplark.roundsEnded(), memory: hoplark.memoryBytes(), inUse: hoplark.heapInUse() })));
  await sample();
  for (const target of [...new Set([10, 50, 100, 150, benchRounds])].filter((t) => t <= benchRounds)) {
    await waitFor(soak, `${target} rounds`, (n) => hoplark.roundsEnded() >= n, 1800000, target);
    await sample();
  }
  console.log(`wasm memory over ${benchRounds} autoplay rounds (rounds: memory size / allocated):`);
  for (const s of samples) console.log(`  ${String(s.rounds).padStart(4)}: ${mb(s.memory)} / ${mb(s.inUse)}`);
  await soak.close();
}

appChecks.push(...scoresChecks({ waitFor, isolatedPage, reachMenu, press }));

// ---- run ----
const server = await serve(siteDir);
const base = `http://127.0.0.1:${server.address().port}`;
let browser;
let passed = 0, failed = 0;
try {
  browser = await launch();
  if (bench) {
    await figures(browser, base, server);
  } else {
    const page = await browser.newPage();
    const state = {};
    for (const [name, check] of [loadingCheck, ...checks, ...phoneChecks, ...appChecks,
                                 ...screenEdgeChecks({ open, reachMenu, startRound, waitFor }),
                                 ...replayChecks({ open, waitFor, press, reachMenu })]) {
      const started = Date.now();
      try {
        await check(page, base, state, browser, server);
        ++passed;
        console.log(`ok   ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
      } catch (e) {
        ++failed;
        console.log(`FAIL ${name}: ${e.message}`);
        const tail = (page.messages || []).slice(-15);
        if (tail.length) console.log("     the page's last console lines:\n       " + tail.join("\n       "));
      }
    }
    if (state.firstFrameMs) console.log(`first frame drawn ${state.firstFrameMs.toFixed(0)} ms after navigation`);
    console.log(`${passed} passed, ${failed} failed`);
  }
} catch (e) {
  ++failed;
  console.log(`FAIL the browser run: ${e.stack || e.message}`);
  console.log(`${passed} passed, ${failed} failed`);
} finally {
  if (browser) {
    await browser.close().catch(() => {});
    fs.rmSync(browser.profile, { recursive: true, force: true });
  }
  server.close();
}
process.exit(failed ? 1 : 0);
