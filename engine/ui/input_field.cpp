/*
 * Runs a text field's edit from focus to end. SetText, SetTextWithoutNotify and Type all end in
 * Change, which stores the text, refreshes the view through Show and then raises the event. Show
 * derives label, placeholder and caret position from the text, the composition and the focus, so
 * it has to follow a change to any of them. OnFrame takes the input while focused and blinks the
 * caret. OnCreated finds the label before MakeCaret, because the caret becomes the label's child.
 */
#include "engine/ui/input_field.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/io/component_registry.h"
#include "engine/io/utf8.h"
#include "engine/ui/fade_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

constexpr double kBlinkPeriod = 1.0;  // real seconds: half shown, half hidden

bool IsContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// Code point starting at `i` in valid UTF-8; advances `i` past it.
char32_t Decode(std::string_view s, std::size_t& i) {
  const auto c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
  // The shift leaves the lead byte's payload bits: masks 0x1F, 0x0F and 0x07 for one, two and
  // three extra bytes. EA B0 80 decodes to 0xAC00.
  char32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra && i < s.size(); ++k)
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return cp;
}

// Valid UTF-8, no ASCII control characters (a one-line field), at most `limit` code points
// (0: any number).
std::string Clean(std::string_view raw, int limit) {
  const std::string valid = ToValidUtf8(raw);
  std::string out;
  out.reserve(valid.size());
  std::size_t count = 0;
  for (std::size_t i = 0; i < valid.size();) {
    const std::size_t start = i;
    const char32_t cp = Decode(valid, i);
    if (cp < 0x20 || cp == 0x7F) continue;
    // Tested after control characters are skipped, so they use up none of the limit: "ab", a tab,
    // then "cd" with limit 3 gives "abc".
    if (limit > 0 && count >= static_cast<std::size_t>(limit)) break;
    out.append(valid, start, i - start);
    ++count;
  }
  return out;
}

// Rough advance of one code point in font-size units: wide for Hangul and CJK, narrow for
// spaces, a little over half an em for Latin (measured on NanumGothic).
float AdvanceOf(char32_t cp) {
  if (cp == U' ') return 0.28f;
  if (cp >= U'A' && cp <= U'Z') return 0.62f;
  if (cp < 0x80) return 0.56f;
  const bool wide = (cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x2E80 && cp <= 0x9FFF) ||
                    (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
                    (cp >= 0xFF00 && cp <= 0xFF60);
  return wide ? 0.92f : 0.55f;
}

// "Ab" at size 20 is (0.62 + 0.56) * 20 = 23.6.
float EstimatedWidth(std::string_view text, float fontSize) {
  float width = 0;
  for (std::size_t i = 0; i < text.size();)
    width += AdvanceOf(Decode(text, i));
  return width * fontSize;
}

// The ancestor itself counts as within; a null object does not, so a tap that hits nothing is
// outside.
bool IsWithin(const GameObject* object, const GameObject& ancestor) {
  for (; object; object = object->parent()) {
    if (object == &ancestor) return true;
  }
  return false;
}

}  // namespace

void InputField::ReadFields(FieldReader& reader) {
  reader.Read("text", text_);
  reader.Read("characterLimit", characterLimit);
  reader.Read("interactable", interactable);
  reader.Read("focusable", focusable);
  reader.Read("textComponent", labelPath_);
  reader.Read("placeholder", placeholderPath_);
}

void InputField::SetText(std::string_view text) {
  Change(Clean(text, characterLimit), true);
}

void InputField::SetTextWithoutNotify(std::string_view text) {
  Change(Clean(text, characterLimit), false);
}

void InputField::Change(std::string text, bool notify) {
  // Equal text returns before Show and the event, so setting the same text again notifies nobody.
  if (text == text_) return;
  text_ = std::move(text);
  Show();
  if (notify) OnValueChanged.Raise(text_);
}

void InputField::Type(const std::vector<Input::TextEdit>& edits) {
  // Edits are gathered in a copy, so a frame with several keys raises OnValueChanged at most once.
  std::string next = text_;
  for (const auto& edit : edits) {
    if (!edit.erase) {
      // The limit applies at each insertion, not at the end: with limit 3 and "abc", typing "d"
      // and then Backspace leaves "ab".
      next = Clean(next + edit.text, characterLimit);
      continue;
    }
    if (next.empty()) continue;
    std::size_t end = next.size() - 1;  // the last character, whole
    // Steps back over continuation bytes to the lead byte. For "a" plus a three-byte character,
    // end goes from 3 to 1 and the erase leaves "a".
    while (end > 0 && IsContinuation(static_cast<unsigned char>(next[end])))
      --end;
    next.erase(end);
  }
  Change(std::move(next), true);
}

bool InputField::IsInteractable() const {
  return interactable && isActiveAndEnabled() && GroupsAllowInteraction(gameObject());
}

void InputField::Focus() {
  if (focused_ || !IsInteractable()) return;
  // The other fields end their edits first, so their OnEndEdit handlers run before this field
  // counts as focused.
  for (const auto& root : engine().roots()) {
    for (InputField* other : root->GetComponentsInChildren<InputField>()) {
      if (other != this) other->Unfocus();
    }
  }
  focused_ = true;
  focusTime_ = engine().time().realTime;
  Show();
}

void InputField::Unfocus() {
  if (!focused_) return;
  // Cleared before the event is raised, so a handler that calls Unfocus again returns at once. The
  // unfinished composition is dropped and is not part of the text reported.
  focused_ = false;
  composition_.clear();
  Show();
  OnEndEdit.Raise(text_);
}

void InputField::OnPointerClick(const PointerEvent&) {
  Focus();
}

void InputField::OnSubmit() {
  if (focused_) return;
  // Only this keyboard route records the frame. A tap goes straight to Focus, so text arriving in
  // the tap's frame can still be typed.
  keyFocusFrame_ = engine().time().frameCount;
  Focus();
}

bool InputField::ClaimsKey(std::string_view key) const {
  // An unfocused field claims nothing, which lets Return or Space reach KeyboardFocus and come
  // back as OnSubmit.
  return focused_ && key != "tab" && key != "shift+tab" && key != "escape";
}

void InputField::OnFocusChanged(bool focused) {
  if (focused) {
    OnSubmit();
  } else {
    Unfocus();
  }
}

void InputField::OnCreated() {
  const std::string where = gameObject().Path();
  if (!labelPath_.empty()) {
    GameObject* o = gameObject().Find(labelPath_);
    if (Label* label = o ? o->GetComponent<Label>() : nullptr) {
      label_ = label->ref<Label>();
    } else {
      std::fprintf(stderr, "ui: input field %s: no label at \"%s\"\n", where.c_str(),
                   labelPath_.c_str());
    }
  }
  if (!placeholderPath_.empty()) {
    if (GameObject* o = gameObject().Find(placeholderPath_)) {
      placeholder_ = o->ref();
    } else {
      std::fprintf(stderr, "ui: input field %s: no placeholder at \"%s\"\n", where.c_str(),
                   placeholderPath_.c_str());
    }
  }
  // A negative limit from data becomes 0, meaning no limit. The initial text is then cleaned
  // directly, without raising OnValueChanged.
  characterLimit = std::max(characterLimit, 0);
  text_ = Clean(text_, characterLimit);
  MakeCaret();
  Show();
}

void InputField::MakeCaret() {
  Label* label = label_.get();
  if (!label) return;
  GameObject* caret = engine().CreateObject("caret", &label->gameObject());
  caret->SetActive(false);
  caret->AddComponent<RectTransform>();
  auto* image = caret->AddComponent<Image>();
  // A tap on the caret must go to what lies beneath it.
  image->raycastTarget = false;
  caret_ = caret->ref();
}

void InputField::PlaceCaret() {
  GameObject* caret = caret_.get();
  Label* label = label_.get();
  if (!caret || !label) return;
  auto* rt = caret->GetComponent<RectTransform>();
  auto* image = caret->GetComponent<Image>();
  if (!rt || !image) return;
  const float ax = label->align == TextAlign::Left     ? 0.0f
                   : label->align == TextAlign::Center ? 0.5f
                                                       : 1.0f;
  const float ay = label->valign == TextVAlign::Bottom   ? 0.0f
                   : label->valign == TextVAlign::Middle ? 0.5f
                                                         : 1.0f;
  const float fontSize = label->fontSize;
  const float gap = fontSize * 0.06f;
  const float boxWidth = [&] {
    const auto* box = label->GetComponent<RectTransform>();
    // Without a box there is no width to clamp to, and infinity leaves the estimate as it is.
    return box ? box->size().x : std::numeric_limits<float>::infinity();
  }();
  const std::string shown = Shown();
  // The caret is anchored at the alignment point, and the text's right end lies (1 - ax) of its
  // width beyond that. Centred text 80 wide at size 20 gives 40 + 1.2; right-aligned text gives
  // just the gap.
  float x = std::min(EstimatedWidth(shown, fontSize), boxWidth) * (1 - ax) + gap;
  // With nothing typed the caret stands before the placeholder's words, not through them.
  const GameObject* placeholder = placeholder_.get();
  const Label* hint = placeholder ? placeholder->GetComponent<Label>() : nullptr;
  // Here the left end is wanted, ax of the width before the anchor: a centred hint 100 wide gives
  // -50 - 2.4 at size 20.
  if (shown.empty() && hint)
    x = -std::min(EstimatedWidth(hint->text(), hint->fontSize), boxWidth) * ax - 2 * gap;
  rt->anchorMin = rt->anchorMax = {ax, ay};
  rt->pivot = {0.5f, ay};
  rt->sizeDelta = {std::max(2.0f, fontSize * 0.08f), fontSize * 1.1f};
  rt->anchoredPosition = {x, 0};
  image->color = label->color;
}

std::string InputField::Shown() const {
  // The composition is held to the limit too, so the label shows no characters that typing would
  // then cut off.
  return composition_.empty() ? text_ : Clean(text_ + composition_, characterLimit);
}

void InputField::Show() {
  const std::string shown = Shown();
  if (Label* label = label_.get()) label->SetText(shown);
  if (GameObject* p = placeholder_.get()) p->SetActive(shown.empty());
  if (GameObject* caret = caret_.get()) {
    // Show only positions the caret of a focused field; OnFrame turns it on. Hiding must happen
    // here, since OnFrame returns early once the focus is gone.
    if (focused_) {
      PlaceCaret();
    } else if (caret->activeSelf()) {
      caret->SetActive(false);
    }
  }
}

void InputField::OnDeactivated() {
  Unfocus();
}

void InputField::OnFrame() {
  if (!focused_) return;
  // Focus checks this only at the start; the field or a group above it may be switched off during
  // the edit.
  if (!IsInteractable()) {
    Unfocus();
    return;
  }
  Input* input = engine().Service<Input>();
  if (!input) return;
  // In the frame of a keyboard start, typing, taps and Return are all skipped, but the text
  // request and the blink below still run.
  if (engine().time().frameCount != keyFocusFrame_) {
    // Typing first, in the order it came: the tap that ends the edit makes an input method
    // hand over what it was composing, in the tap's frame, and that text is still this edit's.
    Type(input->textEdits());
    // Type may already have called Show with the old composition. When that text was committed in
    // this same frame, this second Show stops it appearing twice.
    if (input->composition() != composition_) {
      composition_ = input->composition();
      Show();
    }
    if (input->pointerDown()) {
      const UiSystem* ui = engine().Service<UiSystem>();
      const GameObject* hit = ui ? ui->RaycastAt(input->pointerPosition()) : nullptr;
      if (!IsWithin(hit, gameObject())) {
        Unfocus();
        return;
      }
    }
    // Checked after Type, so OnEndEdit carries characters typed in the same frame as Return.
    if (input->KeyPressed("return") || input->KeyPressed("keypad enter")) {
      Unfocus();
      return;
    }
  }
  if (const auto* rt = GetComponent<RectTransform>()) input->AskForText(rt->WorldRect());
  if (GameObject* caret = caret_.get()) {
    // Counted from the moment of focus, so the caret starts visible: 0.3 s in it shows, and at 1.7
    // s the phase is 0.7 and it is hidden.
    const double phase = std::fmod(engine().time().realTime - focusTime_, kBlinkPeriod);
    const bool visible = phase < kBlinkPeriod / 2;
    if (caret->activeSelf() != visible) caret->SetActive(visible);
  }
}

}  // namespace engine
