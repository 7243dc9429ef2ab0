// Registers every interface component type with the scene loader.
#pragma once

namespace engine {

class ComponentRegistry;

// "Canvas", "RectTransform", "Image", "Label", "Button", "FadeGroup", "Mask",
// and the widgets.
void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace engine
