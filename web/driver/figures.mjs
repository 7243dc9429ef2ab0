// The page's figures, each as a ratio measured in one run in Debian's headless Chromium:
//   download   the page's files, gzip -9, against 3 MB
//   start      navigation to the first drawing call on the game's canvas, against a page
//              with one canvas that draws as soon as it loads, served the same way
//   idle       main-thread task time over 5 s on the title (its animations running), against a
//              page that only runs requestAnimationFrame: both pages open side by side, so that
//              both see the same load on the machine, over kIdleWindows windows of 5 s; the
//              median window's figures are printed, with the range of the ratios. As loaded the
//              title's sound waits for a first tap (the browsers' autoplay rules); idle_sound is
//              the same with the sound playing, as after that tap.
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

const kIdleWindows = 3;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Main-thread task seconds of each of `urls` over the same windows of 5 s, once all have had
// `settleMs` to load: one array per window, in the order of `urls`.
async function taskSeconds(browser, urls, settleMs) {
  const pages = [];
  for (const url of urls) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 390, height: 844 });
    await page.goto(url);
    const cdp = await page.createCDPSession();
    await cdp.send("Performance.enable");
    const read = async () => (await cdp.send("Performance.getMetrics")).metrics
        .find((m) => m.name === "TaskDuration").value;
    pages.push({ context, read });
  }
  await sleep(settleMs);
  const windows = [];
  for (let i = 0; i < kIdleWindows; ++i) {
    const before = await Promise.all(pages.map((p) => p.read()));
    await sleep(5000);
    const after = await Promise.all(pages.map((p) => p.read()));
    windows.push(after.map((a, j) => a - before[j]));
  }
  for (const p of pages) await p.context.close();
  return windows;
}

// The title against the rAF-only page, as one line.
async function idleFigure(browser, base, name) {
  const windows = await taskSeconds(browser, [base + "/?arg=--ads%3Doff", base + "/raf-only.html"],
      12000);
  const ratios = windows.map(([idle, raf]) => idle / raf).sort((a, b) => a - b);
  const median = ratios[Math.floor(ratios.length / 2)];
  const [idle, raf] = windows.find(([i, r]) => i / r === median);
  console.log(`${name.padEnd(13)} ${idle.toFixed(3)} s / ${raf.toFixed(3)} s rAF-only page (5 s; ` +
      `${ratios[0].toFixed(1)}-${ratios[ratios.length - 1].toFixed(1)} over ${ratios.length}) = ` +
      `${median.toFixed(1)}`);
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
    await idleFigure(browser, base, "web_idle");
  } finally {
    await browser.close();
  }
  const heard = await launchChromium(option("chromium"), ["--autoplay-policy=no-user-gesture-required"]);
  try {
    await idleFigure(heard, base, "web_idle_sound");
  } finally {
    await heard.close();
    server.close();
  }
}

main().catch((e) => { console.error("figures: " + (e && e.stack || e)); process.exit(1); });
