// The page's figures, each as a ratio measured in one run in Debian's headless Chromium:
//   download   the page's files, gzip -9, against 3 MB
//   start      navigation to the first drawing call on the game's canvas, against a page
//              with one canvas that draws as soon as it loads, served the same way
//   idle       main-thread task time over 5 s on the title (its animations running), against a
//              page that only runs requestAnimationFrame
//   node figures.mjs --site DIR [--chromium PATH]
import { readFileSync, readdirSync } from "node:fs";
import path from "node:path";
import { gzipSync } from "node:zlib";
import { serve, launchChromium } from "./page.mjs";

const kReferencePages = {
  "/one-canvas.html": `<!doctype html><canvas id="c" width="640" height="1136"></canvas>
<script>const g = document.getElementById("c").getContext("webgl"); g.clearColor(1, 0, 0, 1);
g.clear(g.COLOR_BUFFER_BIT);</script>`,
  "/raf-only.html": `<!doctype html><canvas></canvas>
<script>function f() { requestAnimationFrame(f); } requestAnimationFrame(f);</script>`,
};

// Notes the time of the first drawing call on any WebGL or 2D context of the page.
function watchFirstDraw() {
  window.bkFirstDraw = 0;
  const original = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (...args) {
    const context = original.apply(this, args);
    if (context && !context.bkWatched) {
      context.bkWatched = true;
      for (const name of ["drawArrays", "drawElements", "clear", "fillRect", "drawImage", "putImageData"]) {
        const call = context[name];
        if (typeof call !== "function") continue;
        context[name] = function (...a) {
          if (!window.bkFirstDraw) window.bkFirstDraw = performance.now();
          return call.apply(this, a);
        };
      }
    }
    return context;
  };
}

async function firstDraw(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument(watchFirstDraw);
  await page.goto(url);
  await page.waitForFunction(() => window.bkFirstDraw > 0, { timeout: 60000, polling: 10 });
  const ms = await page.evaluate(() => window.bkFirstDraw);
  await context.close();
  return ms;
}

async function taskSeconds(browser, url, settleMs) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 390, height: 844 });
  await page.goto(url);
  await new Promise((r) => setTimeout(r, settleMs));
  const cdp = await page.createCDPSession();
  await cdp.send("Performance.enable");
  const read = async () => (await cdp.send("Performance.getMetrics")).metrics
      .find((m) => m.name === "TaskDuration").value;
  const before = await read();
  await new Promise((r) => setTimeout(r, 5000));
  const seconds = (await read()) - before;
  await context.close();
  return seconds;
}

async function main() {
  const argv = process.argv.slice(2);
  const option = (name, fallback) => {
    const i = argv.indexOf("--" + name);
    return i >= 0 ? argv[i + 1] : fallback;
  };
  const site = path.resolve(option("site"));
  let gz = 0;
  for (const f of readdirSync(site)) gz += gzipSync(readFileSync(path.join(site, f)), { level: 9 }).length;
  console.log(`web_download  ${(gz / 1e6).toFixed(2)} MB gzip / 3 MB = ${(gz / 3e6).toFixed(2)}`);

  const server = await serve(site, kReferencePages);
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await launchChromium(option("chromium"));
  try {
    const reference = await firstDraw(browser, base + "/one-canvas.html");
    const game = await firstDraw(browser, base + "/");
    console.log(`web_start     ${game.toFixed(0)} ms / ${reference.toFixed(0)} ms one-canvas page = ${(game / reference).toFixed(1)}`);
    const raf = await taskSeconds(browser, base + "/raf-only.html", 1000);
    const idle = await taskSeconds(browser, base + "/?arg=--ads%3Doff", 12000);
    console.log(`web_idle      ${idle.toFixed(3)} s / ${raf.toFixed(3)} s rAF-only page (5 s) = ${(idle / raf).toFixed(1)}`);
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((e) => { console.error("figures: " + (e && e.stack || e)); process.exit(1); });
