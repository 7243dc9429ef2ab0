// Registers every interface component type with the scene loader.
#pragma once

namespace engine {

class ComponentRegistry;

// "Canvas", "RectTransform", "Image", "Text", "Button", "CanvasGroup", "Mask", "RectMask2D",
// and the widgets.
void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace engine
