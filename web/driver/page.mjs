// What every page run shares: a static server for the built site, Debian's headless Chromium
// or Firefox ESR, and one end-to-end script run inside a fresh page.
import { readFileSync, existsSync } from "node:fs";
import { createServer } from "node:http";
import path from "node:path";
import puppeteer from "puppeteer-core";
import { kEventsFile } from "./game_state.mjs";

const kTypes = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".svg": "image/svg+xml", ".png": "image/png",
  ".webmanifest": "application/manifest+json" };
const kScriptTimeoutMs = 180000;

// Serves `site` on 127.0.0.1 (a free port); `extraPages` maps a path to an HTML text served
// instead of a file, `headers` go with every file. Resolves to the server.
export function serve(site, extraPages = {}, headers = {}) {
  const server = createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://x").pathname);
    if (extraPages[name]) {
      response.writeHead(200, { "Content-Type": "text/html" }).end(extraPages[name]);
      return;
    }
    const file = path.join(site, name.endsWith("/") ? name + "index.html" : name);
    if (!file.startsWith(site) || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200,
        { "Content-Type": kTypes[path.extname(file)] || "text/plain", ...headers });
    response.end(readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// Headless Chromium with software WebGL, as on a machine without a GPU.
export function launchChromium(executablePath, extraArgs = []) {
  return puppeteer.launch({
    executablePath: executablePath || "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
      "--mute-audio", ...extraArgs],
  });
}

// Headless Firefox ESR over WebDriver BiDi. It has no WebGL, which the page does not use: the
// page sees no GPU device, so the game draws with SDL's software renderer into a 2D canvas.
export function launchFirefox(executablePath) {
  return puppeteer.launch({
    browser: "firefox",
    executablePath: executablePath || "/usr/bin/firefox-esr",
    headless: true,
  });
}

// The flags a script's first line "# args: ..." asks for.
function scriptArgs(text) {
  const first = text.split("\n", 1)[0].match(/^# args: (.*)$/);
  return first ? first[1].trim().split(/\s+/) : [];
}

// Runs one end-to-end script headless inside a new page of `context` ("--headless --script", as
// ctest runs it natively); resolves to {code, shots: {name: Buffer}, log, found}. `windowed`:
// the game runs in the page's canvas in real time, its links and shares going to the browser;
// `prepare(page)` runs before the page loads, `inspect(page)` after the script, giving `found`.
export async function runScript(context, url, name, text, { windowed, prepare, inspect } = {}) {
  const page = await context.newPage();
  const log = [];
  page.on("console", (m) => log.push(m.text()));
  page.on("pageerror", (e) => log.push("page error: " + e.message));
  const args = [...(windowed ? [] : ["--headless"]), "--script", "/run/" + name + ".txt",
    "--seed", "1", "--screenshots", "/shots", "--events", kEventsFile, ...scriptArgs(text)];
  await page.evaluateOnNewDocument((hooks) => { window.bkPageHooks = hooks; },
    { args, files: { ["/run/" + name + ".txt"]: text } });
  if (prepare) await prepare(page);
  await page.goto(url);
  await page.waitForFunction(() => window.bkEnded, { timeout: kScriptTimeoutMs, polling: 200 });
  const found = inspect ? await inspect(page) : undefined;
  const result = await page.evaluate(() => {
    const shots = {};
    let names = [];
    try { names = FS.readdir("/shots"); } catch (e) { }
    for (const f of names.filter((n) => n.endsWith(".png"))) {
      const bytes = FS.readFile("/shots/" + f);
      let binary = "";
      for (let i = 0; i < bytes.length; i += 0x8000)
        binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      shots[f] = btoa(binary);
    }
    return { code: window.bkEnded.code, shots };
  });
  await page.close();
  const shots = {};
  for (const [f, b64] of Object.entries(result.shots)) shots[f] = Buffer.from(b64, "base64");
  return { code: result.code, shots, log, found };
}

// The game's saved preferences in a running page, or "" before the first save.
export function readPrefs(page) {
  return page.evaluate(() => {
    try { return FS.readFile("/data/prefs.json", { encoding: "utf8" }); } catch (e) { return ""; }
  });
}
