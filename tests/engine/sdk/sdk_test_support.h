// For tests of the stand-in SDKs that show their shipped screens (consent form, ad overlay).
#pragma once

#include <memory>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/io/component_registry.h"
#include "engine/io/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_registry.h"

namespace engine::test {

// Lets `engine` build the shipped templates under assets/Resources/Prefabs/Sdk.
inline void ProvideShippedTemplates(Engine& engine) {
  auto registry = std::make_shared<ComponentRegistry>();
  RegisterUiComponents(*registry);
  engine.Provide(registry);
  engine.Provide(std::make_shared<Resources>(engine, BK_SOURCE_ASSETS));
}

// The button at `path`, or nullptr when the object or its button is missing.
inline Button* ButtonAt(const Engine& engine, std::string_view path) {
  GameObject* object = engine.Find(path);
  return object ? object->GetComponent<Button>() : nullptr;
}

}  // namespace engine::test
