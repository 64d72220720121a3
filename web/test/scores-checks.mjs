// The browser build on a real local score service (scripts/scores-server: its own PostgreSQL
// cluster, the server and a verifier, stopped again whatever happens): sign-in, reports with the
// page's replays verified by the service, a round while the service is down delivered once it is
// back, the shared board on the leaderboard screen, the token kept out of sight, and a service
// that never answers holding up no frame.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const script = path.join(root, "scripts/scores-server");
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Services still running, stopped at exit or on a signal if a check never reaches its own stop.
const running = new Set();
const stopAll = () => { for (const s of [...running]) s.stop(); };
const onSignal = (signal) => { stopAll(); process.exit(128 + os.constants.signals[signal]); };

class LocalService {
  constructor(allowOrigin) {
    this.state = fs.mkdtempSync(path.join(os.tmpdir(), "hoplark-web-scores-"));
    this.allowOrigin = allowOrigin;
    this.port = 0;  // any free one the first time, the same one again after a stop
  }
  start() {
    if (running.size === 0) {
      process.on("exit", stopAll);
      for (const s of ["SIGINT", "SIGTERM", "SIGHUP"]) process.on(s, onSignal);
    }
    running.add(this);
    const r = spawnSync(script, ["--state", this.state, "--port", String(this.port), "--", "--allow-origin", this.allowOrigin],
      { encoding: "utf8", timeout: 120000 });
    if (r.status !== 0) throw new Error(`scripts/scores-server did not start: ${(r.stderr || r.error || "").toString().trim().split("\n").slice(-3).join(" / ")}`);
    this.url = r.stdout.trim().split("\n").pop();
    this.port = Number(new URL(this.url).port);
  }
  stop() {
    if (!running.has(this)) return;
    spawnSync(script, ["--state", this.state, "--stop"], { encoding: "utf8", timeout: 60000 });
    running.delete(this);
    if (running.size === 0) {
      process.removeListener("exit", stopAll);
      for (const s of ["SIGINT", "SIGTERM", "SIGHUP"]) process.removeListener(s, onSignal);
    }
  }
  remove() {
    this.stop();
    fs.rmSync(this.state, { recursive: true, force: true });
  }
  async get(route) {
    const response = await fetch(this.url + route);
    if (!response.ok) throw new Error(`GET ${route}: ${response.status}`);
    return route === "/metrics" ? response.text() : response.json();
  }
  // Runs the service holds, decided or not (a resent report is one run).
  async runs() {
    const text = await this.get("/metrics");
    const value = (re) => Number((text.match(re) || [0, 0])[1]);
    return { queued: value(/^hoplark_verify_queue_depth (\d+)/m), verified: value(/^hoplark_runs_decided\{status="verified"\} (\d+)/m),
             rejected: value(/^hoplark_runs_decided\{status="rejected"\} (\d+)/m) };
  }
}

// The page's own view of its score client (never the token).
const clientState = (page) => page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._hoplark_scores_state())));

export function scoresChecks({ waitFor, isolatedPage, reachMenu, press }) {
  // A page of its own context, with every console line and the token the service hands it.
  async function servicePage(browser) {
    const page = await isolatedPage(browser);
    page.said = [];
    page.on("console", (m) => page.said.push(m.text()));
    page.on("pageerror", (e) => page.said.push(String(e)));
    page.tokens = [];
    page.bearers = [];
    page.downloads = [];
    page.on("request", (r) => {
      const a = r.headers().authorization;
      if (a) page.bearers.push(a);
      if (/\/v1\/runs\/\d+\/replay$/.test(r.url())) page.downloads.push(r.url());
    });
    page.on("response", async (r) => {
      if (r.request().method() !== "POST" || !r.url().endsWith("/v1/players")) return;
      try { page.tokens.push((await r.json()).token); } catch (e) { /* a refused sign-in has none */ }
    });
    return page;
  }
  async function load(page, base, query) {
    await page.goto(`${base}/?${query}`, { waitUntil: "load", timeout: 60000 });
    await waitFor(page, "the first frame", () => window.hoplark && hoplark.firstFrameAt() !== null, 60000);
  }
  // The store's copies to browser storage have caught up (before a reload).
  async function settled(page) {
    await sleep(300);
    await waitFor(page, "the store's copy to browser storage", () => !hoplark.storageBusy(), 20000);
  }
  // One autoplayed round of `landings` perfect landings; its score, once the service took it.
  async function playRound(page, base, landings, seed) {
    await load(page, base, `autoplay=perfect&round-length=${landings}&seed=${seed}`);
    await waitFor(page, "a round's end", () => hoplark.roundsEnded() >= 1, 60000);
    const score = (await page.evaluate(() => hoplark.dump())).globals.scoreBest;
    return score;
  }
  async function delivered(page, score, timeoutMs) {
    await waitFor(page, `the report of ${score} taken by the service`, (score) => {
      const s = JSON.parse(Module.UTF8ToString(Module._hoplark_scores_state()));
      return s.outbox.some((r) => r.score === score && r.run !== "") && s.outbox;
    }, timeoutMs, score);
  }
  async function openBoard(page) {
    await load(page, page.base, "");
    await reachMenu(page);
    await press(page, "Canvas/scr_main/btn_leaderboard", "mouse");
    return waitFor(page, "the leaderboard's answer", () => {
      const d = hoplark.dump();
      const on = (p) => !!(d.ui[p] && d.ui[p].active);
      const status = d.labels["Canvas/scr_leaderboard/Status"];
      if (!on("Canvas/scr_leaderboard") || status === undefined || status === "Loading...") return null;
      const rows = [];
      for (let i = 0; i < 10; ++i) {
        if (!on(`Canvas/scr_leaderboard/Row${i}`)) continue;
        rows.push({ name: d.labels[`Canvas/scr_leaderboard/Row${i}/Name`], score: d.labels[`Canvas/scr_leaderboard/Row${i}/Score`],
                    date: d.labels[`Canvas/scr_leaderboard/Row${i}/Date`], watch: !!on(`Canvas/scr_leaderboard/Row${i}/watch`) });
      }
      return { status, rows };
    }, 30000);
  }
  const noTokenShown = async (page) => {
    if (page.tokens.length !== 1 || !/^[0-9a-f]{64}$/.test(page.tokens[0])) throw new Error(`expected one sign-in, saw ${page.tokens.length}`);
    const token = page.tokens[0];
    if (!page.bearers.length || page.bearers.some((b) => b !== "Bearer " + token)) throw new Error("the reports did not carry the page's own token");
    // The game's log goes to the console (so the check below means something), the token never.
    if (!page.said.some((t) => t.includes("Score service: signed in as player"))) throw new Error("the game's log is not in the console");
    if (page.said.some((t) => t.includes(token))) throw new Error("the token appeared in the console");
    const shown = await page.evaluate(() => hoplark.dumpJson() + document.body.innerText + Module.UTF8ToString(Module._hoplark_scores_state()));
    if (shown.includes(token)) throw new Error("the token appears in the dump or on the page");
  };

  return [
    ["shared board: three rounds in the page reach the service, which verifies their replays; the best tops the board", async (_, base, state, browser) => {
      const service = new LocalService(base);
      const page = await servicePage(browser);
      page.base = base;
      try {
        service.start();
        // The first visit names the service and signs in; later visits remember both.
        await load(page, base, `scores-server=${encodeURIComponent(service.url)}`);
        const first = await waitFor(page, "the sign-in", () => {
          const s = JSON.parse(Module.UTF8ToString(Module._hoplark_scores_state()));
          return s.player && s;
        }, 20000);
        if (first.server !== service.url) throw new Error(`the page uses ${first.server}, not ${service.url}`);
        await settled(page);
        const scores = [];
        for (const [landings, seed] of [[2, 3], [3, 4], [4, 5]]) {
          const score = await playRound(page, base, landings, seed);
          await delivered(page, score, 30000);
          await settled(page);
          scores.push(score);
        }
        if (new Set(scores).size !== 3 || scores[2] <= scores[1] || scores[1] <= scores[0]) throw new Error(`rounds scored ${scores}, not three new bests`);
        // Each verified by the service, which played the page's replay itself.
        const runs = (await clientState(page)).outbox.map((r) => r.run);
        const end = Date.now() + 60000;
        let decided = [];
        while (Date.now() < end) {
          decided = await Promise.all(runs.map((run) => service.get(`/v1/runs/${run}`)));
          if (decided.every((r) => r.status !== "pending")) break;
          await sleep(250);
        }
        const bad = decided.filter((r) => r.status !== "verified");
        if (bad.length) throw new Error(`runs not verified: ${JSON.stringify(bad)}`);
        const top = await service.get(`/v1/leaderboards/${decided[0].leaderboard}/top?limit=10`);
        if (top.length !== 1 || top[0].score !== scores[2] || String(top[0].player) !== String(first.player))
          throw new Error(`the top list is ${JSON.stringify(top)}, want the player's ${scores[2]}`);
        const counts = await service.runs();
        if (counts.verified !== 3 || counts.rejected || counts.queued) throw new Error(`the service holds ${JSON.stringify(counts)}, not 3 verified runs`);
        // The leaderboard screen shows the shared board, with watch on the row.
        const board = await openBoard(page);
        if (board.status !== "" || board.rows.length !== 1 || board.rows[0].name !== "1. Player" || board.rows[0].score !== String(scores[2]) || !board.rows[0].watch)
          throw new Error(`the screen shows ${JSON.stringify(board)}`);
        if ((await clientState(page)).outbox.length) throw new Error("decided runs stay in the outbox");
        // Watch: the row's run comes down from the service and plays in the view; back, the game
        // (built anew) is signed in as before.
        await press(page, "Canvas/scr_leaderboard/Row0", "mouse");
        await waitFor(page, "the service's replay in the view", () => hoplark.watching(), 15000);
        if (page.downloads.length !== 1) throw new Error(`replay downloads: ${JSON.stringify(page.downloads)}`);
        await waitFor(page, "the replayed round", () => hoplark.dump().globals.gameState === 1, 20000);
        await page.keyboard.press("Escape");
        await waitFor(page, "the game back on the menu", () => !hoplark.watching() && hoplark.dump()?.screens.scr_main, 10000);
        const after = await clientState(page);
        if (!after || after.player !== first.player || after.server !== service.url)
          throw new Error(`after watching the client is ${JSON.stringify(after)}`);
        await noTokenShown(page);
        // A name the page's address gives is kept and reaches the service under the same player.
        await load(page, base, `player-name=${encodeURIComponent("Web Ann")}`);
        await waitFor(page, "the sign-in", () => JSON.parse(Module.UTF8ToString(Module._hoplark_scores_state())).player, 20000);
        const renamedBy = Date.now() + 20000;
        let renamed = [];
        while (Date.now() < renamedBy) {
          renamed = await service.get(`/v1/leaderboards/${decided[0].leaderboard}/top?limit=10`);
          if (renamed.length === 1 && renamed[0].name === "Web Ann") break;
          await sleep(250);
        }
        if (renamed.length !== 1 || renamed[0].name !== "Web Ann" || String(renamed[0].player) !== String(first.player))
          throw new Error(`after the new name the top list is ${JSON.stringify(renamed)}`);
        await settled(page);
        state.sharedBoard = { service, page, player: first.player, best: scores[2], leaderboard: decided[0].leaderboard };
      } catch (e) {
        service.remove();
        await page.closeAll();
        throw e;
      }
    }],
    ["shared board: a round while the service is down waits, the screen falls back with the offline note, and it is delivered once", async (_, base, state) => {
      if (!state.sharedBoard) throw new Error("needs the shared board of the check before");
      const { service, page, best, leaderboard } = state.sharedBoard;
      try {
        service.stop();
        const score = await playRound(page, base, 5, 6);
        if (score <= best) throw new Error(`the round scored ${score}, not a new best`);
        await waitFor(page, "a failed delivery", (score) => {
          const s = JSON.parse(Module.UTF8ToString(Module._hoplark_scores_state()));
          return s.offline && s.outbox.some((r) => r.score === score && r.run === "" && r.attempts >= 1);
        }, 30000, score);
        const reports = (await page.evaluate(() => hoplark.dump())).services.leaderboard.reports;
        if (!reports.some((r) => r.score === score && r.ok === true)) throw new Error(`the local board did not take ${score} at once: ${JSON.stringify(reports)}`);
        await settled(page);
        // A reload while the service is still away: the screen shows this browser's board.
        const offline = await openBoard(page);
        if (!/^Offline/.test(offline.status) || offline.rows.length !== 1 || offline.rows[0].score !== String(score))
          throw new Error(`offline the screen shows ${JSON.stringify(offline)}`);
        service.start();
        await delivered(page, score, 90000);
        const end = Date.now() + 60000;
        let counts;
        while (Date.now() < end && ((counts = await service.runs()).verified < 4)) await sleep(250);
        if (counts.verified !== 4 || counts.rejected || counts.queued) throw new Error(`the service holds ${JSON.stringify(counts)}, not 4 verified runs`);
        const top = await service.get(`/v1/leaderboards/${leaderboard}/top?limit=10`);
        if (top.length !== 1 || top[0].score !== score) throw new Error(`the top list is ${JSON.stringify(top)}`);
        await sleep(3000);  // no resend once taken
        const again = await service.runs();
        if (again.verified + again.queued + again.rejected !== 4) throw new Error(`a report went twice: ${JSON.stringify(again)}`);
        await noTokenShown(page);
      } finally {
        service.remove();
        await page.closeAll();
        delete state.sharedBoard;
      }
    }],
    ["shared board: a service that never answers holds up no frame and no round", async (_, base, state, browser) => {
      const silent = net.createServer(() => {});  // takes connections, never says a word
      const sockets = new Set();
      silent.on("connection", (s) => { sockets.add(s); s.on("close", () => sockets.delete(s)); });
      await new Promise((r) => silent.listen(0, "127.0.0.1", r));
      const page = await servicePage(browser);
      try {
        await load(page, base, `scores-server=${encodeURIComponent(`http://127.0.0.1:${silent.address().port}`)}&autoplay=perfect&round-length=3&seed=2`);
        const t0 = await page.evaluate(() => ({ frame: hoplark.dump().frame, at: performance.now() }));
        await waitFor(page, "two rounds played", () => hoplark.roundsEnded() >= 2, 60000);
        const t1 = await page.evaluate(() => ({ frame: hoplark.dump().frame, at: performance.now() }));
        const fps = (t1.frame - t0.frame) / ((t1.at - t0.at) / 1000);
        if (fps < 20) throw new Error(`only ${fps.toFixed(1)} frames a second while the service is silent`);
        const s = await clientState(page);
        if (s.player) throw new Error("signed in to a service that never answered");
        if (!sockets.size) throw new Error("the page never asked the silent service");
      } finally {
        await page.closeAll();
        for (const s of sockets) s.destroy();
        silent.close();
      }
    }],
  ];
}
