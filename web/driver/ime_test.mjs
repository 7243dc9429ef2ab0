import { writeFileSync, mkdirSync } from "node:fs";
import path from "node:path";
import { letterbox, until } from "./game_state.mjs";
import { readPrefs } from "./page.mjs";

const kWaitMs = 120000;  // for the page to start and for the saves, on a busy machine

// Naming a pet through the browser's input method on a phone: the page starts on the naming
// screen in a 390x844 touch viewport; a tap on the field must give the focus to the page's
// text box; the suggestion goes with a keyboard's Backspace, "M" is typed on a key (once, not
// also through the box), "x" and "o" come as a phone keyboard's text with its deletion of the
// "x" between, "하" is composed jamo by jamo and committed, and "늘" is still being composed
// when the OK button is tapped: the tap hands it over. The saved name must be exactly "Mo하늘".
export async function imeTest(browser, url, out) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({ width: 390, height: 844, hasTouch: true, isMobile: true });
    await page.goto(url + "?arg=--ads%3Doff&arg=--scene%3DSceneCreate");
    // Canvas positions (640x1136, y down) through the letterbox the game draws.
    const box = letterbox(390, 844);
    const tap = (x, y) => page.touchscreen.tap(box.x + x * box.scale, box.y + y * box.scale);
    const boxFocused = () => page.evaluate(() => document.activeElement?.id === "text-entry");
    // The game's frame loop has gone round twice: a whole frame ran on everything sent before,
    // so each step below is the game's before the next comes.
    const frame = async () => {
      const from = await page.evaluate(() => Browser.mainLoop.currentFrameNumber);
      await page.waitForFunction((n) => Browser.mainLoop.currentFrameNumber >= n + 2,
        { timeout: kWaitMs, polling: "raf" }, from);
    };
    const cdp = await page.createCDPSession();
    const compose = (text) => cdp.send("Input.imeSetComposition",
      { text, selectionStart: text.length, selectionEnd: text.length });

    // The field takes taps once the screen is up: tap it until the box has the focus.
    await page.waitForFunction(() => !document.getElementById("status"),
      { timeout: kWaitMs, polling: 250 });
    await until(async () => {
      if (await boxFocused()) return true;
      await tap(320, 248);
      await frame();
      return boxFocused();
    }, "the name field giving the text box the focus", kWaitMs);
    // A phone keyboard's text and deletions come as edits of the box.
    const phone = (command, text) => page.evaluate((c, t) => document.execCommand(c, false, t),
      command, text);
    for (let i = 0; i < 12; ++i) await page.keyboard.press("Backspace");  // the name's limit
    await frame();
    await page.keyboard.type("M");
    await phone("insertText", "x");
    await frame();
    await phone("delete");
    await frame();
    await phone("insertText", "o");
    await frame();
    for (const step of ["ㅎ", "하"]) await compose(step);
    await cdp.send("Input.insertText", { text: "하" });
    for (const step of ["ㄴ", "느", "늘"]) await compose(step);
    await frame();
    mkdirSync(path.join(out, "ime"), { recursive: true });
    await page.screenshot({ path: path.join(out, "ime", "composing.png") });
    await tap(440, 955);  // OK, with "늘" still being composed

    const prefs = await until(async () => {
      const text = await readPrefs(page);
      return /"petName"/.test(text) && text;
    }, "the saves naming the pet", kWaitMs);
    writeFileSync(path.join(out, "ime", "prefs.json"), prefs);
    const name = JSON.parse(prefs).strings.petName;
    if (name !== "Mo하늘") console.log(`page: ime: the pet is named ${JSON.stringify(name)}`);
    return name === "Mo하늘";
  } catch (e) {
    // A wait that ran out: the other page tests still run.
    console.log(`page: ime: ${e.message}`);
    return false;
  } finally {
    await context.close();
  }
}
