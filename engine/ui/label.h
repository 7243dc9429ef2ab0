// A text label: UTF-8 text drawn inside its rect, broken at '\n' and, when wrap is on, at the
// spaces between words to fit the rect's width (line_breaks.h; the renderer's text cache lays
// the lines out).
#pragma once

#include <string>

#include "engine/ui/graphic.h"

namespace engine {

class FieldReader;

// A component whose text the input scripts can read ("expect text"): labels, input fields.
class TextSource {
 public:
  virtual const std::string& text() const = 0;

 protected:
  ~TextSource() = default;
};

class Label : public Graphic, public TextSource {
 public:
  float fontSize = 32;  // canvas units
  TextAlign align = TextAlign::Center;
  TextVAlign valign = TextVAlign::Middle;
  bool wrap = true;
  // The string-table key of the text, for labels of the engine's own screens: each time the
  // label is activated its text becomes the key's text from the TextLookup service (when there
  // is one that knows the key). The game's screens use its LocalizingLabel instead.
  std::string key;
  // False for a text that is not for translation: a name, a number, a player's input. Only
  // the check that every visible word is in the player's language reads it.
  bool translate = true;

  // Fields: "text", "fontSize", "color", "raycastTarget", "wrap", "alignment" (one of
  // "UpperLeft" ... "LowerRight", or "Left" | "Center" | "Right"), "valign" ("Top" | "Middle" |
  // "Bottom"; overrides the vertical part of "alignment"), "key", "translate".
  void ReadFields(FieldReader& reader);

  const std::string& text() const override { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }

  bool BuildDrawItem(const GraphicPlacement& placement, DrawItem& out) const override;

 protected:
  void OnActivated() override;

 private:
  std::string text_;
};

}  // namespace engine
