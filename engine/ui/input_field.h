// A one-line text entry: a tap focuses it, typed text goes in while it is focused, a tap
// anywhere else (or "return") ends the edit.
//
// The keyboard focus reaches it too (FocusTarget): arriving there starts the edit, Return or
// Space there starts it again after Return ended it, and while editing it keeps every key but
// Tab, Shift+Tab and Escape for itself.
//
// Scene fields ("InputField"): "text", "characterLimit" (code points, 0 = no limit),
// "interactable", "focusable" (default true), "textComponent" (child path of the Label that shows
// the text), "placeholder" (child path of an object shown while the text is empty).
//
// Only the focused field reads Input; focusing one field ends the edit of any other. While
// focused it asks Input for text every frame (a phone's keyboard, an input method's window at
// the field) and shows what an input method is composing after its text, until that is typed. Text
// is kept as valid UTF-8 without control characters, and the limit never cuts a character in two.
// While focused, a caret blinks after the text every 0.5 s of real time: a thin Image on a
// child object "caret" of the text label, placed by an estimate of the text's width (the
// interface layer has no font metrics; the estimate suits one line of NanumGothic). With nothing
// typed it stands before the placeholder's text (a Label laid out like the text label).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/input.h"
#include "engine/ui/focus_target.h"
#include "engine/ui/label.h"
#include "engine/ui/pointer_events.h"

namespace engine {

class FieldReader;
class Image;

class InputField : public Component,
                   public PointerDownHandler,
                   public PointerClickHandler,
                   public TextSource,
                   public FocusTarget {
 public:
  void ReadFields(FieldReader& reader);

  const std::string& text() const override { return text_; }
  // Replaces the text (repaired, control characters dropped, cut to the limit); raises
  // OnValueChanged when that changes it.
  void SetText(std::string_view text);
  void SetTextWithoutNotify(std::string_view text);

  int characterLimit = 0;
  bool interactable = true;
  bool focusable = true;

  // Raised with the new text after every change.
  Event<const std::string&> OnValueChanged;
  // Raised with the text when an edit ends: "return", a tap elsewhere, Unfocus, another field
  // taking the focus, or the field being deactivated.
  Event<const std::string&> OnEndEdit;

  bool focused() const { return focused_; }
  // Focuses the field when it is interactable; ends the edit of any other focused field.
  void Focus();
  // Ends the edit (raises OnEndEdit) when focused; otherwise nothing.
  void Unfocus();

  bool IsInteractable() const;
  Label* textComponent() const { return label_.get(); }

  // Takes the press itself, so a scroll view or other press handler above it cannot take the
  // gesture and swallow the click.
  void OnPointerDown(const PointerEvent&) override {}
  void OnPointerClick(const PointerEvent& event) override;

  void OnSubmit() override;
  bool AcceptsFocus() const override { return focusable && IsInteractable(); }
  bool ClaimsKey(std::string_view key) const override;
  void OnFocusChanged(bool focused) override;

 protected:
  void OnCreated() override;
  void OnDeactivated() override;
  void OnFrame() override;

 private:
  void Change(std::string text, bool notify);
  // This frame's typing and Backspaces, in the order they came, as one change.
  void Type(const std::vector<Input::TextEdit>& edits);
  // The text, then what an input method is composing, within the limit.
  std::string Shown() const;
  // Label text, placeholder and caret from the current state.
  void Show();
  void MakeCaret();
  void PlaceCaret();

  std::string text_;
  std::string composition_;  // shown after the text while focused; never part of text()
  std::string labelPath_;
  std::string placeholderPath_;
  Ref<Label> label_;
  Ref<GameObject> placeholder_;
  Ref<GameObject> caret_;
  bool focused_ = false;
  double focusTime_ = 0;  // real seconds when the caret started blinking
  // The frame whose keys started the edit from the keyboard: the Return or Space that did it is
  // not also typed or taken as the end of the edit.
  std::uint64_t keyFocusFrame_ = 0;
};

}  // namespace engine
