import { cpSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { gameUrl, letterbox, until, waitForEvent } from "./game_state.mjs";
import { serve } from "./page.mjs";
import { blackShare, decodePng } from "./png.mjs";

const kWidth = 800, kHeight = 600;  // puppeteer's page

// The service worker's offline play and updates, on a copy of the build served from here (so
// that a second build can replace it, and offline can mean that nobody answers) by a host that
// lets browsers keep its files for an hour. A first visit lets the worker install with every
// file of the build; a new build then reaches the page by the second reload; with the server
// stopped and the browser offline, a reload still starts the game, draws its title and starts
// a game on a click. Resolves to what went wrong (nothing: passed).
export async function offlineTest(browser, site, out) {
  const root = path.join(out, "offline-site");
  rmSync(root, { recursive: true, force: true });
  cpSync(site, root, { recursive: true });
  const server = await serve(root, {}, { "Cache-Control": "max-age=3600" });
  const url = `http://127.0.0.1:${server.address().port}/`;
  const stop = () => {
    server.closeAllConnections();
    server.close();
  };
  const files = JSON.parse(readFileSync(path.join(root, "sw.js"), "utf8")
      .match(/^const FILES = (\[.*\]);$/m)[1]).map((f) => new URL(f, url).href);
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    const cached = () => page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      const urls = {};
      for (const name of await caches.keys())
        urls[name] = (await (await caches.open(name)).keys()).map((request) => request.url);
      return urls;
    });
    await page.goto(gameUrl(url, ["--ads=off"]));
    const first = Object.values(await cached()).flat();
    const missing = files.filter((f) => !first.includes(f));
    if (missing.length) return [`the service worker cached no ${missing.join(", ")}`];

    // A new build: its page is marked, its worker names a new cache.
    const edit = (file, from, to) => writeFileSync(path.join(root, file),
        readFileSync(path.join(root, file), "utf8").replace(from, to));
    edit("index.html", "<head>", '<head>\n<meta name="bk-build" content="second">');
    edit("sw.js", /^const CACHE = ".*";$/m, 'const CACHE = "bramblekin-second";');
    await page.reload();
    await until(async () => Object.keys(await cached()).join() === "bramblekin-second",
        "the new build's cache in place of the old one");
    await page.reload();
    if (!await page.$('meta[name="bk-build"]')) return ["a reload still shows the old build"];

    stop();
    await page.setOfflineMode(true);
    const reloaded = await page.reload().catch(() => null);
    if (!reloaded || !reloaded.ok()) return ["the reload found no page offline"];
    if (await page.evaluate(() => navigator.onLine)) return ["the page is not offline"];
    await waitForEvent(page, "scene", { name: "SceneTitle" });
    // The title is drawn in a frame after it loaded: wait for its picture to fill the letterbox.
    const box = letterbox(kWidth, kHeight);
    await until(async () => blackShare(decodePng(Buffer.from(await page.screenshot())), box) <
        0.02, "the title drawn offline");
    // And it plays: the mouse, beside the pillarbox bars, starts it.
    await page.mouse.click(box.x + 320 * box.scale, box.y + 758 * box.scale);
    await waitForEvent(page, "scene", { name: "SceneCreate" });
    return [];
  } catch (e) {
    return [e.message];
  } finally {
    await context.close();
    stop();
  }
}
