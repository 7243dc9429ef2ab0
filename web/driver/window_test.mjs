import { mkdirSync } from "node:fs";
import path from "node:path";

// A desktop browser's landscape window: once the game runs, the canvas's pixels are its CSS
// box's (times the pixel ratio), so the game letterboxes itself instead of being stretched.
export async function windowTest(browser, url, out) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({ width: 800, height: 600 });
    await page.goto(url + "?arg=--ads%3Doff");
    await page.waitForFunction(() => window.Module && Module.calledRun, { timeout: 60000, polling: 200 });
    await new Promise((r) => setTimeout(r, 1000));  // a few frames drawn
    const size = await page.evaluate(() => {
      const box = Module.canvas.getBoundingClientRect();
      return { pixels: [Module.canvas.width, Module.canvas.height],
        box: [Math.trunc(box.width * devicePixelRatio), Math.trunc(box.height * devicePixelRatio)] };
    });
    mkdirSync(path.join(out, "window"), { recursive: true });
    await page.screenshot({ path: path.join(out, "window", "title.png") });
    const ok = size.pixels[0] === size.box[0] && size.pixels[1] === size.box[1];
    if (!ok) console.log(`page: window canvas ${size.pixels.join("x")}, its box ${size.box.join("x")}`);
    return ok;
  } finally {
    await context.close();
  }
}
