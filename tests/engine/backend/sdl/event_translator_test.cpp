/*
 * Feeds hand-built SDL events to an EventTranslator and compares the engine's input events that
 * come out, in order. Small builders fill in the event fields that a case needs, and the table
 * pairs a list of SDL events with the expected results. One translator handles a whole row, so
 * pressed buttons, finger numbers, stick direction and focus carry over from one event to the
 * next, and the order within a row matters. Pointer positions go through one fixed space with side
 * bars and two pixels per point, so a missed scale, offset or y flip shows up as a wrong
 * coordinate.
 */
#include "engine/backend/sdl/event_translator.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace engine {
namespace {

using Type = InputEvent::Type;

// SDL_Event is a union, and motion and button events keep their coordinates in different members,
// so the type decides which one is filled; `button` is ignored for motion. Positions are window
// points: x 260 is pixel 520, less the 320 px bar gives canvas x 200. Passing SDL_TOUCH_MOUSEID as
// `which` marks a mouse event that SDL made from a touch, which must be dropped because the finger
// event already reports it.
SDL_Event Mouse(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
  } else {
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
  }
  return e;
}

// SDL gives finger positions as fractions of the window, not points. On the 1280x1136 output (0.5,
// 0.5) is pixel (640, 568), canvas (320, 568), and x 0.25 is pixel 320, the canvas's left edge.
// SDL_MOUSE_TOUCHID as `touch` marks a touch made from the mouse, the reverse echo, which must be
// dropped too.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = touch;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// Ctrl, Alt and Super become prefixes of the key's name, so Ctrl and Alt with x give "ctrl+alt+x";
// Shift does so for Tab but not for m. With Ctrl+Q the `repeat` flag matters: a press, a repeat
// and a new press give two Quit events, not three.
SDL_Event Key(SDL_Keycode key, bool repeat = false, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// Releases are expected under the bare name whatever modifiers are held: letting go of Tab with
// Shift down gives "tab", although the press was "shift+tab".
SDL_Event KeyUp(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
  SDL_Event e = Key(key, false, mod);
  e.type = SDL_KEYUP;
  return e;
}

SDL_Event Pad(Uint32 type, Uint8 button) {
  SDL_Event e{};
  e.type = type;
  e.cbutton.button = button;
  return e;
}

// Axis values run from -32768 to 32767. A push at 30000 presses "right"; 15000 neither releases it
// nor lets 25000 press it again. Jumping to -30000 releases "right" before pressing "left", so two
// opposite directions are never held together.
SDL_Event Stick(Uint8 axis, Sint16 value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = axis;
  e.caxis.value = value;
  return e;
}

// The text lives in a fixed array inside the event, so it is copied in, cut to fit and terminated.
SDL_Event Typed(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, text, sizeof e.text.text);
  return e;
}

SDL_Event Composing(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTEDITING;
  SDL_strlcpy(e.edit.text, text, sizeof e.edit.text);
  return e;
}

// Several window events can tell of the same change. Losing focus and then being minimised must
// give one FocusLost, and coming back one FocusGained.
SDL_Event Window(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

// For events whose type alone carries the meaning, such as quitting or an app moving to the
// background.
SDL_Event Plain(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

// The defaults are checked as well: a key event must come out with position (0, 0) and pointer 0,
// and a pointer event with empty text. Pointer 0 is also the mouse; fingers count from 1.
struct Expected {
  Type type;
  Vec2 position{};
  int pointer = 0;
  std::string text{};
};

struct TranslateCase {
  const char* name;
  std::vector<SDL_Event> events;
  std::vector<Expected> expected;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const TranslateCase& c, std::ostream* out) {
  *out << c.name;
}

// A 1280x1136 output with the canvas in the middle (bars of 320 px) on a screen with two pixels
// per point: window point (210, 68) is pixel (420, 136), canvas (100, 1000).
PointerSpace Space() {
  PointerSpace space;
  // The scale is 1, since the height fits exactly (1136 / 1136) while the width would allow 2. The
  // 640 spare pixels split into two bars of 320.
  space.mapping = CanvasMapping::Fit(1280, 1136);
  space.pixelsPerPointX = 2;
  space.pixelsPerPointY = 2;
  return space;
}

class EventTranslatorCases : public testing::TestWithParam<TranslateCase> {};

TEST_P(EventTranslatorCases, Translate) {
  EventTranslator translator;
  // Translate appends to this list, so it gathers the results of the whole row.
  std::vector<InputEvent> out;
  for (const SDL_Event& e : GetParam().events)
    translator.Translate(e, Space(), out);
  // The counts must match before the loop indexes both lists; this is also what catches an event
  // that should have been dropped.
  ASSERT_EQ(out.size(), GetParam().expected.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    const Expected& want = GetParam().expected[i];
    // Adds the index to any failure below, as the checks themselves do not say which event was
    // wrong.
    SCOPED_TRACE(i);
    EXPECT_EQ(out[i].type, want.type);
    EXPECT_NEAR(out[i].position.x, want.position.x, 1e-3f);
    EXPECT_NEAR(out[i].position.y, want.position.y, 1e-3f);
    EXPECT_EQ(out[i].pointer, want.pointer);
    EXPECT_EQ(out[i].text, want.text);
  }
}

// In the finger case, finger 100 takes number 1 and 200 takes 2. Lifting 100 frees 1, which finger
// 300 then gets, while 200 keeps 2 until it lifts. Finger 400 moves without having gone down, so
// it gives nothing, just as a left release without a press does in the case for the right button.
INSTANTIATE_TEST_SUITE_P(
    Events, EventTranslatorCases,
    testing::Values(
        TranslateCase{
            "MouseLeftInCanvasUnits",
            {Mouse(SDL_MOUSEMOTION, 0, 0, 0),  // hovering is not reported
             Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 210, 68),
             Mouse(SDL_MOUSEMOTION, 0, 260, 68), Mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 260, 68),
             Mouse(SDL_MOUSEMOTION, 0, 0, 0)},
            {{Type::PointerDown, {100, 1000}},
             {Type::PointerMove, {200, 1000}},
             {Type::PointerUp, {200, 1000}}}},
        TranslateCase{"RightButtonIsSecondary",
                      {Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 160, 0),
                       Mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 160, 0),
                       Mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 160, 0)},  // no press seen
                      {{Type::SecondaryDown, {0, 1136}}, {Type::SecondaryUp, {0, 1136}}}},
        TranslateCase{"TouchEchoedAsMouseArrivesOnce",
                      {Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f),
                       Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 320, 284, SDL_TOUCH_MOUSEID),
                       Finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f, SDL_MOUSE_TOUCHID),
                       Finger(SDL_FINGERUP, 7, 0.5f, 0.5f)},
                      {{Type::PointerDown, {320, 568}, 1}, {Type::PointerUp, {320, 568}, 1}}},
        TranslateCase{"FingersGetTheLowestFreeNumber",
                      {Finger(SDL_FINGERDOWN, 100, 0.25f, 0), Finger(SDL_FINGERDOWN, 200, 0.75f, 0),
                       Finger(SDL_FINGERUP, 100, 0.25f, 0), Finger(SDL_FINGERDOWN, 300, 0.5f, 1),
                       Finger(SDL_FINGERMOTION, 200, 0.5f, 0),
                       Finger(SDL_FINGERMOTION, 400, 0.5f, 0)},  // never went down
                      {{Type::PointerDown, {0, 1136}, 1},
                       {Type::PointerDown, {640, 1136}, 2},
                       {Type::PointerUp, {0, 1136}, 1},
                       {Type::PointerDown, {320, 0}, 1},
                       {Type::PointerMove, {320, 1136}, 2}}},
        TranslateCase{"KeyNamesInLowerCase",
                      {Key(SDLK_ESCAPE), Key(SDLK_1), Key(SDLK_a), Key(SDLK_F11), Key(SDLK_AC_BACK),
                       Key(SDLK_RETURN)},
                      {{Type::KeyDown, {}, 0, "escape"},
                       {Type::KeyDown, {}, 0, "1"},
                       {Type::KeyDown, {}, 0, "a"},
                       {Type::KeyDown, {}, 0, "f11"},
                       {Type::KeyDown, {}, 0, "escape"},  // Android's back button
                       {Type::KeyDown, {}, 0, "return"}}},
        TranslateCase{
            "DesktopKeys",
            {Key(SDLK_m), Key(SDLK_m, false, KMOD_LSHIFT), Key(SDLK_F11, true), Key(SDLK_q)},
            {{Type::KeyDown, {}, 0, "m"},  // Shift is no shortcut
             {Type::KeyDown, {}, 0, "m"},
             {Type::KeyDown, {}, 0, "f11"},  // a repeat, marked as one
             {Type::KeyDown, {}, 0, "q"}}},
        TranslateCase{"ShortcutsAreNotPlainKeys",
                      {Key(SDLK_m, false, KMOD_LCTRL), Key(SDLK_1, false, KMOD_RALT),
                       Key(SDLK_m, false, KMOD_LGUI),
                       Key(SDLK_x, false, static_cast<Uint16>(KMOD_LCTRL | KMOD_LALT))},
                      {{Type::KeyDown, {}, 0, "ctrl+m"},
                       {Type::KeyDown, {}, 0, "alt+1"},
                       {Type::KeyDown, {}, 0, "super+m"},
                       {Type::KeyDown, {}, 0, "ctrl+alt+x"}}},
        TranslateCase{"ShiftTabStepsBackAndReleasesArePlain",
                      {Key(SDLK_TAB, false, KMOD_LSHIFT), Key(SDLK_TAB),
                       KeyUp(SDLK_TAB, KMOD_LSHIFT), KeyUp(SDLK_LEFT, KMOD_LCTRL)},
                      {{Type::KeyDown, {}, 0, "shift+tab"},
                       {Type::KeyDown, {}, 0, "tab"},
                       {Type::KeyUp, {}, 0, "tab"},
                       {Type::KeyUp, {}, 0, "left"}}},
        TranslateCase{"GamepadIsArrowsReturnAndBack",
                      {Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT),
                       Pad(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_LEFT),
                       Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A),
                       Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_B),
                       Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_X)},  // no use
                      {{Type::KeyDown, {}, 0, "left"},
                       {Type::KeyUp, {}, 0, "left"},
                       {Type::KeyDown, {}, 0, "return"},
                       {Type::KeyDown, {}, 0, "escape"}}},
        TranslateCase{"StickPushesOnceWithoutChatter",
                      {Stick(SDL_CONTROLLER_AXIS_LEFTX, 30000),
                       Stick(SDL_CONTROLLER_AXIS_LEFTX, 15000),  // between the thresholds
                       Stick(SDL_CONTROLLER_AXIS_LEFTX, 25000),
                       Stick(SDL_CONTROLLER_AXIS_LEFTX, -30000),  // straight across
                       Stick(SDL_CONTROLLER_AXIS_LEFTX, 0),
                       Stick(SDL_CONTROLLER_AXIS_LEFTY, -30000)},  // SDL's y points down
                      {{Type::KeyDown, {}, 0, "right"},
                       {Type::KeyUp, {}, 0, "right"},
                       {Type::KeyDown, {}, 0, "left"},
                       {Type::KeyUp, {}, 0, "left"},
                       {Type::KeyDown, {}, 0, "up"}}},
        TranslateCase{"CtrlQQuitsOnceWhileHeld",
                      {Key(SDLK_q, false, KMOD_LCTRL), Key(SDLK_q, true, KMOD_LCTRL),
                       Key(SDLK_q, false, KMOD_RCTRL)},
                      {{Type::Quit}, {Type::Quit}}},
        TranslateCase{"TextInputIsUtf8",
                      {Typed("\xed\x95\x9c"), Typed("")},  // Hangul "han"; empty ignored
                      {{Type::TextInput, {}, 0, "\xed\x95\x9c"}}},
        TranslateCase{"CompositionEndsEmpty",  // an empty one says nothing is composed now
                      {Composing("\xed\x95\x9c"), Composing("")},
                      {{Type::TextEditing, {}, 0, "\xed\x95\x9c"}, {Type::TextEditing}}},
        TranslateCase{"FocusOnlyOnChange",
                      {Window(SDL_WINDOWEVENT_FOCUS_GAINED),  // already focused
                       Window(SDL_WINDOWEVENT_FOCUS_LOST), Window(SDL_WINDOWEVENT_MINIMIZED),
                       Window(SDL_WINDOWEVENT_RESTORED), Window(SDL_WINDOWEVENT_FOCUS_GAINED),
                       Window(SDL_WINDOWEVENT_RESTORED)},  // un-maximising is no focus change
                      {{Type::FocusLost}, {Type::FocusGained}}},
        TranslateCase{
            "MinimisedIsFocusLost",
            {Window(SDL_WINDOWEVENT_MINIMIZED), Window(SDL_WINDOWEVENT_RESTORED),
             Plain(SDL_APP_WILLENTERBACKGROUND), Plain(SDL_APP_DIDENTERFOREGROUND)},
            {{Type::FocusLost}, {Type::FocusGained}, {Type::FocusLost}, {Type::FocusGained}}},
        TranslateCase{"Quit", {Plain(SDL_QUIT)}, {{Type::Quit}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EventTranslator, TracksMinimised) {
  EventTranslator translator;
  std::vector<InputEvent> out;
  // Minimising alone must clear the focus too, with no separate focus event, and restoring must
  // bring both back.
  translator.Translate(Window(SDL_WINDOWEVENT_MINIMIZED), Space(), out);
  EXPECT_TRUE(translator.Minimised());
  EXPECT_FALSE(translator.Focused());
  translator.Translate(Window(SDL_WINDOWEVENT_RESTORED), Space(), out);
  EXPECT_FALSE(translator.Minimised());
  EXPECT_TRUE(translator.Focused());
}

}  // namespace
}  // namespace engine
