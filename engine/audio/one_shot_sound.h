// A sound played once where something happened, for effects that outlive their object (a body
// destroyed by a hit still sounds its crash).
#pragma once

#include <string_view>

#include "engine/core/math.h"

namespace engine {

class Engine;

// Plays `clip` ("Sounds/saw") once on a new root object of the active scene, placed at
// `position` (canvas units), which removes itself when the sound ends (or at once when the clip
// cannot play). A scene load ends it with the scene. Main thread only.
void PlayClipAtPoint(Engine& engine, std::string_view clip, Vec2 position, float volume = 1);

}  // namespace engine
