import { readFileSync } from "node:fs";
import path from "node:path";
import { gameUrl, letterbox, serve, until, waitForEvent } from "./page.mjs";
import { blackShare, decodePng } from "./png.mjs";

const kWidth = 800, kHeight = 600;  // puppeteer's page

// Offline play: a first visit lets the service worker install with every file of the build;
// then the server stops answering and the browser goes offline, and a reload still starts the
// game, draws its title and starts a game on a click. The site is served here, so that
// offline means nobody answers.
// Resolves to what went wrong (nothing: passed).
export async function offlineTest(browser, site) {
  const server = await serve(site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const files = JSON.parse(readFileSync(path.join(site, "sw.js"), "utf8")
      .match(/^const FILES = (\[.*\]);$/m)[1]).map((f) => new URL(f, url).href);
  const stop = () => {
    server.closeAllConnections();
    server.close();
  };
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.goto(gameUrl(url, ["--ads=off"]));
    const cached = await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      const urls = [];
      for (const name of await caches.keys())
        for (const request of await (await caches.open(name)).keys()) urls.push(request.url);
      return urls;
    });
    const missing = files.filter((f) => !cached.includes(f));
    if (missing.length) return [`the service worker cached no ${missing.join(", ")}`];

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
