// Checks of the page's edges: the game's pointer input comes from the page's pointer events alone,
// and with a phone's safe-area insets the scene fills the strips outside them.
// Each check is [name, async (page, base) => ...], run by web-test.mjs with its page helpers.

// The colours at `points` ([x, y] in CSS pixels) of the next frame the game draws.
async function framePixels(page, points) {
  return page.evaluate((pts) => new Promise((resolve) => {
    const after = Module.afterFrame;
    Module.afterFrame = () => {
      after();
      Module.afterFrame = after;
      const c = Module.canvas, box = c.getBoundingClientRect();
      const copy = document.createElement("canvas");
      copy.width = c.width; copy.height = c.height;
      const g = copy.getContext("2d");
      g.drawImage(c, 0, 0);
      resolve(pts.map(([x, y]) => {
        const px = Math.floor((x - box.left) * c.width / box.width), py = Math.floor((y - box.top) * c.height / box.height);
        return Array.from(g.getImageData(px, py, 1, 1).data.slice(0, 3));
      }));
    };
  }), points);
}

const setInsets = (page, insets) => page.evaluate((i) => {
  for (const [k, v] of Object.entries(i)) document.documentElement.style.setProperty("--inset-" + k, v + "px");
}, insets);
const clearInsets = (page) => page.evaluate(() => {
  for (const k of ["top", "right", "bottom", "left"]) document.documentElement.style.removeProperty("--inset-" + k);
});

export function screenEdgeChecks({ open, reachMenu, startRound, waitFor }) {
  const aPlatformToJumpOn = (page) => waitFor(page, "a platform to jump on", () => {
    const d = hoplark.dump();
    return d.globals.gameState === 1 && d.platforms.next && d.platforms.next.isMoving && d.globals.clickable && !d.player.jumping;
  }, 10000);
  // Runs `send` in the page and watches every frame for `ms`: how many ran, and whether any hopped.
  const watchAfter = (page, ms, send) => page.evaluate((wait, body) => new Promise((resolve) => {
    const seen = { frames: 0, jumping: false };
    const after = Module.afterFrame;
    Module.afterFrame = () => {
      after();
      seen.frames++;
      if (hoplark.dump().player.jumping) seen.jumping = true;
    };
    (0, eval)(body)();
    setTimeout(() => { Module.afterFrame = after; resolve(seen); }, wait);
  }), ms, send.toString());

  return [
    ["the scene fills the strips outside the safe area; labels and controls keep out of them", async (page, base) => {
      await open(page, base);
      await reachMenu(page);
      const insets = { top: 64, right: 24, bottom: 48, left: 24 };
      // Each strip's middle, beside a point just inside the safe area: the scene carries on into
      // the strip (background above and beside, floor below), so the two look alike.
      const pairs = [
        ["top", [150, 20], [150, 80]], ["bottom", [270, 960 - 16], [270, 960 - 60]],
        ["left", [8, 600], [40, 600]], ["right", [540 - 8, 600], [540 - 40, 600]],
      ];
      try {
        const before = await framePixels(page, pairs.flatMap(([, a, b]) => [a, b]));
        const frame = await page.evaluate(() => hoplark.dump().frame);
        await setInsets(page, insets);
        // The page tells the game after a frame; the next one is laid out inside the insets.
        await waitFor(page, "a few frames with the insets", (f) => hoplark.dump().frame > f + 3, 5000, frame);
        const box = await page.evaluate(() => { const r = Module.canvas.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; });
        if (box.join() !== "0,0,540,960") throw new Error(`the canvas is at ${box}, not over the whole window`);
        const seen = await framePixels(page, pairs.flatMap(([, a, b]) => [a, b]));
        const far = (p, q) => Math.max(...p.map((v, k) => Math.abs(v - q[k])));
        for (let i = 0; i < pairs.length; ++i) {
          const [side] = pairs[i], strip = seen[2 * i], inside = seen[2 * i + 1];
          if (strip[0] + strip[1] + strip[2] < 40) throw new Error(`the ${side} strip is black (${strip}), not the scene`);
          if (far(strip, inside) > 48) throw new Error(`the ${side} strip shows ${strip}, the scene beside it ${inside}`);
        }
        // Without insets the same points lie on the scene too (so the points themselves are sound).
        if (before.some((c) => c[0] + c[1] + c[2] < 40)) throw new Error(`black at the edges before the insets: ${before}`);
      } finally {
        await clearInsets(page);
      }
    }],
    ["pointer events only: SDL's own mouse and touch handlers take nothing, a pointer event hops", async (page) => {
      await startRound(page, "mouse");
      await aPlatformToJumpOn(page);
      // Mouse and touch events with no pointer events (nothing the browser would make alone, but
      // what SDL's handlers would take): the game must not see them.
      const quiet = await watchAfter(page, 600, () => {
        const c = Module.canvas, r = c.getBoundingClientRect(), x = r.left + r.width / 2, y = r.top + r.height / 2;
        const mouse = (type) => new MouseEvent(type, { bubbles: true, cancelable: true, clientX: x, clientY: y, button: 0, buttons: type === "mousedown" ? 1 : 0 });
        c.dispatchEvent(mouse("mousedown"));
        document.dispatchEvent(mouse("mouseup"));
        const touch = new Touch({ identifier: 7, target: c, clientX: x, clientY: y });
        c.dispatchEvent(new TouchEvent("touchstart", { bubbles: true, cancelable: true, touches: [touch], targetTouches: [touch], changedTouches: [touch] }));
        c.dispatchEvent(new TouchEvent("touchend", { bubbles: true, cancelable: true, touches: [], targetTouches: [], changedTouches: [touch] }));
      });
      if (quiet.frames < 3) throw new Error(`the game ran only ${quiet.frames} frames`);
      if (quiet.jumping) throw new Error("a mouse or touch event without a pointer event made the block hop");
      await aPlatformToJumpOn(page);
      await page.evaluate(() => {
        const c = Module.canvas, r = c.getBoundingClientRect(), x = r.left + r.width / 2, y = r.top + r.height / 2;
        const pointer = (type) => new PointerEvent(type, { bubbles: true, cancelable: true, clientX: x, clientY: y, button: 0,
          buttons: type === "pointerdown" ? 1 : 0, pointerId: 9, pointerType: "touch", isPrimary: true });
        c.dispatchEvent(pointer("pointerdown"));
        c.dispatchEvent(pointer("pointerup"));
      });
      await waitFor(page, "a hop after the pointer event", () => hoplark.dump().player.jumping, 3000)
        .catch(() => { throw new Error("a pointer event did not make the block hop"); });
    }],
  ];
}
