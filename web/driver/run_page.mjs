// Runs the game's page in Debian's headless Chromium over the DevTools protocol.
//   node run_page.mjs --site DIR --out DIR [--desktop-shots DIR] SCRIPT...
// Each input script runs inside the page in a fresh browser profile ("--headless --script",
// as ctest runs it natively); the page reports the game's exit code, and each screenshot it
// took is compared with the desktop build's of the same name (a few pixels may differ).
// Then (--reload FOLDER) the reload test: a page names a pet and is closed; a new page in the
// same profile must find the pet; and (--touch 1) a touch-only run in a phone's viewport.
import { readFileSync, writeFileSync, mkdirSync, existsSync } from "node:fs";
import { createServer } from "node:http";
import path from "node:path";
import puppeteer from "puppeteer-core";
import { decodePng, differingShare } from "./png.mjs";

const kTypes = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".svg": "image/svg+xml", ".png": "image/png",
  ".webmanifest": "application/manifest+json" };
const kMaxDifferingShare = 0.02;  // of a screenshot's pixels, each off by more than 24 of 255
const kScriptTimeoutMs = 180000;

function parseArgs(argv) {
  const options = { scripts: [] };
  for (let i = 0; i < argv.length; ++i) {
    if (argv[i].startsWith("--")) options[argv[i].slice(2)] = argv[++i];
    else options.scripts.push(argv[i]);
  }
  return options;
}

function serve(site) {
  const server = createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://x").pathname);
    const file = path.join(site, name.endsWith("/") ? name + "index.html" : name);
    if (!file.startsWith(site) || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": kTypes[path.extname(file)] || "text/plain" });
    response.end(readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// The flags a script's first line "# args: ..." asks for.
function scriptArgs(text) {
  const first = text.split("\n", 1)[0].match(/^# args: (.*)$/);
  return first ? first[1].trim().split(/\s+/) : [];
}

// Runs one script in `context`; resolves to {code, shots: {name: Buffer}, log}.
async function runScript(context, url, name, text) {
  const page = await context.newPage();
  const log = [];
  page.on("console", (m) => log.push(m.text()));
  page.on("pageerror", (e) => log.push("page error: " + e.message));
  const args = ["--headless", "--script", "/run/" + name + ".txt", "--seed", "1",
    "--screenshots", "/shots", ...scriptArgs(text)];
  await page.evaluateOnNewDocument((hooks) => { window.bkPageHooks = hooks; },
    { args, files: { ["/run/" + name + ".txt"]: text } });
  await page.goto(url);
  await page.waitForFunction(() => window.bkEnded, { timeout: kScriptTimeoutMs, polling: 200 });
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
  return { code: result.code, shots, log };
}

async function main() {
  const options = parseArgs(process.argv.slice(2));
  const site = path.resolve(options.site);
  const out = path.resolve(options.out);
  const server = await serve(site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await puppeteer.launch({
    executablePath: options.chromium || "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
      "--autoplay-policy=no-user-gesture-required", "--mute-audio"],
  });
  let failed = 0;
  try {
    for (const script of options.scripts) {
      const name = path.basename(script, ".txt");
      const context = await browser.createBrowserContext();
      const run = await runScript(context, url, name, readFileSync(script, "utf8"));
      await context.close();
      mkdirSync(path.join(out, name), { recursive: true });
      writeFileSync(path.join(out, name, "console.txt"), run.log.join("\n") + "\n");
      const notes = [];
      let ok = run.code === 0;
      if (!ok) notes.push(`exit ${run.code}: ${run.log.filter((l) => l.includes(".txt:")).join(" ")}`);
      for (const [file, bytes] of Object.entries(run.shots)) {
        writeFileSync(path.join(out, name, file), bytes);
        const desktop = options["desktop-shots"] && path.join(options["desktop-shots"], name, file);
        if (!desktop || !existsSync(desktop)) continue;
        const share = differingShare(decodePng(bytes), decodePng(readFileSync(desktop)));
        notes.push(`${file} ${(share * 100).toFixed(2)}%`);
        if (share > kMaxDifferingShare) ok = false;
      }
      console.log(`page: ${name} ${ok ? "ok" : "FAILED"} ${notes.join(", ")}`);
      if (!ok) ++failed;
    }
    if (options.touch) {
      const ok = await touchTest(browser, url, out);
      console.log(`page: touch ${ok ? "ok" : "FAILED"}`);
      if (!ok) ++failed;
    }
    if (options.reload) {
      const ok = await reloadTest(browser, url, options.reload);
      console.log(`page: reload ${ok ? "ok" : "FAILED"}`);
      if (!ok) ++failed;
    }
  } finally {
    await browser.close();
    server.close();
  }
  process.exit(failed ? 1 : 0);
}

// A phone: a 390x844 touch viewport, touches only, the page with its window (real time). From
// the title, start, keep the suggested name and hatch the egg; the room's saves name the pet.
// Canvas positions (640x1136, y down) map through the letterbox the game draws.
async function touchTest(browser, url, out) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({ width: 390, height: 844, hasTouch: true, isMobile: true });
    await page.goto(url + "?arg=--ads%3Doff");
    const scale = Math.min(390 / 640, 844 / 1136);
    const at = (x, y) => [(390 - 640 * scale) / 2 + x * scale, (844 - 1136 * scale) / 2 + y * scale];
    const pause = (ms) => new Promise((r) => setTimeout(r, ms));
    // Generous pauses: the page runs in real time, and a busy machine draws fewer frames.
    await pause(20000);  // the start-up bar and the title's entrance
    await page.touchscreen.tap(...at(320, 758));  // start
    await pause(4000);
    await page.touchscreen.tap(...at(440, 955));  // the suggested name is fine
    const readPrefs = () => page.evaluate(() => {
      try { return FS.readFile("/data/prefs.json", { encoding: "utf8" }); } catch (e) { return ""; }
    });
    let prefs = "";
    for (let i = 0; i < 40 && !/"petName"/.test(prefs); ++i) {
      await pause(500);
      prefs = await readPrefs();
    }
    mkdirSync(path.join(out, "touch"), { recursive: true });
    await page.screenshot({ path: path.join(out, "touch", "room.png") });
    writeFileSync(path.join(out, "touch", "prefs.json"), prefs);
    return /"petName"\s*:\s*"[^"]+"/.test(prefs);
  } finally {
    await context.close();
  }
}

// A pet named in one page is there in the next page of the same profile, after the first was
// closed: the saves went to IndexedDB.
async function reloadTest(browser, url, folder) {
  const context = await browser.createBrowserContext();
  try {
    const named = await runScript(context, url, "first_run",
      readFileSync(path.join(folder, "first_run.txt"), "utf8"));
    if (named.code !== 0) return false;
    const found = await runScript(context, url, "reload_check",
      "# The pet named by the page before this one.\nframes 2\nexpect pref petName Hazel\n");
    return found.code === 0;
  } finally {
    await context.close();
  }
}

main().catch((e) => {
  console.error("page: " + (e && e.stack || e));
  process.exit(1);
});
