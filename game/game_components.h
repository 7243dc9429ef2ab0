// Every game component that scene and template files can name, by its type name.
#pragma once

#include <string>
#include <vector>

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterGameComponents(engine::ComponentRegistry& registry);

// The scenes of the build, in build order (BuildSettings::Current().scenes, from build.json).
const std::vector<std::string>& BuildList();
// The build list with `scene` too: a development scene goes after the shipped ones, where
// nothing in the flow ever reaches it. A shipped scene changes nothing.
std::vector<std::string> BuildListWith(const std::string& scene);

}  // namespace game
