// Replays across the two builds, and watching one in the page.
//   - rounds recorded by the desktop build (`hoplark --headless --record`) with varied seeds,
//     autoplayers, screens, densities, languages, steps, launches and drawn or lean runs play back in the page to the
//     score they claim, through the same states (the fingerprint before their last frame);
//   - rounds recorded in the page (played at once with uneven steps, and live on the page's own
//     animation frames with real key presses) play back on the desktop (`--replay`, exit 0);
//   - the leaderboard's own best is watched in the view, left with Escape and with the browser's
//     back, and nothing of the player's changes;
//   - a replay recorded on a screen of another shape than the page's is watched at its own
//     shape, with flat bars beside it.
// The desktop game is the one of build/web-tools (scripts/web configures it for the assets).
import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../..");
const kRounds = Number(process.env.HOPLARK_REPLAY_ROUNDS || 200);

// The desktop game of this source tree, built (or brought up to date) once.
let desktopGame = null;
function desktop() {
  if (desktopGame) return desktopGame;
  const tools = path.join(root, "build/web-tools");
  const built = spawnSync("cmake", ["--build", tools, "--target", "hoplark", "-j4"], { encoding: "utf8" });
  if (built.status !== 0) throw new Error(`the desktop game did not build: ${(built.stdout + built.stderr).slice(-800)}`);
  desktopGame = path.join(tools, "hoplark");
  return desktopGame;
}

// Runs the desktop game in a folder of its own (its home too: nothing of the player's is read).
function run(args, dir) {
  return new Promise((resolve) => {
    const env = { ...process.env, HOME: dir, XDG_DATA_HOME: dir, XDG_CONFIG_HOME: dir, XDG_CACHE_HOME: dir };
    delete env.HOPLARK_SCORES_SERVER;
    const child = spawn(desktop(), args, { cwd: dir, env, stdio: ["ignore", "pipe", "pipe"] });
    let out = "", err = "";
    child.stdout.on("data", (d) => (out += d));
    child.stderr.on("data", (d) => (err += d));
    const timer = setTimeout(() => child.kill("SIGKILL"), 120000);
    child.on("close", (status) => { clearTimeout(timer); resolve({ status, out, err }); });
  });
}

// Runs `jobs` (functions returning promises) a few at a time; their results in order.
async function pool(jobs, width = Math.max(2, Math.min(6, os.cpus().length >> 1))) {
  const results = new Array(jobs.length);
  let next = 0;
  await Promise.all(Array.from({ length: width }, async () => {
    while (next < jobs.length) {
      const i = next++;
      results[i] = await jobs[i]();
    }
  }));
  return results;
}

// The n-th case's options: every autoplayer, portrait, landscape and square screens, densities,
// both languages, steps from 1/144 s to 1/20 s, a bound player, and some later launches.
const sizes = ["540x960", "1080x1920", "720x1280", "412x915", "1280x720", "800x800", "1536x2048", "360x800"];
const dpis = ["96", "160", "326", "440", "72"];
const steps = ["0.016666668", "0.033333335", "0.0069444445", "0.02", "0.05", "0.008333334"];
const kinds = ["perfect", "good", "random"];
function caseArgs(n) {
  const args = ["--seed", String(1 + ((n * 7919) % 100000)), "--autoplay", kinds[n % 3],
    "--round-length", String(3 + (n % 17)), "--rounds", String(1 + (n % 3)),
    "--size", sizes[n % sizes.length], "--dpi", dpis[n % dpis.length], "--dt", steps[n % steps.length]];
  if (n % 4 === 3) args.push("--lang", "ru");
  if (n % 6 === 5) args.push("--player", `p${n}`);
  return args;
}

const failures = (rows, what, limit = 5) => {
  const bad = rows.filter((r) => r.problem);
  if (bad.length) throw new Error(`${bad.length} of ${rows.length} ${what} disagree; first: ${bad.slice(0, limit).map((r) => `[${r.args.join(" ")}] ${r.problem}`).join("; ")}`);
};

// What the page's playback of replay bytes says is wrong with it, or "".
function pagePlayback(c) {
  if (!c || !c.readable) return `unreadable in the page: ${c && c.reason}`;
  if (c.score !== c.claimedScore) return `the page reaches ${c.score}, the replay claims ${c.claimedScore}`;
  if (!c.recordedState || c.state !== c.recordedState) return `the page's state ${c.state}, recorded ${c.recordedState}`;
  if (c.reason) return c.reason;
  return "";
}

// A readable replay edited: its claim raised by one, its recorded state changed, or its first tap
// after the round's start moved a frame later. Each must show in a playback.
const tamper = {
  claim: (text) => text.replace(/^score (\d+)$/m, (_, n) => `score ${Number(n) + 1}`),
  state: (text) => text.replace(/^state ([0-9a-f]+)$/m, (_, h) => `state ${h.slice(0, -1)}${h.endsWith("0") ? "1" : "0"}`),
  tap: (text) => {
    const lines = text.split("\n");
    const downs = lines.map((l, i) => [l, i]).filter(([l]) => /^\d+ down /.test(l));
    const [line, i] = downs[Math.min(1, downs.length - 1)];
    const frame = Number(line.split(" ")[0]);
    lines[i] = line.replace(/^\d+/, String(frame + 1));
    // Its release goes along, so that the press stays one frame long.
    const up = lines.findIndex((l, j) => j > i && new RegExp(`^${frame + 1} up `).test(l));
    if (up >= 0) lines[up] = lines[up].replace(/^\d+/, String(frame + 2));
    return lines.join("\n");
  },
};

// The colours (r, g, b) of canvas rows `rows` (pixels from the top) of the next frame drawn.
const canvasRows = (page, rows) => page.evaluate((want) => new Promise((resolve) => {
  const after = Module.afterFrame;
  Module.afterFrame = () => {
    after();
    Module.afterFrame = after;
    const c = Module.canvas, copy = document.createElement("canvas");
    copy.width = c.width; copy.height = c.height;
    const g = copy.getContext("2d");
    g.drawImage(c, 0, 0);
    resolve({ width: c.width, height: c.height, rows: want.map((y) => {
      const d = g.getImageData(0, Math.floor(y * c.height), c.width, 1).data;
      return Array.from({ length: c.width }, (_, x) => [d[4 * x], d[4 * x + 1], d[4 * x + 2]]);
    }) });
  };
}), rows);

async function fresh(browser) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 540, height: 960, deviceScaleFactor: 1 });
  page.closeAll = () => context.close().catch(() => {});
  return page;
}

export function replayChecks({ open, waitFor, press, reachMenu }) {
  const work = () => fs.mkdtempSync(path.join(os.tmpdir(), "hoplark-replays-"));
  const scoreOf = (line) => Number((/score (\d+)/.exec(line) || [])[1]);

  return [
    [`${kRounds} desktop rounds play back in the page to the same score and states`, async (page, base, state, browser) => {
      const dir = work();
      const p = await fresh(browser);
      try {
        // Every fifth case is the second launch on its store: its replay starts from the progress
        // and counters the first launch left.
        const rows = await pool(Array.from({ length: kRounds }, (_, n) => async () => {
          const args = caseArgs(n);
          const prefs = ["--prefs", path.join(dir, `p${n}.sqlite`)];
          const file = path.join(dir, `d${n}.hopr`);
          if (n % 5 === 4) {
            const first = await run(["--headless", "--quiet", ...prefs, ...args], dir);
            if (first.status !== 0) return { args, problem: `first launch exit ${first.status}: ${first.err.slice(-300)}` };
          }
          // A run with a dump is drawn in full (decoration too); one without leaves what shows out.
          const full = n % 2 === 1 ? ["--dump", path.join(dir, `d${n}.json`)] : [];
          const r = await run(["--headless", "--quiet", ...prefs, ...args, ...full, "--record", file], dir);
          if (r.status !== 0) return { args, problem: `desktop exit ${r.status}: ${r.err.slice(-300)}` };
          return { args, file, scores: r.out.split("\n").filter((l) => l.startsWith("round")).map(scoreOf) };
        }));
        failures(rows, "desktop runs");
        await open(p, base);
        const replays = rows.map((r) => [...fs.readFileSync(r.file)]);
        // All at once, between two frames: the live game comes back once, at the next frame.
        const checked = await p.evaluate((all) => all.map((b) => hoplark.checkReplay(new Uint8Array(b))), replays);
        rows.forEach((r, i) => {
          r.problem = pagePlayback(checked[i]);
          // The best round is the one the replay claims.
          if (!r.problem && checked[i].claimedScore !== Math.max(...r.scores))
            r.problem = `claims ${checked[i].claimedScore}, the desktop's best round scored ${Math.max(...r.scores)}`;
        });
        failures(rows, "desktop rounds");
        // The check can fail: the same replays edited play differently in the page.
        const text = await p.evaluate((b) => hoplark.replayText(new Uint8Array(b)), replays[0]);
        for (const [how, edit] of Object.entries(tamper)) {
          const c = await p.evaluate((t) => hoplark.checkReplay(t), edit(text));
          if (!pagePlayback(c)) throw new Error(`a replay with its ${how} edited still passes in the page: ${JSON.stringify(c)}`);
        }
        const scores = checked.map((c) => c.score);
        if (new Set(scores).size < 10) throw new Error(`too few different scores to tell anything: ${[...new Set(scores)]}`);
        await waitFor(p, "the live game back on the menu", () => { const d = hoplark.dump(); return d && d.screens.scr_main; }, 20000);
        state.replayCrossChecked = (state.replayCrossChecked || 0) + rows.length;
      } finally {
        await p.closeAll();
        fs.rmSync(dir, { recursive: true, force: true });
      }
    }],

    [`${kRounds} rounds played in the page, on uneven steps, play back on the desktop`, async (page, base, state, browser) => {
      const dir = work();
      const p = await fresh(browser);
      try {
        await open(p, base);
        const cases = Array.from({ length: kRounds }, (_, n) => ({ args: caseArgs(n + 1000), uneven: n % 4 === 0 ? 0 : 1 + n }));
        const made = await p.evaluate((cases) => cases.map((c) => [...hoplark.recordRun(c.args, c.uneven)]), cases);
        // The page's own playback first: the same build must agree with itself.
        const own = await p.evaluate((all) => all.map((b) => hoplark.checkReplay(new Uint8Array(b))), made);
        const rows = await pool(cases.map((c, n) => async () => {
          const row = { args: [...c.args, `(uneven ${c.uneven})`] };
          if ((row.problem = pagePlayback(own[n]))) return row;
          const file = path.join(dir, `b${n}.hopr`);
          fs.writeFileSync(file, Buffer.from(made[n]));
          const r = await run(["--headless", "--quiet", "--replay", file], dir);
          if (r.status !== 0) row.problem = `desktop --replay exit ${r.status}: ${r.err.trim().slice(-300)}`;
          else if (Number(r.out.trim()) !== own[n].claimedScore) row.problem = `desktop reaches ${r.out.trim()}, claimed ${own[n].claimedScore}`;
          return row;
        }));
        failures(rows, "page rounds");
        // Uneven steps are in the replays as the page made them: a step of its own in most frames.
        const uneven = await p.evaluate((b) => hoplark.replayText(new Uint8Array(b)), made[1]);
        const stepLines = uneven.split("\n").filter((l) => /^\d+ dt /.test(l)).length;
        if (stepLines < 100) throw new Error(`${stepLines} step changes in a round of uneven steps`);
        // And on the desktop, a page round edited fails (exit 3: another score or other states).
        const text = await p.evaluate((b) => hoplark.replayText(new Uint8Array(b)), made[0]);
        for (const [how, edit] of Object.entries(tamper)) {
          const file = path.join(dir, `edited-${how}.txt`);
          fs.writeFileSync(file, edit(text));
          const r = await run(["--headless", "--quiet", "--replay", file], dir);
          if (r.status !== 3) throw new Error(`a page round with its ${how} edited gives exit ${r.status} on the desktop, not 3`);
        }
        state.replayCrossChecked = (state.replayCrossChecked || 0) + rows.length;
      } finally {
        await p.closeAll();
        fs.rmSync(dir, { recursive: true, force: true });
      }
    }],

    ["a round played live in the page (keys, animation frames) plays back on the desktop", async (page, base, state, browser) => {
      const dir = work();
      const p = await fresh(browser);
      try {
        await open(p, base);
        await reachMenu(p);
        // Space starts the round on the menu and hops in it, at the page's own uneven frames,
        // until a miss.
        const end = Date.now() + 60000;
        await p.keyboard.press("Space");
        await waitFor(p, "a round", () => hoplark.dump().globals.gameState === 1, 10000);
        while (Date.now() < end && (await p.evaluate(() => hoplark.roundsEnded())) < 1) {
          await p.keyboard.press("Space");
          await new Promise((r) => setTimeout(r, 300 + Math.random() * 500));
        }
        const line = await p.evaluate(() => hoplark.lastRound());
        if (!line) throw new Error("no round ended within a minute");
        const bytes = await p.evaluate(() => [...hoplark.exportReplay(false)]);
        const file = path.join(dir, "live.hopr");
        fs.writeFileSync(file, Buffer.from(bytes));
        const r = await run(["--headless", "--quiet", "--replay", file], dir);
        if (r.status !== 0) throw new Error(`desktop --replay exit ${r.status}: ${r.err.trim()}`);
        if (Number(r.out.trim()) !== scoreOf(line)) throw new Error(`desktop reaches ${r.out.trim()}, the page's round: "${line}"`);
        // And the page itself agrees.
        const again = await p.evaluate((b) => hoplark.checkReplay(new Uint8Array(b)), bytes);
        const problem = pagePlayback(again);
        if (problem) throw new Error(`the page's own playback: ${problem}`);
      } finally {
        await p.closeAll();
        fs.rmSync(dir, { recursive: true, force: true });
      }
    }],

    ["a phone's replay watched on a wide page keeps its shape, with flat bars beside it", async (page, base, state, browser) => {
      const p = await fresh(browser);
      try {
        await open(p, base);
        await reachMenu(p);
        // A round played on a 540 x 960 surface (all of it the screen), watched on a 1000 x 500 page.
        const bytes = await p.evaluate(() => [...hoplark.recordRun(["--seed", "4", "--autoplay", "perfect",
          "--round-length", "30", "--frames", "600", "--size", "540x960"], 0)]);
        await p.setViewport({ width: 1000, height: 500, deviceScaleFactor: 1 });
        await waitFor(p, "the live game on the wide page", () => hoplark.dump()?.screens.scr_main, 10000);
        if (!(await p.evaluate((b) => hoplark.watchReplay(new Uint8Array(b)), bytes))) throw new Error("the replay was not taken");
        await waitFor(p, "the replay in the view", () => hoplark.watching() && hoplark.dump().globals.gameState === 1, 20000);
        const frame = await canvasRows(p, [0.1, 0.3, 0.5, 0.7, 0.9]);
        // The view at 9:16 in the middle: 500 x 9/16 = 281 pixels of 1000; outside it each row of
        // each bar is one colour (the stripes and blocks of the scene are not), dimmed.
        const view = Math.round(frame.height * 540 / 960), left = Math.floor((frame.width - view) / 2);
        const shade = (c) => c[0] + c[1] + c[2];
        frame.rows.forEach((row, i) => {
          for (const [from, to] of [[0, left - 1], [left + view + 1, frame.width]]) {
            const first = row[from];
            const off = row.slice(from, to).findIndex((c) => c.some((v, k) => Math.abs(v - first[k]) > 2));
            if (off >= 0) throw new Error(`row ${i}: the bar at x ${from + off} is not one colour (${first} then ${row[from + off]})`);
          }
        });
        const viewShade = frame.rows.reduce((s, row) => s + row.slice(left + 2, left + view - 2).reduce((t, c) => t + shade(c), 0) / (view - 4), 0);
        const barShade = frame.rows.reduce((s, row) => s + (shade(row[0]) + shade(row[frame.width - 1])) / 2, 0);
        if (!(barShade < viewShade * 0.8)) throw new Error(`the bars are not dimmed (bars ${barShade.toFixed(0)}, view ${viewShade.toFixed(0)})`);
        await p.keyboard.press("Escape");
        await waitFor(p, "the game back on the menu", () => !hoplark.watching() && hoplark.dump()?.screens.scr_main, 10000);
      } finally {
        await p.closeAll();
      }
    }],

    ["the leaderboard's own best is watched in the view, left by Escape or back, and nothing is saved", async (page, base, state, browser) => {
      const p = await fresh(browser);
      try {
        // Two autoplayed rounds give the local board a best, with its replay.
        await open(p, base, "?autoplay=good&round-length=4&seed=6&dt=0.05");
        await waitFor(p, "two rounds", () => hoplark.roundsEnded() >= 2, 120000);
        const best = (await p.evaluate(() => hoplark.dump())).prefs.BestScore;
        if (!(best > 0)) throw new Error(`no best score to watch (${best})`);
        await waitFor(p, "the store copied", () => !hoplark.storageBusy(), 10000);
        await open(p, base);
        await reachMenu(p);
        const before = (await p.evaluate(() => hoplark.dump())).prefs;
        const play = await p.evaluate(() => hoplark.uiCentre("Canvas/scr_main/btn_play"));
        await press(p, "Canvas/scr_main/btn_leaderboard");
        await waitFor(p, "the own row's watch mark", () => hoplark.dump().ui["Canvas/scr_leaderboard/Row0/watch"]?.active, 10000);
        await press(p, "Canvas/scr_leaderboard/Row0");
        await waitFor(p, "the replay in the view", () => hoplark.watching(), 5000);
        const mark = (await p.evaluate(() => hoplark.dump())).ui["Canvas/ReplayMark"];
        if (!mark || !mark.active || mark.text !== "REPLAY") throw new Error(`no "REPLAY" mark: ${JSON.stringify(mark)}`);
        // It plays: the replay's round starts (its own store, not the player's).
        await waitFor(p, "the replayed round", () => hoplark.dump().globals.gameState === 1, 20000);
        // A tap while watching goes nowhere: not into the replay, nor onto the menu that follows.
        await p.mouse.click(play[0], play[1]);
        await p.keyboard.press("Escape");
        await waitFor(p, "the game back on the menu", () => !hoplark.watching() && hoplark.dump()?.screens.scr_main, 10000);
        await new Promise((r) => setTimeout(r, 500));
        if ((await p.evaluate(() => hoplark.dump())).globals.gameState !== 0) throw new Error("a tap made while watching started a round");
        // Back: the browser's back button (a phone's back gesture) leaves it too.
        const own = await p.evaluate(() => [...hoplark.exportReplay(true)]);
        const watched = await p.evaluate((b) => hoplark.watchReplay(new Uint8Array(b)), own);
        if (!watched) throw new Error("the page's own run could not be watched");
        await waitFor(p, "watching again", () => hoplark.watching(), 5000);
        await p.goBack();
        await waitFor(p, "the game after back", () => !hoplark.watching() && hoplark.dump()?.screens.scr_main, 10000);
        if (await p.evaluate(() => hoplark.watchReplay(new TextEncoder().encode("no replay")))) throw new Error("took bytes that are no replay");
        // Nothing of the player's changed: not now, and not in the browser's storage after a reload.
        const after = (await p.evaluate(() => hoplark.dump())).prefs;
        if (JSON.stringify(after) !== JSON.stringify(before)) throw new Error(`the store changed: ${JSON.stringify(before)} -> ${JSON.stringify(after)}`);
        await waitFor(p, "the store copied", () => !hoplark.storageBusy(), 10000);
        await open(p, base);
        const reloaded = (await p.evaluate(() => hoplark.dump())).prefs;
        if (reloaded.BestScore !== before.BestScore || reloaded.ScoreTotal !== before.ScoreTotal || reloaded.Hash !== before.Hash ||
            reloaded.SystemCounter !== before.SystemCounter + 1)
          throw new Error(`after a reload: ${JSON.stringify(reloaded)}, before watching ${JSON.stringify(before)}`);
      } finally {
        await p.closeAll();
      }
    }],
  ];
}
