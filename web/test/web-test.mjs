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
import puppeteer from "puppeteer-core";

const siteDir = path.resolve(process.argv[2] || "build/web");
const bench = process.argv.includes("--bench");
const benchRounds = Number(process.env.HOPLARK_BENCH_ROUNDS || 200);

// ---- a static server on the loopback address ----
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".data": "application/octet-stream" };
function serve(dir) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname);
    const file = path.join(dir, name === "/" ? "index.html" : name);
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream", "Cache-Control": "no-store" });
    fs.createReadStream(file).pipe(res);
  });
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
      if (!frame.barsBeside) throw new Error("no bars beside the view on a wide page");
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

// ---- the figures ----
function siteSize() {
  const rows = [];
  for (const name of fs.readdirSync(siteDir).sort()) {
    const bytes = fs.readFileSync(path.join(siteDir, name));
    rows.push({ name, raw: bytes.length, gzip: zlib.gzipSync(bytes, { level: 9 }).length });
  }
  return rows;
}

async function figures(browser, base) {
  const mb = (n) => (n / 1048576).toFixed(2) + " MB";
  const rows = siteSize();
  console.log("site (gzip -9):");
  for (const r of rows) console.log(`  ${r.name.padEnd(12)} ${mb(r.raw).padStart(9)} raw  ${mb(r.gzip).padStart(9)} gzip`);
  console.log(`  total        ${mb(rows.reduce((a, r) => a + r.raw, 0)).padStart(9)} raw  ${mb(rows.reduce((a, r) => a + r.gzip, 0)).padStart(9)} gzip`);

  const starts = [];
  for (let i = 0; i < 5; ++i) {
    const page = await browser.newPage();
    await open(page, base);
    starts.push(await page.evaluate(() => hoplark.firstFrameAt()));
    await page.close();
  }
  starts.sort((a, b) => a - b);
  console.log(`first drawn frame after navigation: median ${starts[2].toFixed(0)} ms (of ${starts.map((s) => s.toFixed(0)).join(", ")})`);

  const page = await browser.newPage();
  await open(page, base, "?autoplay=perfect&round-length=1000&seed=2");
  await waitFor(page, "play", () => hoplark.dump().globals.gameState === 1, 20000);
  await sleep(2000);
  const at = () => page.evaluate(() => ({ f: hoplark.dump().frame, t: performance.now(), w: hoplark.frameWorkMs() }));
  const a = await at();
  await sleep(10000);
  const b = await at();
  const frames = b.f - a.f;
  console.log(`frame rate during play at 540x960: ${(frames / ((b.t - a.t) / 1000)).toFixed(1)} fps; ` +
              `the game's own work ${((b.w - a.w) / frames).toFixed(2)} ms a frame (the rest is the browser's)`);
  await page.close();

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

// ---- run ----
const server = await serve(siteDir);
const base = `http://127.0.0.1:${server.address().port}`;
let browser;
let passed = 0, failed = 0;
try {
  browser = await launch();
  if (bench) {
    await figures(browser, base);
  } else {
    const page = await browser.newPage();
    const state = {};
    for (const [name, check] of checks) {
      const started = Date.now();
      try {
        await check(page, base, state, browser);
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
