#include "engine/io/scene_loader.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "engine/io/file_util.h"
#include "engine/io/utf8.h"

namespace engine {
namespace {

// Bounds that keep hostile or runaway data (deep nesting, templates that multiply) from
// exhausting the stack or memory; real scenes stay far below both.
constexpr int kMaxDepth = 128;
constexpr int kMaxObjects = 100000;

const char* KindOf(const nlohmann::json& value) {
  if (value.is_array()) return "an array";
  if (value.is_object()) return "an object";
  if (value.is_string()) return "a string";
  if (value.is_boolean()) return "a boolean";
  if (value.is_number()) return "a number";
  return "null";
}

// One build: the documents being expanded (for cycles) and the first error.
class TreeBuilder {
 public:
  TreeBuilder(Engine& engine, const ComponentRegistry& registry, const TemplateLookup& templates)
      : engine_(engine), registry_(registry), templates_(templates) {}

  std::shared_ptr<GameObject> BuildRoot(const SceneDocument& document,
                                        std::string_view parentPath) {
    if (!document.templatePath.empty()) expanding_.push_back(document.templatePath);
    auto root = BuildObject(document.root, document, std::string(parentPath), 0, 0, nullptr);
    if (root && root->sourceFile().empty()) root->SetSourceFile(document.file);
    if (root && root->templatePath().empty()) root->SetTemplatePath(document.templatePath);
    return root;
  }

  const std::string& error() const { return error_; }

 private:
  // Records the first error only: everything after it would be noise from the same cause.
  std::nullptr_t Fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return nullptr;
  }
  std::nullptr_t Fail(const FieldReader& reader) {
    const auto& errors = reader.errors();
    std::string line = errors.front();
    if (errors.size() > 1) line += " (and " + std::to_string(errors.size() - 1) + " more)";
    return Fail(std::move(line));
  }

  static std::string ChildPath(const std::string& parentPath, std::string_view name) {
    return parentPath.empty() ? std::string(name) : parentPath + "/" + std::string(name);
  }

  // `nameOverride` is the name a template reference gives the template's root.
  std::shared_ptr<GameObject> BuildObject(const nlohmann::json& node, const SceneDocument& doc,
                                          const std::string& parentPath, std::size_t index,
                                          int depth, const std::string* nameOverride) {
    // The path names the object in errors even before its name is known to be valid.
    std::string shownName = "#" + std::to_string(index);
    if (nameOverride) {
      shownName = *nameOverride;
    } else if (node.is_object()) {
      const auto it = node.find("name");
      if (it != node.end() && it->is_string()) shownName = it->get<std::string>();
    }
    const std::string path = ChildPath(parentPath, ToValidUtf8(shownName));
    const std::string where = doc.file + ": " + path;

    if (depth > kMaxDepth) {
      return Fail(where + ": objects nested more than " + std::to_string(kMaxDepth) + " deep");
    }
    if (++objectCount_ > kMaxObjects) {
      return Fail(where + ": more than " + std::to_string(kMaxObjects) + " objects in one load");
    }
    if (!node.is_object()) {
      return Fail(where + ": expected an object, got " + std::string(KindOf(node)));
    }
    if (node.contains("template")) {
      return BuildReference(node, doc, parentPath, index, depth, nameOverride);
    }

    FieldReader reader(node, where);
    std::string name;
    if (!reader.Read("name", name) && reader.ok()) reader.Error("object has no \"name\"");
    if (reader.ok()) CheckName(name, reader);
    auto object = engine_.CreateDetached(name);
    bool active = true;
    reader.Read("active", active);
    reader.Read("position", object->localPosition);
    reader.Read("scale", object->localScale);
    reader.Read("rotation", object->localRotation);
    const nlohmann::json* components = reader.Raw("components");
    const nlohmann::json* children = reader.Raw("children");
    if (components && !components->is_array()) reader.Error("\"components\" must be an array");
    if (children && !children->is_array()) reader.Error("\"children\" must be an array");
    reader.ReportUnreadFields();
    if (!reader.ok()) return Fail(reader);
    // Detached, so this runs no hook; it only decides what attaching will do.
    object->SetActive(active);

    if (components) {
      for (std::size_t i = 0; i < components->size(); ++i) {
        if (!AddComponent((*components)[i], i, where, *object)) return nullptr;
      }
    }
    if (children) {
      for (std::size_t i = 0; i < children->size(); ++i) {
        auto child = BuildObject((*children)[i], doc, path, i, depth + 1, nullptr);
        if (!child) return nullptr;
        engine_.Attach(std::move(child), object.get());
      }
    }
    if (nameOverride) object->SetName(*nameOverride);
    return object;
  }

  static void CheckName(const std::string& name, FieldReader& reader) {
    if (name.empty()) {
      reader.Error("object name is empty");
    } else if (name.find('/') != std::string::npos) {
      reader.Error("object name '" + ToValidUtf8(name) + "' contains '/'");
    }
  }

  // A child given as {"template": path, ...overrides}: the template's tree with its root's
  // name, active flag and transform replaced by what is given here.
  std::shared_ptr<GameObject> BuildReference(const nlohmann::json& node, const SceneDocument& doc,
                                             const std::string& parentPath, std::size_t index,
                                             int depth, const std::string* nameOverride) {
    std::string shownName = "#" + std::to_string(index);
    const auto nameIt = node.find("name");
    if (nameOverride) {
      shownName = *nameOverride;
    } else if (nameIt != node.end() && nameIt->is_string()) {
      shownName = nameIt->get<std::string>();
    }
    const std::string where = doc.file + ": " + ChildPath(parentPath, ToValidUtf8(shownName));

    FieldReader reader(node, where);
    std::string templatePath;
    if (reader.Read("template", templatePath) && templatePath.empty()) {
      reader.Error("\"template\" is empty");
    }
    std::optional<std::string> name;
    if (std::string n; reader.Read("name", n)) {
      CheckName(n, reader);
      name = std::move(n);
    }
    // A template whose root is itself a reference: the outer reference's name wins.
    if (nameOverride) name = *nameOverride;
    for (const char* key : {"components", "children"}) {
      if (node.contains(key)) {
        reader.Raw(key);
        reader.Error(std::string("\"") + key +
                     "\" cannot be given beside \"template\" (only name, active, position, "
                     "scale and rotation can)");
      }
    }
    // The overrides are read after the build, so note now which keys count as known.
    for (const char* key : {"active", "position", "scale", "rotation"})
      reader.Raw(key);
    reader.ReportUnreadFields();
    if (!reader.ok()) return Fail(reader);

    if (std::find(expanding_.begin(), expanding_.end(), templatePath) != expanding_.end()) {
      std::string chain;
      for (const std::string& p : expanding_)
        chain += p + " -> ";
      return Fail(where + ": template cycle: " + ToValidUtf8(chain + templatePath));
    }
    std::string lookupError;
    const SceneDocument* found = templates_ ? templates_(templatePath, lookupError) : nullptr;
    if (!found) {
      if (lookupError.empty()) lookupError = "not found";
      return Fail(where + ": template '" + ToValidUtf8(templatePath) + "': " + lookupError);
    }

    expanding_.push_back(templatePath);
    auto object =
        BuildObject(found->root, *found, parentPath, index, depth + 1, name ? &*name : nullptr);
    expanding_.pop_back();
    if (!object) return nullptr;
    // A template whose root is a reference keeps the innermost file: that is where its
    // children are written.
    if (object->sourceFile().empty()) object->SetSourceFile(found->file);
    // The outer reference's template: it is the one a clone builds with the same name.
    object->SetTemplatePath(templatePath);

    // A fresh reader over the same keys: these Reads write straight into the built root, so a
    // two-number position keeps the template's z.
    FieldReader overrides(node, where);
    bool active = object->activeSelf();
    if (overrides.Read("active", active)) object->SetActive(active);
    overrides.Read("position", object->localPosition);
    overrides.Read("scale", object->localScale);
    overrides.Read("rotation", object->localRotation);
    if (!overrides.ok()) return Fail(overrides);
    return object;
  }

  bool AddComponent(const nlohmann::json& node, std::size_t index, const std::string& where,
                    GameObject& object) {
    const std::string label = "component #" + std::to_string(index);
    if (!node.is_object()) {
      Fail(where + ": " + label + ": expected an object, got " + KindOf(node));
      return false;
    }
    const auto typeIt = node.find("type");
    if (typeIt == node.end() || !typeIt->is_string()) {
      Fail(where + ": " + label + ": needs a \"type\" string");
      return false;
    }
    const std::string& type = typeIt->get_ref<const std::string&>();
    const ComponentRegistry::Factory* factory = registry_.Find(type);
    if (!factory) {
      Fail(where + ": unknown component type '" + ToValidUtf8(type) + "'");
      return false;
    }

    FieldReader reader(node, where + ": " + type);
    reader.Raw("type");
    bool enabled = true;
    reader.Read("enabled", enabled);
    std::shared_ptr<Component> component;
    try {
      component = (*factory)(reader);
    } catch (const std::exception& e) {
      reader.Error(std::string("could not be made: ") + io_detail::OneLineMessage(e.what()));
    } catch (...) {
      reader.Error("could not be made");
    }
    reader.ReportUnreadFields();
    if (reader.ok() && !component) reader.Error("could not be made");
    if (!reader.ok()) {
      Fail(reader);
      return false;
    }
    component->SetEnabled(enabled);
    object.AddComponent(std::move(component));
    return true;
  }

  Engine& engine_;
  const ComponentRegistry& registry_;
  const TemplateLookup& templates_;
  std::vector<std::string> expanding_;  // template paths from the outermost in
  int objectCount_ = 0;
  std::string error_;
};

// nlohmann counts a newline that ends a bad token as the start of the next line, which
// points at the line after the mistake; this names the line of the last character read.
std::string ParseErrorMessage(std::string_view text, const nlohmann::json::parse_error& e) {
  const std::size_t at = std::min<std::size_t>(e.byte == 0 ? 0 : e.byte - 1, text.size());
  const std::string_view before = text.substr(0, at);
  const auto line = 1 + std::count(before.begin(), before.end(), '\n');
  const std::size_t lineStart = before.rfind('\n');
  const std::size_t column = lineStart == std::string_view::npos ? at + 1 : at - lineStart;
  std::string message = io_detail::OneLineMessage(e.what());
  // Drop nlohmann's own "parse error at line L, column C: " in favour of ours.
  if (const std::size_t colon = message.find(": ");
      message.starts_with("parse error") && colon != std::string::npos)
    message.erase(0, colon + 2);
  return "parse error at line " + std::to_string(line) + ", column " + std::to_string(column) +
         ": " + message;
}

}  // namespace

std::optional<SceneDocument> ParseSceneDocument(std::string_view text, std::string file,
                                                std::string templatePath, std::string& error) {
  SceneDocument document;
  const std::string valid = ToValidUtf8(text);
  try {
    document.root = nlohmann::json::parse(valid);
  } catch (const nlohmann::json::parse_error& e) {
    error = file + ": " + ParseErrorMessage(valid, e);
    return std::nullopt;
  } catch (const std::exception& e) {
    error = file + ": " + io_detail::OneLineMessage(e.what());
    return std::nullopt;
  }
  document.file = std::move(file);
  document.templatePath = std::move(templatePath);
  return document;
}

std::shared_ptr<GameObject> BuildDetachedTree(Engine& engine, const ComponentRegistry& registry,
                                              const TemplateLookup& templates,
                                              const SceneDocument& document, std::string& error,
                                              std::string_view parentPath) {
  TreeBuilder builder(engine, registry, templates);
  std::shared_ptr<GameObject> root;
  try {
    root = builder.BuildRoot(document, parentPath);
  } catch (const std::exception& e) {
    // Only allocation failure is expected here; the tree is dropped like any failed load.
    error = document.file + ": " + io_detail::OneLineMessage(e.what());
    return nullptr;
  }
  if (!root) {
    error = builder.error().empty() ? document.file + ": could not be built" : builder.error();
    return nullptr;
  }
  error.clear();
  return root;
}

}  // namespace engine
