// The page's text entry: web/shell.html keeps a hidden text box (Module.bkTextEntry) that has
// the focus while a field is edited, so a phone shows its keyboard and the browser's input
// method composes into it. SDL's own key handler still types what a keyboard's keys make (and
// keeps those keys from the box); what the box receives besides (an input method's composition
// and commits, a phone keyboard's text, Backspace and Return) comes back here through
// bk_text_entry_event and joins SDL's queue as the same events the desktop's input method sends.
#include <SDL.h>
#include <emscripten.h>

#include <cstring>
#include <string_view>

#include "engine/backend/sdl/text_entry.h"
#include "engine/io/utf8.h"

namespace {

enum class EntryEvent : int { Typed = 0, Composing = 1, Backspace = 2, Return = 3 };

// What the page hands over (UTF-8, cut at a whole character by stringToUTF8); a name field
// holds a dozen characters, so a longer paste is cut here too.
char gText[256];
Uint32 gWindowId = 0;

// The longest start of `text` within `bytes` that ends at a whole character.
std::size_t WholeCharacters(std::string_view text, std::size_t bytes) {
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t next = end + engine::CharAt(text, end).bytes;
    if (next > bytes) break;
    end = next;
  }
  return end;
}

void PushTyped(std::string_view text) {
  // SDL's event holds a few characters at a time, as a long commit comes on a desktop too.
  while (!text.empty()) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = gWindowId;
    const std::size_t n = WholeCharacters(text, sizeof e.text.text - 1);
    if (n == 0) return;
    std::memcpy(e.text.text, text.data(), n);
    SDL_PushEvent(&e);
    text.remove_prefix(n);
  }
}

void PushComposing(std::string_view text) {
  SDL_Event e{};
  e.type = SDL_TEXTEDITING;
  e.edit.windowID = gWindowId;
  const std::size_t n = WholeCharacters(text, sizeof e.edit.text - 1);
  std::memcpy(e.edit.text, text.data(), n);
  for (std::size_t i = 0; i < n; i += engine::CharAt(text, i).bytes)
    ++e.edit.start;  // the caret after the last character
  SDL_PushEvent(&e);
}

void PushKey(SDL_Keycode key, SDL_Scancode scancode) {
  for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = gWindowId;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = scancode;
    SDL_PushEvent(&e);
  }
}

// clang-format off
EM_JS(void, BkStartTextEntry, (int x, int y, int w, int h, char* buffer, int size), {
  const entry = Module.bkTextEntry;
  if (!entry) return;
  entry.send = entry.send || ((kind, text) => {
    stringToUTF8(text, buffer, size);
    _bk_text_entry_event(kind);
  });
  entry.start(x, y, w, h);
});
EM_JS(void, BkStopTextEntry, (), {
  if (Module.bkTextEntry) Module.bkTextEntry.stop();
});
// clang-format on

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void bk_text_entry_event(int kind) {
  const std::string_view text(gText, strnlen(gText, sizeof gText));
  switch (static_cast<EntryEvent>(kind)) {
    case EntryEvent::Typed:
      PushTyped(text);
      break;
    case EntryEvent::Composing:
      PushComposing(text);
      break;
    case EntryEvent::Backspace:
      PushKey(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
      break;
    case EntryEvent::Return:
      PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
      break;
  }
}

namespace engine {

void StartTextEntry(SDL_Window* window, const PixelRect& field) {
  gWindowId = SDL_GetWindowID(window);
  BkStartTextEntry(field.x, field.y, field.w, field.h, gText, sizeof gText);
}

void StopTextEntry(SDL_Window*) {
  BkStopTextEntry();
}

}  // namespace engine
