/*
 * Binds the scene names of the interface components to their C++ types in the registry the caller
 * supplies.
 */
#include "engine/ui/ui_registry.h"

#include "engine/io/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/effect_tweener.h"
#include "engine/ui/fade_group.h"
#include "engine/ui/image.h"
#include "engine/ui/image_effect.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/toggle.h"
#include "engine/ui/toggle_group.h"
#include "engine/ui/vertical_layout_group.h"

namespace engine {

// Each string is the type name that scene data must use, so changing one breaks the scenes that
// name it. A new component type needs its header included above and a line here before this
// function makes it known to the registry.
void RegisterUiComponents(ComponentRegistry& registry) {
  registry.Register<Canvas>("Canvas");
  registry.Register<RectTransform>("RectTransform");
  registry.Register<Image>("Image");
  registry.Register<Label>("Label");
  registry.Register<Button>("Button");
  registry.Register<FadeGroup>("FadeGroup");
  registry.Register<Mask>("Mask");
  registry.Register<Toggle>("Toggle");
  registry.Register<ToggleGroup>("ToggleGroup");
  registry.Register<ScrollView>("ScrollView");
  registry.Register<InputField>("InputField");
  registry.Register<ImageEffect>("ImageEffect");
  registry.Register<EffectTweener>("EffectTweener");
  registry.Register<VerticalLayoutGroup>("VerticalLayoutGroup");
}

}  // namespace engine
