// SDL2's own JavaScript (audio, timers) calls these emscripten library functions, which only
// emscripten's SDL port would otherwise bring; the browser frame loop calls bk_sdl_needs once.
mergeInto(LibraryManager.library, {
  bk_sdl_needs__deps: ["$autoResumeAudioContext", "$dynCall"],
  bk_sdl_needs: function () {},
});
