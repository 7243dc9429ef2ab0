#include "engine/backend/sdl/event_translator.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace engine {

namespace {

std::string KeyName(SDL_Keycode key) {
  // Android's back button is the game's back key, which is Escape on the desktop.
  if (key == SDLK_AC_BACK) return "escape";
  std::string name = SDL_GetKeyName(key);
  for (char& c : name)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

InputEvent PointerEvent(InputEvent::Type type, Vec2 pixel, int pointer, const PointerSpace& space) {
  InputEvent e;
  e.type = type;
  e.position = space.mapping.PixelToCanvas(pixel);
  e.pointer = pointer;
  return e;
}

Vec2 MousePixel(int x, int y, const PointerSpace& space) {
  return {static_cast<float>(x) * space.pixelsPerPointX,
          static_cast<float>(y) * space.pixelsPerPointY};
}

// Finger positions are fractions of the window, whatever its pixel density.
Vec2 FingerPixel(float x, float y, const PointerSpace& space) {
  return {x * static_cast<float>(space.mapping.outputWidth),
          y * static_cast<float>(space.mapping.outputHeight)};
}

InputEvent KeyEvent(InputEvent::Type type, std::string name) {
  InputEvent e;
  e.type = type;
  e.text = std::move(name);
  return e;
}

// A gamepad drives the same focus as the keyboard: its d-pad is the arrow keys, A is Return and
// B the back key. Other buttons have no use in the game.
const char* PadButtonKey(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return "up";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return "down";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return "left";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return "right";
    case SDL_CONTROLLER_BUTTON_A:
      return "return";
    case SDL_CONTROLLER_BUTTON_B:
      return "escape";
    default:
      return nullptr;
  }
}

// A push counts past 60 % of the stick's travel and ends below 30 %, so a stick resting near
// the threshold does not chatter.
constexpr float kStickPress = 0.6f;
constexpr float kStickRelease = 0.3f;

}  // namespace

void EventTranslator::StickAxis(int axis, float value, std::vector<InputEvent>& out) {
  int& held = stick_[axis];
  int now = held;
  if (value >= kStickPress) {
    now = 1;
  } else if (value <= -kStickPress) {
    now = -1;
  } else if (value > -kStickRelease && value < kStickRelease) {
    now = 0;
  }
  if (now == held) return;
  // SDL's y axis points down, as the screen's does.
  const char* names[2][2] = {{"left", "right"}, {"up", "down"}};
  if (held != 0) out.push_back(KeyEvent(InputEvent::Type::KeyUp, names[axis][held > 0]));
  if (now != 0) out.push_back(KeyEvent(InputEvent::Type::KeyDown, names[axis][now > 0]));
  held = now;
}

void EventTranslator::SetFocus(bool focused, std::vector<InputEvent>& out) {
  if (focused == focused_) return;
  focused_ = focused;
  InputEvent e;
  e.type = focused ? InputEvent::Type::FocusGained : InputEvent::Type::FocusLost;
  out.push_back(e);
}

void EventTranslator::Translate(const SDL_Event& event, const PointerSpace& space,
                                std::vector<InputEvent>& out) {
  using Type = InputEvent::Type;
  switch (event.type) {
    case SDL_QUIT: {
      out.push_back({});  // Type::Quit is the default
      break;
    }
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          SetFocus(true, out);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          SetFocus(false, out);
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          minimised_ = true;
          SetFocus(false, out);
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          // A window that is minimised loses focus; coming back is the app coming back, as a
          // phone app returning from the background.
          if (minimised_) {
            minimised_ = false;
            SetFocus(true, out);
          }
          break;
        default:
          break;
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      minimised_ = true;
      SetFocus(false, out);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      minimised_ = false;
      SetFocus(true, out);
      break;

    // SDL echoes touches as mouse events (and, on some platforms, the mouse as touches); the
    // echoes are dropped so each press arrives once.
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.which == SDL_TOUCH_MOUSEID) break;
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      const Vec2 pixel = MousePixel(event.button.x, event.button.y, space);
      if (event.button.button == SDL_BUTTON_LEFT) {
        if (down == mouseDown_) break;  // a release whose press we never saw
        mouseDown_ = down;
        out.push_back(PointerEvent(down ? Type::PointerDown : Type::PointerUp, pixel, 0, space));
      } else if (event.button.button == SDL_BUTTON_RIGHT) {
        out.push_back(
            PointerEvent(down ? Type::SecondaryDown : Type::SecondaryUp, pixel, 0, space));
      }
      break;
    }
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
      out.push_back(PointerEvent(Type::PointerMove,
                                 MousePixel(event.motion.x, event.motion.y, space), 0, space));
      break;
    case SDL_FINGERDOWN: {
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      int pointer = 1;  // the lowest number no finger holds
      while (std::any_of(fingers_.begin(), fingers_.end(),
                         [pointer](const auto& f) { return f.second == pointer; })) {
        ++pointer;
      }
      fingers_[event.tfinger.fingerId] = pointer;
      out.push_back(PointerEvent(
          Type::PointerDown, FingerPixel(event.tfinger.x, event.tfinger.y, space), pointer, space));
      break;
    }
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      const auto it = fingers_.find(event.tfinger.fingerId);
      if (it == fingers_.end()) break;
      const bool up = event.type == SDL_FINGERUP;
      out.push_back(PointerEvent(up ? Type::PointerUp : Type::PointerMove,
                                 FingerPixel(event.tfinger.x, event.tfinger.y, space), it->second,
                                 space));
      if (up) fingers_.erase(it);
      break;
    }

    case SDL_KEYDOWN: {
      const Uint16 mod = event.key.keysym.mod;
      // Ctrl+Q is the desktop's quit key: the same quit as the window's close button.
      if ((mod & KMOD_CTRL) != 0 && event.key.keysym.sym == SDLK_q) {
        if (event.key.repeat == 0) out.push_back({});
        break;
      }
      std::string name = KeyName(event.key.keysym.sym);
      if (name.empty()) break;
      // Shift+Tab steps the focus backwards; elsewhere Shift only changes what is typed.
      if ((mod & KMOD_SHIFT) != 0 && name == "tab") name = "shift+tab";
      // A key held with Ctrl, Alt or the system key is a shortcut, not the plain key: Ctrl+M
      // must not mute, nor Alt+1 reveal the room.
      if ((mod & KMOD_GUI) != 0) name = "super+" + name;
      if ((mod & KMOD_ALT) != 0) name = "alt+" + name;
      if ((mod & KMOD_CTRL) != 0) name = "ctrl+" + name;
      InputEvent e;
      e.type = Type::KeyDown;
      e.repeat = event.key.repeat != 0;
      e.text = std::move(name);
      out.push_back(std::move(e));
      break;
    }
    case SDL_KEYUP: {
      std::string name = KeyName(event.key.keysym.sym);
      if (!name.empty()) out.push_back(KeyEvent(Type::KeyUp, std::move(name)));
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (const char* key = PadButtonKey(event.cbutton.button)) {
        out.push_back(
            KeyEvent(event.type == SDL_CONTROLLERBUTTONDOWN ? Type::KeyDown : Type::KeyUp, key));
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ||
          event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        StickAxis(event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : 1,
                  static_cast<float>(event.caxis.value) / 32767.0f, out);
      }
      break;
    case SDL_TEXTINPUT: {
      InputEvent e;
      e.type = Type::TextInput;
      e.text = event.text.text;
      if (!e.text.empty()) out.push_back(std::move(e));
      break;
    }
    case SDL_TEXTEDITING: {
      InputEvent e;
      e.type = Type::TextEditing;
      e.text = event.edit.text;
      out.push_back(std::move(e));
      break;
    }
    default:
      break;
  }
}

}  // namespace engine
