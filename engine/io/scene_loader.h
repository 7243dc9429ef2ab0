// Builds object trees from scene and template JSON (one format for both; docs/data-formats.md).
//
// The whole tree is built detached, so no hook runs before every field is set and every child
// exists; the caller attaches the root and the hooks then run in tree order. On any error
// nothing is returned: a half-built tree is never attached.
//
// Most code goes through Resources (engine/io/resources.h), which finds, parses and caches the
// files and logs the error lines; these functions are the part that needs no files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/io/component_registry.h"

namespace engine {

// A parsed scene or template file.
struct SceneDocument {
  std::string file;          // how error lines name it ("assets/Scenes/SceneGame.json")
  std::string templatePath;  // "Prefabs/Game/customCan" for a template; empty for a scene
  nlohmann::json root;
};

// Parses `text` (invalid UTF-8 is replaced first). On failure returns nullopt with `error`
// set to "FILE: parse error at line L, column C: ...". Any bytes are safe to pass.
std::optional<SceneDocument> ParseSceneDocument(std::string_view text, std::string file,
                                                std::string templatePath, std::string& error);

// Finds a template by resource path: the document (which must stay alive for the whole build),
// or nullptr with `error` saying why ("cannot read assets/Resources/X.json (...)").
using TemplateLookup =
    std::function<const SceneDocument*(std::string_view templatePath, std::string& error)>;

// Builds `document` into a detached tree of `engine`: no hook has run when it returns. On
// failure returns nullptr with `error` set to one line, "FILE: OBJECT/PATH: what went wrong"
// (no module prefix: the caller logs it). `parentPath` prefixes the object paths in errors,
// for a tree that will go under an existing object. Never throws.
std::shared_ptr<GameObject> BuildDetachedTree(Engine& engine, const ComponentRegistry& registry,
                                              const TemplateLookup& templates,
                                              const SceneDocument& document, std::string& error,
                                              std::string_view parentPath = {});

}  // namespace engine
