#include "engine/ui/input_field.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "engine/io/component_registry.h"
#include "engine/ui/label.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

// Two fields, "name" (tapped at its centre, kNameAt) and "other", each with a text label and a
// placeholder.
class InputFieldTest : public test::UiFixture {
 protected:
  static constexpr Vec2 kNameAt{300, 540};
  static constexpr Vec2 kOtherAt{300, 240};

  InputFieldTest() {
    canvas = MakeCanvas("Canvas");
    field = MakeField("name", {100, 500, 400, 80}, 0);
    other = MakeField("other", {100, 200, 400, 80}, 0);
    field->OnValueChanged.Add([this](const std::string& t) { log.push_back("changed " + t); });
    field->OnEndEdit.Add([this](const std::string& t) { log.push_back("end " + t); });
    Frame();
  }
  // The engine outlives `log`, and deactivating a focused field at teardown ends its edit.
  ~InputFieldTest() override {
    field->OnValueChanged.Clear();
    field->OnEndEdit.Clear();
  }

  InputField* MakeField(const std::string& name, Rect r, int limit) {
    GameObject* o = &MakeImage(name, canvas, r)->gameObject();
    MakeRect("text", o, {0, 0, r.w, r.h})->AddComponent<Label>();
    MakeRect("placeholder", o, {0, 0, r.w, r.h})->AddComponent<Label>()->SetText("Your name");
    auto made = std::make_shared<InputField>();
    const nlohmann::json fields{
        {"textComponent", "text"}, {"placeholder", "placeholder"}, {"characterLimit", limit}};
    FieldReader reader(fields);
    made->ReadFields(reader);
    EXPECT_TRUE(reader.ok());
    o->AddComponent(made);
    return made.get();
  }

  void Type(const std::string& text) {
    input->Text(text);
    Frame();
  }
  void Erase(int n) {
    for (int i = 0; i < n; ++i)
      input->Key("backspace");
    Frame();
  }
  std::string Shown(const InputField* f) const { return f->textComponent()->text(); }
  bool PlaceholderShown(const InputField* f) const {
    return f->gameObject().Find("placeholder")->activeSelf();
  }

  GameObject* canvas = nullptr;
  InputField* field = nullptr;
  InputField* other = nullptr;
  Log log;
};

TEST_F(InputFieldTest, TypingGoesOnlyIntoTheTappedField) {
  Type("ignored");
  EXPECT_EQ(field->text(), "");
  EXPECT_TRUE(PlaceholderShown(field));

  Tap(kNameAt);
  ASSERT_TRUE(field->focused());
  Type("Bo\nb");  // a one-line field drops control characters
  EXPECT_EQ(field->text(), "Bob");
  EXPECT_EQ(Shown(field), "Bob");
  EXPECT_FALSE(PlaceholderShown(field));
  EXPECT_EQ(TextOf(field->gameObject()), "Bob");
  EXPECT_EQ(other->text(), "");
  EXPECT_EQ(log, (Log{"changed Bob"}));
}

TEST_F(InputFieldTest, AnEditEndsOnReturnOnATapElsewhereAndWhenAnotherFieldTakesFocus) {
  Tap(kNameAt);
  Type("a");
  input->Key("return");
  Frame();
  EXPECT_FALSE(field->focused());
  Type("b");
  EXPECT_EQ(field->text(), "a");

  Tap(kNameAt);
  Tap({600, 1000});  // empty canvas
  EXPECT_FALSE(field->focused());

  Tap(kNameAt);
  Tap(kOtherAt);
  EXPECT_FALSE(field->focused());
  EXPECT_TRUE(other->focused());
  Type("c");
  EXPECT_EQ(other->text(), "c");
  EXPECT_EQ(log, (Log{"changed a", "end a", "end a", "end a"}));
}

// An input method's composition shows after the text, within the limit, but is typed only
// when the method commits it; a tap elsewhere that brings the commit in its own frame (a page's
// input method hands it over as the focus leaves) still puts it in before the edit ends.
TEST_F(InputFieldTest, AComposedSyllableShowsUntilItIsCommitted) {
  field->characterLimit = 3;
  Tap(kNameAt);
  input->SetComposition("ㅎ");
  Frame();
  EXPECT_EQ(Shown(field), "ㅎ");
  EXPECT_FALSE(PlaceholderShown(field));
  EXPECT_EQ(field->text(), "");
  input->SetComposition("");
  input->Text("하");
  Frame();
  input->SetComposition("늘늘늘");
  Frame();
  EXPECT_EQ(Shown(field), "하늘늘");
  EXPECT_EQ(field->text(), "하");

  input->SetComposition("");
  input->Text("늘");
  Tap({600, 1000});
  EXPECT_FALSE(field->focused());
  EXPECT_EQ(field->text(), "하늘");
  EXPECT_EQ(Shown(field), "하늘");
  EXPECT_EQ(log, (Log{"changed 하", "changed 하늘", "end 하늘"}));
}

// The window takes text (a phone's keyboard) only while a field is edited, placed at it.
TEST_F(InputFieldTest, OnlyTheFieldBeingEditedAsksForText) {
  engine.RunFrame(1.0 / 60);
  EXPECT_FALSE(input->textField());
  Tap(kNameAt);
  engine.RunFrame(1.0 / 60);
  ASSERT_TRUE(input->textField());
  EXPECT_EQ(*input->textField(), (Rect{100, 500, 400, 80}));
  input->BeginFrame();
  input->Key("return");
  engine.RunFrame(1.0 / 60);
  EXPECT_FALSE(input->textField());
}

struct EraseCase {
  const char* typed;
  int backspaces;
  const char* left;
};

void PrintTo(const EraseCase& c, std::ostream* out) {
  *out << "'" << c.typed << "' less " << c.backspaces;
}

class InputFieldErase : public InputFieldTest, public testing::WithParamInterface<EraseCase> {};

TEST_P(InputFieldErase, BackspaceRemovesWholeCharacters) {
  Tap(kNameAt);
  Type(GetParam().typed);
  Erase(GetParam().backspaces);
  EXPECT_EQ(field->text(), GetParam().left);
  EXPECT_EQ(Shown(field), GetParam().left);
}

INSTANTIATE_TEST_SUITE_P(Utf8, InputFieldErase,
                         testing::Values(EraseCase{"café", 1, "caf"}, EraseCase{"한글", 1, "한"},
                                         EraseCase{"a😀", 1, "a"}, EraseCase{"é한", 2, ""},
                                         EraseCase{"ab", 5, ""}));

// A fast typist, or a slow frame: Backspaces and letters arrive in one frame, and the field
// takes them in the order they came, as one change.
TEST_F(InputFieldTest, TypingAndBackspacesInOneFrameApplyInOrder) {
  Tap(kNameAt);
  Type("Biscuit");
  for (int i = 0; i < 7; ++i)
    input->Key("backspace");
  input->Text("Haze");
  input->Key("backspace");
  input->Text("el");
  Frame();
  EXPECT_EQ(field->text(), "Hazel");
  EXPECT_EQ(log, (Log{"changed Biscuit", "changed Hazel"}));
}

struct LimitCase {
  int limit;
  std::vector<std::string> typed;  // one frame each
  const char* kept;
};

void PrintTo(const LimitCase& c, std::ostream* out) {
  *out << "limit " << c.limit;
}

class InputFieldLimit : public InputFieldTest, public testing::WithParamInterface<LimitCase> {};

TEST_P(InputFieldLimit, TheLimitCountsCharactersNotBytes) {
  field->characterLimit = GetParam().limit;
  Tap(kNameAt);
  for (const auto& t : GetParam().typed)
    Type(t);
  EXPECT_EQ(field->text(), GetParam().kept);
  field->SetText("가나다라마바");
  EXPECT_EQ(field->text(), std::string("가나다라마바").substr(0, 3 * GetParam().limit));
}

INSTANTIATE_TEST_SUITE_P(Utf8, InputFieldLimit,
                         testing::Values(LimitCase{3, {"가나다라"}, "가나다"},
                                         LimitCase{3, {"ab", "éé"}, "abé"},
                                         LimitCase{3, {"abc", "é"}, "abc"},
                                         LimitCase{4, {"😀😀", "😀😀😀"}, "😀😀😀😀"}));

TEST_F(InputFieldTest, ANonInteractableFieldIgnoresTaps) {
  field->interactable = false;
  Tap(kNameAt);
  Type("x");
  EXPECT_FALSE(field->focused());
  EXPECT_EQ(field->text(), "");
  EXPECT_TRUE(log.empty());
}

TEST_F(InputFieldTest, TheCaretBlinksOnlyWhileFocused) {
  GameObject* caret = field->gameObject().Find("text/caret");
  ASSERT_NE(caret, nullptr);
  EXPECT_FALSE(caret->activeSelf());
  Tap(kNameAt);
  std::vector<bool> seen;  // a quarter of a second into each half-second phase
  for (int f = 1; f <= 120; ++f) {
    Frame();
    if (f % 30 == 15) seen.push_back(caret->activeSelf());
  }
  EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false}));
  // Nothing typed: the caret stands before the centred placeholder, clear of its first letter.
  const auto* rect = caret->GetComponent<RectTransform>();
  const float placeholderSize =
      field->gameObject().Find("placeholder")->GetComponent<Label>()->fontSize;
  EXPECT_LT(rect->anchoredPosition.x + rect->sizeDelta.x / 2, -2 * placeholderSize);
  Type("abc");
  const float after = caret->GetComponent<RectTransform>()->anchoredPosition.x;
  Erase(1);
  EXPECT_LT(caret->GetComponent<RectTransform>()->anchoredPosition.x, after)
      << "the caret follows the end of the text";
  field->Unfocus();
  EXPECT_FALSE(caret->activeSelf());
}

}  // namespace
}  // namespace engine
