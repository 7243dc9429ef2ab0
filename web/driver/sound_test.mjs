import { gameUrl, until, waitForEvent } from "./game_state.mjs";

// Puts an analyser before each audio destination of the page, whatever feeds it (a script
// processor, decoded buffers, gains), and keeps the loudest sample it saw until asked.
function probeOutput(page) {
  return page.evaluateOnNewDocument(() => {
    const connect = AudioNode.prototype.connect;
    const disconnect = AudioNode.prototype.disconnect;
    const probes = new Map();  // destination -> {analyser, samples}
    let peak = 0;
    const probeFor = (destination) => {
      if (!probes.has(destination)) {
        const analyser = destination.context.createAnalyser();
        connect.call(analyser, destination);
        probes.set(destination, { analyser, samples: new Float32Array(analyser.fftSize) });
      }
      return probes.get(destination).analyser;
    };
    AudioNode.prototype.connect = function (target, ...rest) {
      return connect.call(this, target instanceof AudioDestinationNode ? probeFor(target) : target,
          ...rest);
    };
    AudioNode.prototype.disconnect = function (target, ...rest) {
      if (target instanceof AudioDestinationNode) target = probeFor(target);
      return target === undefined ? disconnect.call(this) : disconnect.call(this, target, ...rest);
    };
    // The analyser holds its last 2048 samples (about 43 ms): read often enough to miss none.
    setInterval(() => {
      for (const { analyser, samples } of probes.values()) {
        analyser.getFloatTimeDomainData(samples);
        for (const s of samples) peak = Math.max(peak, Math.abs(s));
      }
    }, 20);
    window.bkTakePeak = () => {
      const loudest = peak;
      peak = 0;
      return loudest;
    };
  });
}

// The game's sound in the page: the title's music reaches the page's audio output, the M key
// silences it and brings it back. Resolves to what went wrong (nothing: passed).
export async function soundTest(browser, url) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await probeOutput(page);
    await page.goto(gameUrl(url, ["--ads=off"]));
    await waitForEvent(page, "sound", { name: "Bramblekin_ost", playing: true });
    const peak = () => page.evaluate(() => window.bkTakePeak());
    await until(async () => await peak() > 0.01, "the title's music heard");
    await page.keyboard.press("m");
    // Silent for a second together, not just between two notes.
    let quiet = 0;
    await until(async () => {
      quiet = await peak() < 1e-4 ? quiet + 1 : 0;
      return quiet >= 10;
    }, "silence once muted", 30000);
    await page.keyboard.press("m");
    await until(async () => await peak() > 0.01, "the music heard again", 30000);
    return [];
  } catch (e) {
    return [e.message];
  } finally {
    await context.close();
  }
}
