// Game data by resource path, read from the asset folder once and kept.
//
//   assets/Resources/<path>.json        templates   ("Prefabs/Game/customCan")
//   assets/Resources/<path>.csv | .txt  text        ("Data/strings")
//   assets/Resources/<path>.ogg | .wav  sound clips ("Sounds/chick")
//   assets/Scenes/<Name>.json           scenes      ("SceneGame")
//
// Provided to the engine as a service: engine.Provide(std::make_shared<Resources>(engine, root)).
// Components are made through the engine's ComponentRegistry service.
//
// Errors (missing file, bad JSON, bad tree) are one stderr line each, printed the first time
// they happen; what failed is remembered, so a missing file is not looked for again and a
// broken template fails every time without repeating its line. Main thread only.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/io/scene_loader.h"

namespace engine {

class Resources {
 public:
  // `assetRoot` is the folder holding Resources/ and Scenes/; it is not checked until used.
  // `engine` must outlive this object.
  Resources(Engine& engine, std::filesystem::path assetRoot);

  const std::filesystem::path& assetRoot() const { return assetRoot_; }

  // The parsed template at `path` (no extension), or nullptr. Kept until this object goes.
  const SceneDocument* Template(std::string_view path);
  // The parsed scene `name` (a plain file name, no folders), or nullptr.
  const SceneDocument* Scene(std::string_view name);
  // The bytes of <path>.csv, else <path>.txt, or an empty string when neither exists. The
  // reference stays valid until this object goes.
  const std::string& Text(std::string_view path);
  // The file of sound clip <path>.ogg, else <path>.wav, or empty when neither exists.
  std::string SoundPath(std::string_view path);

  // Builds template `templatePath` and attaches it as the last child of `parent` (nullptr: a
  // root of the active scene); its hooks run inside the call. nullptr on any error, with
  // nothing attached.
  GameObject* Instantiate(std::string_view templatePath, GameObject* parent);
  // A copy of `original` as the last child of `parent`: the template it was built from, built
  // again, with the original's name, active state and transform. Component state changed since
  // loading (a rectangle moved in code, say) is not copied. Hooks run on attaching, as for
  // Instantiate, and none at all while the copy is inactive. nullptr with a line when `original`
  // was not built from a template or the build fails.
  GameObject* Clone(const GameObject& original, GameObject* parent);

  // Builds scene `name` and attaches it as a root of `engine`, for Engine::SetSceneBuilder:
  //   engine.SetSceneBuilder([&r](Engine& e, const std::string& n) { return r.LoadScene(e, n); });
  // false on any error, with nothing attached.
  bool LoadScene(Engine& engine, const std::string& name);

 private:
  struct CachedDocument {
    std::optional<SceneDocument> document;
    std::string error;  // why `document` is empty
  };

  // The document behind `key` in `cache`, reading `file` the first time; nullptr with `error`.
  const SceneDocument* Document(std::map<std::string, CachedDocument, std::less<>>& cache,
                                std::string_view key, const std::filesystem::path& file,
                                std::string templatePath, std::string& error);
  // The template for a nested reference: like Template but leaves logging to the loader.
  const SceneDocument* LookUpTemplate(std::string_view path, std::string& error);
  const SceneDocument* LookUpScene(std::string_view name, std::string& error);
  GameObject* BuildAndAttach(Engine& engine, const SceneDocument& document, GameObject* parent,
                             const GameObject* copyOf = nullptr);
  // Prints `line` on stderr unless it was printed before.
  void Report(const std::string& line);
  std::string Shown(const std::filesystem::path& file) const;

  Engine& engine_;
  std::filesystem::path assetRoot_;
  std::map<std::string, CachedDocument, std::less<>> templates_;
  std::map<std::string, CachedDocument, std::less<>> scenes_;
  std::map<std::string, std::optional<std::string>, std::less<>> texts_;
  std::map<std::string, std::string, std::less<>> sounds_;
  std::set<std::string, std::less<>> reported_;
};

}  // namespace engine
