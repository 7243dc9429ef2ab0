// The node build (the tests' runner) reads the real file system; the folders the game looks up
// in its environment come from node's.
Module.preRun = Module.preRun || [];
Module.preRun.push(() => {
  for (const name of ["BRAMBLEKIN_ASSETS", "BK_FONT", "HOME", "XDG_DATA_HOME", "LANG", "LC_ALL",
                      "LC_MESSAGES"]) {
    if (process.env[name] !== undefined) ENV[name] = process.env[name];
  }
});
// SDL asks the browser's navigator for the preferred languages; node 20 has none. With an empty
// list the game falls back to LANG and friends, as on the desktop.
if (typeof navigator === "undefined") globalThis.navigator = { languages: [], userAgent: "node" };
