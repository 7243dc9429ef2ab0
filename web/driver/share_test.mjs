import { runScript } from "./page.mjs";

// From the second mode's title to its gift popup, whose share button the scripts tap; the game
// runs in the page's window, so the share goes to the browser.
const kToGift = `# args: --ads=off
pref showEnding 1
wait 2.2
expect scene SceneTitle
tap SceneTitle/mode_2/btn_share
frames 2
expect popup PopupGift
`;
const kTap = "tap [PopupManager]/PopupGift/root/btn_share\nwait 1\n";
// A share that ends with the link copied: the toast says so, then goes.
const kCopied = kTap + `expect active [ShareToast]
expect text [ShareToast]/box/txt Link copied
expect event share-complete
wait 1.5
expect inactive [ShareToast]
`;

// The browser's share sheet: cancelled by the player the first time (the link is copied
// instead), used the second (nothing to tell).
const kWithSheet = kToGift + kCopied + kTap + `expect inactive [ShareToast]
expect event share-complete
`;

// No share sheet: the link is copied; then the clipboard refuses (the player said no) and no
// toast tells of a copy that did not happen.
const kWithoutSheet = kToGift + kCopied + kTap + `expect inactive [ShareToast]
expect no event share-complete
`;

// What the page shows a share sheet: one that records each call and answers as a player
// would, cancelling the first.
function withSheet(page) {
  return page.evaluateOnNewDocument(() => {
    window.bkShared = [];
    Navigator.prototype.share = function (data) {
      window.bkShared.push(data);
      return window.bkShared.length === 1 ?
        Promise.reject(new DOMException("Share canceled", "AbortError")) : Promise.resolve();
    };
  });
}

// A browser without a share sheet, whose clipboard takes the first link and refuses the second.
function withoutSheet(page) {
  return page.evaluateOnNewDocument(() => {
    delete Navigator.prototype.share;
    window.bkShared = [];
    const write = Clipboard.prototype.writeText;
    let writes = 0;
    Clipboard.prototype.writeText = function (text) {
      return ++writes !== 2 ? write.call(this, text) :
        Promise.reject(new DOMException("Write permission denied.", "NotAllowedError"));
    };
  });
}

// After the script: the game's share link, what the sheet was given, what the clipboard holds;
// the clipboard is emptied for the next page.
async function inspect(page) {
  return page.evaluate(async () => {
    const settings = JSON.parse(FS.readFile("/assets/Settings/build.json", { encoding: "utf8" }));
    const clipboard = await navigator.clipboard.readText();
    await navigator.clipboard.writeText("");
    return { link: settings.links.share, shared: window.bkShared, clipboard };
  });
}

// The game's share in the page, with the browser's share sheet and without: resolves to what
// went wrong (nothing: passed).
export async function shareTest(browser, url) {
  const problems = [];
  const cases = [
    { name: "share_sheet", script: kWithSheet, prepare: withSheet, sheetCalls: 2 },
    { name: "share_clipboard", script: kWithoutSheet, prepare: withoutSheet, sheetCalls: 0,
      refused: true },
  ];
  for (const c of cases) {
    const context = await browser.createBrowserContext();
    try {
      await context.overridePermissions(new URL(url).origin,
          ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
      const run = await runScript(context, url, c.name, c.script,
          { windowed: true, prepare: c.prepare, inspect });
      const { link, shared, clipboard } = run.found;
      if (run.code !== 0)
        problems.push(`${c.name}: ${run.log.filter((l) => l.includes(".txt:")).join(" ")}`);
      if (shared.length !== c.sheetCalls || shared.some((d) => d.url !== link || d.text))
        problems.push(`${c.name}: the sheet got ${JSON.stringify(shared)}, not ${link}`);
      if (clipboard !== link) problems.push(`${c.name}: the clipboard holds "${clipboard}"`);
      if (c.refused && !run.log.some((l) => l.includes("share: the clipboard refused the link")))
        problems.push(`${c.name}: the refused copy was not reported`);
    } finally {
      await context.close();
    }
  }
  return problems;
}
