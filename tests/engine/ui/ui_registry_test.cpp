/*
 * Checks that JSON fields reach the interface components and that bad values are refused. The
 * tests go through Load, which fills a fresh registry, runs the factory for the named type and
 * hands back null on a rejection, so a test first asks whether it got a pointer. After that it
 * looks at chosen members of the component.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/io/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/fade_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_registry.h"

namespace engine {
namespace {

using nlohmann::json;

// Builds a component by type name as the scene loader does; nullptr when the data is rejected.
template <class T>
std::shared_ptr<T> Load(const char* type, const json& fields) {
  ComponentRegistry registry;
  RegisterUiComponents(registry);
  const auto* factory = registry.Find(type);
  if (!factory) return nullptr;
  FieldReader reader(fields, type);
  auto component = (*factory)(reader);
  reader.ReportUnreadFields();
  // Asked last, so that it follows both the factory's reading and the report of unread fields.
  if (!reader.ok()) return nullptr;
  // Also null when the factory built something other than a T, so a type name tied to the wrong
  // class fails the test as well.
  return std::dynamic_pointer_cast<T>(component);
}

TEST(UiFields, EveryFieldOfTheCoreTypesIsRead) {
  auto rt = Load<RectTransform>("RectTransform", {{"anchorMin", {0, 0}},
                                                  {"anchorMax", {1, 0}},
                                                  {"pivot", {0, 1}},
                                                  {"anchoredPosition", {5, 6}},
                                                  {"sizeDelta", {-10, 40}}});
  ASSERT_TRUE(rt);
  EXPECT_EQ(rt->anchorMax, (Vec2{1, 0}));
  // A size delta may be negative, so -10 must arrive unclamped.
  EXPECT_EQ(rt->sizeDelta, (Vec2{-10, 40}));

  auto image = Load<Image>("Image", {{"sprite", "game/gauge"},
                                     {"color", {1, 0, 0, 0.5}},
                                     {"raycastTarget", false},
                                     {"fillAmount", 0.3},
                                     {"fillMethod", "Vertical"},
                                     {"fillOrigin", 1},
                                     {"preserveAspect", true}});
  ASSERT_TRUE(image);
  EXPECT_EQ(image->fillMethod, FillMethod::Vertical);
  EXPECT_EQ(image->fillOrigin, 1);
  EXPECT_FALSE(image->raycastTarget);

  auto button = Load<Button>("Button", {{"interactable", false}, {"pressedColor", "#808080"}});
  ASSERT_TRUE(button);
  EXPECT_FALSE(button->interactable);
  // Checks only that a colour is present, not which one it is.
  ASSERT_TRUE(button->pressedColor);

  auto group = Load<FadeGroup>("FadeGroup",
                               {{"alpha", 0}, {"interactable", false}, {"blocksRaycasts", false}});
  ASSERT_TRUE(group);
  EXPECT_FALSE(group->blocksRaycasts);

  // These two load from an empty object, and as plain Component since nothing specific to their
  // type is checked.
  for (const char* type : {"Canvas", "Mask"})
    EXPECT_TRUE(Load<Component>(type, json::object())) << type;
}

TEST(UiFields, BadValuesFailTheLoad) {
  // An origin of 1 loads in the test above, so 2 is the first whole number past the range.
  EXPECT_FALSE(Load<Image>("Image", {{"fillOrigin", 2}}));
  EXPECT_FALSE(Load<Image>("Image", {{"fillMethod", "Radial360"}}));
  EXPECT_FALSE(Load<Label>("Label", {{"alignment", "Middle"}}));
}

struct AlignCase {
  json fields;
  TextAlign align;
  TextVAlign valign;
};

// A two-part name such as UpperRight sets both axes, here Right and Top. A bare Right sets the
// horizontal one and the vertical stays Middle. An explicit valign wins over the name, so
// UpperCenter with Bottom gives Center and Bottom.
TEST(UiFields, LabelAlignmentAcceptsBothSpellings) {
  const AlignCase cases[] = {
      {{{"alignment", "UpperRight"}}, TextAlign::Right, TextVAlign::Top},
      {{{"alignment", "LowerLeft"}}, TextAlign::Left, TextVAlign::Bottom},
      {{{"alignment", "Right"}}, TextAlign::Right, TextVAlign::Middle},
      {{{"alignment", "Left"}, {"valign", "Bottom"}}, TextAlign::Left, TextVAlign::Bottom},
      {{{"alignment", "UpperCenter"}, {"valign", "Bottom"}}, TextAlign::Center, TextVAlign::Bottom},
  };
  for (const AlignCase& c : cases) {
    auto label = Load<Label>("Label", c.fields);
    // The dumped fields tell which row failed, since all rows share this loop.
    ASSERT_TRUE(label) << c.fields.dump();
    EXPECT_EQ(label->align, c.align) << c.fields.dump();
    EXPECT_EQ(label->valign, c.valign) << c.fields.dump();
  }
  auto label = Load<Label>("Label", {{"text", "Hi\nyou"}, {"fontSize", 28}, {"wrap", false}});
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "Hi\nyou");
  EXPECT_FALSE(label->wrap);
}

}  // namespace
}  // namespace engine
