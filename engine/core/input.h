// Input state for one frame, in canvas units. The host fills it at the start of each frame
// (window events, or an input script in headless runs); everything else only reads it, but for
// the text field being edited, which asks through it for text (AskForText).
#pragma once

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Input {
 public:
  // --- Read by the game and the interface layer ---
  // The primary pointer (left mouse button or first touch).
  bool pointerHeld() const { return pointerHeld_; }
  bool pointerDown() const { return pointerDown_; }  // went down this frame
  bool pointerUp() const { return pointerUp_; }      // went up this frame
  Vec2 pointerPosition() const { return pointerPosition_; }
  // The secondary button went down this frame (a second pointer in the touch sense).
  bool secondaryDown() const { return secondaryDown_; }
  bool secondaryUp() const { return secondaryUp_; }
  // The back key (Escape, a phone's back button, a gamepad's B) was pressed this frame.
  bool backPressed() const { return KeyPressed("escape"); }
  // A key went down this frame; names are lower case: "1", "a", "escape", "f11", "backspace",
  // "shift+tab". A gamepad's d-pad, A and B arrive as "up", "down", "left", "right", "return"
  // and "escape".
  bool KeyPressed(std::string_view name) const {
    return std::find(keys_.begin(), keys_.end(), name) != keys_.end();
  }
  const std::vector<std::string>& keysPressed() const { return keys_; }
  // A key is held down now (pressed this frame or earlier, not yet released). Plain names only:
  // "left", not "ctrl+left".
  bool KeyHeld(std::string_view name) const { return held_.find(name) != held_.end(); }
  // UTF-8 text typed this frame.
  const std::string& text() const { return text_; }
  // This frame's typing in the order it came: runs of text, and Backspace presses between
  // them, so a field erases what was there before the letters typed after.
  struct TextEdit {
    std::string text;    // typed; empty for a Backspace
    bool erase = false;  // a Backspace
  };
  const std::vector<TextEdit>& textEdits() const { return edits_; }
  // What an input method is composing and has not typed yet (a Hangul syllable being built),
  // shown after a field's text; empty when nothing is. It stays until the method changes it.
  const std::string& composition() const { return composition_; }

  // --- Written by the text field being edited, read by the host after the frame ---
  // The field's rect in canvas units: while one is asked for, the window takes text (a phone
  // shows its keyboard; an input method puts its window there). Asked again every frame.
  void AskForText(Rect field) { textField_ = field; }
  const std::optional<Rect>& textField() const { return textField_; }

  // --- Written by the host ---
  void BeginFrame() {
    pointerDown_ = pointerUp_ = secondaryDown_ = secondaryUp_ = false;
    keys_.clear();
    text_.clear();
    edits_.clear();
    textField_.reset();
  }
  void PointerMove(Vec2 canvas) { pointerPosition_ = canvas; }
  void PointerDown(Vec2 canvas) {
    pointerPosition_ = canvas;
    pointerHeld_ = true;
    pointerDown_ = true;
  }
  void PointerUp(Vec2 canvas) {
    pointerPosition_ = canvas;
    pointerHeld_ = false;
    pointerUp_ = true;
  }
  void SecondaryDown() { secondaryDown_ = true; }
  void SecondaryUp() { secondaryUp_ = true; }
  // A press: down this frame. Held until KeyUp with its plain name, or ReleaseKeys.
  void Key(std::string name) {
    if (name == "backspace") edits_.push_back({{}, true});
    held_.insert(PlainName(name));
    keys_.push_back(std::move(name));
  }
  void KeyUp(std::string_view name) {
    if (auto it = held_.find(PlainName(name)); it != held_.end()) held_.erase(it);
  }
  // Lets go of every held key: the window lost focus, and the releases will go elsewhere.
  void ReleaseKeys() { held_.clear(); }
  void Text(std::string_view utf8) {
    text_ += utf8;
    if (edits_.empty() || edits_.back().erase) edits_.push_back({});
    edits_.back().text += utf8;
  }
  void SetComposition(std::string_view utf8) { composition_ = utf8; }

 private:
  bool pointerHeld_ = false;
  bool pointerDown_ = false;
  bool pointerUp_ = false;
  bool secondaryDown_ = false;
  bool secondaryUp_ = false;
  Vec2 pointerPosition_;
  // The key's name without "ctrl+", "alt+", "super+" or "shift+" before it.
  static std::string PlainName(std::string_view name) {
    const auto plus = name.rfind('+');
    // "keypad +" is a key of its own
    if (plus == std::string_view::npos || plus + 1 == name.size()) return std::string(name);
    return std::string(name.substr(plus + 1));
  }

  std::vector<std::string> keys_;
  std::set<std::string, std::less<>> held_;
  std::string text_;
  std::vector<TextEdit> edits_;
  std::string composition_;
  std::optional<Rect> textField_;
};

}  // namespace engine
