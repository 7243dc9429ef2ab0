/*
 * Maps resource paths and scene names to files under the asset root, keeps what was read or why it
 * failed, and builds object trees from the parsed documents. Each kind of data has its own map
 * whose entries are never erased, so the pointers and references handed out stay good as the maps
 * grow. The private lookups hand back an error text silently, and their public callers pass it to
 * the once-only reporting. Instantiating, cloning and scene loading share one path: find the
 * document, build the whole tree detached, then attach it as the last step.
 */
#include "engine/io/resources.h"

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>

#include "engine/io/file_util.h"
#include "engine/io/utf8.h"

namespace engine {
namespace {

// A path below Resources/: relative, no empty, "." or ".." steps, so data can never reach
// outside the asset folder.
bool IsResourcePath(std::string_view path) {
  // A backslash is a separator on Windows, and a NUL would cut the name short in a system call;
  // either could make the opened file differ from the path checked here.
  if (path.empty() || path.find('\\') != std::string_view::npos ||
      path.find('\0') != std::string_view::npos) {
    return false;
  }
  // Takes one step per pass: "Data/strings" gives "Data", then "strings", and is accepted. A
  // leading, doubled or trailing slash gives an empty step, so "/a", "a//b" and "a/" are all
  // refused, which also rules out absolute paths.
  while (true) {
    const std::size_t slash = path.find('/');
    const std::string_view step = path.substr(0, slash);
    if (step.empty() || step == "." || step == "..") return false;
    if (slash == std::string_view::npos) return true;
    path.remove_prefix(slash + 1);
  }
}

// The fallback is static because a reference to it is returned and must outlive the call.
const ComponentRegistry& RegistryOf(Engine& engine) {
  // Without the service every component type is unknown, which the load reports.
  static const ComponentRegistry kEmpty;
  const ComponentRegistry* registry = engine.Service<ComponentRegistry>();
  return registry ? *registry : kEmpty;
}

}  // namespace

Resources::Resources(Engine& engine, std::filesystem::path assetRoot)
    : engine_(engine), assetRoot_(std::move(assetRoot)) {}

// Normalizes the text only, without touching the disk, so it also works for files that do not
// exist.
std::string Resources::Shown(const std::filesystem::path& file) const {
  return ToValidUtf8(file.lexically_normal().string());
}

void Resources::Report(const std::string& line) {
  // The whole line is the key, so one missing template can be printed twice: once with the
  // "resources:" prefix and once with "loader:".
  if (!reported_.insert(line).second) return;
  std::fprintf(stderr, "%s\n", Printable(line).c_str());  // paths come from data files
}

// A failure is stored as an entry without a document, so later calls return the same error without
// reading the disk. The returned pointer aims into a map node, which later insertions do not move;
// a build relies on this, since nested templates may be added to the map while an outer document
// is still in use.
const SceneDocument* Resources::Document(std::map<std::string, CachedDocument, std::less<>>& cache,
                                         std::string_view key, const std::filesystem::path& file,
                                         std::string templatePath, std::string& error) {
  auto it = cache.find(key);
  if (it == cache.end()) {
    CachedDocument entry;
    int readError = 0;
    const std::optional<std::string> bytes = io_detail::ReadWholeFile(file, readError);
    if (!bytes) {
      entry.error = Shown(file) + ": cannot read (" + io_detail::ErrorText(readError) + ")";
    } else {
      entry.document =
          ParseSceneDocument(*bytes, Shown(file), std::move(templatePath), entry.error);
    }
    it = cache.emplace(std::string(key), std::move(entry)).first;
  }
  if (!it->second.document) {
    error = it->second.error;
    return nullptr;
  }
  return &*it->second.document;
}

const SceneDocument* Resources::LookUpTemplate(std::string_view path, std::string& error) {
  // Checked before the cache, so a malformed path never becomes an entry or part of a file name.
  if (!IsResourcePath(path)) {
    error = "not a resource path";
    return nullptr;
  }
  const std::filesystem::path file = assetRoot_ / "Resources" / (std::string(path) + ".json");
  // The path is both the cache key and the document's template path, which the build puts on the
  // root object and Clone later reads back.
  return Document(templates_, path, file, std::string(path), error);
}

const SceneDocument* Resources::Template(std::string_view path) {
  std::string error;
  const SceneDocument* document = LookUpTemplate(path, error);
  if (!document) Report("resources: template '" + ToValidUtf8(path) + "': " + error);
  return document;
}

const SceneDocument* Resources::LookUpScene(std::string_view name, std::string& error) {
  if (name.empty() || name.find_first_of("/\\") != std::string_view::npos || name == "." ||
      name == ".." || name.find('\0') != std::string_view::npos) {
    error = "not a scene name";
    return nullptr;
  }
  const std::filesystem::path file = assetRoot_ / "Scenes" / (std::string(name) + ".json");
  // A scene has no template path, so Clone refuses its root unless that root is itself a template
  // reference.
  return Document(scenes_, name, file, std::string(), error);
}

const SceneDocument* Resources::Scene(std::string_view name) {
  std::string error;
  const SceneDocument* document = LookUpScene(name, error);
  if (!document) Report("resources: scene '" + ToValidUtf8(name) + "': " + error);
  return document;
}

const std::string& Resources::Text(std::string_view path) {
  static const std::string kNone;
  // An entry without a value records a failure, while an empty file is stored as an empty text: an
  // empty .csv is a success and the .txt is not tried.
  auto it = texts_.find(path);
  if (it == texts_.end()) {
    std::optional<std::string> text;
    std::string why = "not a resource path";
    if (IsResourcePath(path)) {
      why = "no .csv or .txt file";
      for (const char* extension : {".csv", ".txt"}) {
        const std::filesystem::path file =
            assetRoot_ / "Resources" / (std::string(path) + extension);
        int readError = 0;
        text = io_detail::ReadWholeFile(file, readError);
        if (text) break;
        // Only a missing file moves on to the next extension. A .csv that exists but cannot be
        // read ends the search, so a .txt beside it does not hide the problem.
        if (readError != ENOENT) {
          why = Shown(file) + ": cannot read (" + io_detail::ErrorText(readError) + ")";
          break;
        }
      }
    }
    if (!text) Report("resources: text '" + ToValidUtf8(path) + "': " + why);
    it = texts_.emplace(std::string(path), std::move(text)).first;
  }
  return it->second ? *it->second : kNone;
}

// Checks only that a regular file exists and does not open it. An empty string in the map marks a
// clip that was not found.
std::string Resources::SoundPath(std::string_view path) {
  auto it = sounds_.find(path);
  if (it == sounds_.end()) {
    std::string found;
    if (IsResourcePath(path)) {
      for (const char* extension : {".ogg", ".wav"}) {
        const std::filesystem::path file =
            assetRoot_ / "Resources" / (std::string(path) + extension);
        // With an error code the check does not throw; a file that cannot be examined counts as
        // absent.
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) {
          found = file.string();
          break;
        }
      }
    }
    if (found.empty()) {
      Report("resources: sound '" + ToValidUtf8(path) + "': no .ogg or .wav file under " +
             Shown(assetRoot_ / "Resources"));
    }
    it = sounds_.emplace(std::string(path), std::move(found)).first;
  }
  return it->second;
}

GameObject* Resources::BuildAndAttach(Engine& engine, const SceneDocument& document,
                                      GameObject* parent, const GameObject* copyOf) {
  // Nested references go through the same template cache, and their errors come back as text to be
  // reported once, with the outer object's location.
  const TemplateLookup lookup = [this](std::string_view path, std::string& error) {
    return LookUpTemplate(path, error);
  };
  std::string error;
  std::shared_ptr<GameObject> root =
      BuildDetachedTree(engine, RegistryOf(engine), lookup, document, error);
  if (!root) {
    Report("loader: " + error);
    return nullptr;
  }
  if (copyOf) {
    // Set while detached, so an inactive copy runs no hook at all.
    root->SetName(copyOf->name());
    root->SetActive(copyOf->activeSelf());
    root->localPosition = copyOf->localPosition;
    root->localScale = copyOf->localScale;
    root->localRotation = copyOf->localRotation;
  }
  // Attaching can run hooks, so it comes after every step that can fail or change the root.
  return engine.Attach(std::move(root), parent);
}

// Only the root's name, active flag and transform come from the original; children added or
// changed since it was built are not carried over.
GameObject* Resources::Clone(const GameObject& original, GameObject* parent) {
  const std::string& path = original.templatePath();
  if (path.empty()) {
    Report("loader: cannot clone '" + ToValidUtf8(original.name()) +
           "': not built from a template");
    return nullptr;
  }
  std::string error;
  const SceneDocument* document = LookUpTemplate(path, error);
  if (!document) {
    Report("loader: template '" + ToValidUtf8(path) + "': " + error);
    return nullptr;
  }
  // A parent may belong to another engine than the one given at construction; the copy must be
  // created in the parent's.
  return BuildAndAttach(parent ? parent->engine() : engine_, *document, parent, &original);
}

GameObject* Resources::Instantiate(std::string_view templatePath, GameObject* parent) {
  std::string error;
  const SceneDocument* document = LookUpTemplate(templatePath, error);
  if (!document) {
    Report("loader: template '" + ToValidUtf8(templatePath) + "': " + error);
    return nullptr;
  }
  return BuildAndAttach(parent ? parent->engine() : engine_, *document, parent);
}

bool Resources::LoadScene(Engine& engine, const std::string& name) {
  std::string error;
  const SceneDocument* document = LookUpScene(name, error);
  if (!document) {
    Report("loader: scene '" + ToValidUtf8(name) + "': " + error);
    return false;
  }
  // Uses the engine passed in, not the stored one, for both the component registry and the
  // attachment.
  return BuildAndAttach(engine, *document, nullptr) != nullptr;
}

}  // namespace engine
