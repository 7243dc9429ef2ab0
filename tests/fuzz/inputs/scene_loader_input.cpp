/*
 * Parses the fuzz bytes as a scene document, builds an object tree from it and attaches that tree
 * to an engine. A failed parse or build ends the run early with false. The documents, engine and
 * registry are locals, so nothing they hold carries over from one input to the next.
 */
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/io/scene_loader.h"
#include "tests/fuzz/inputs/scene_loader_input.h"

namespace engine {
namespace {

enum class FuzzMode { Off, On };

// Reads one field of every kind the reader offers, so each parser path is reached.
class FuzzComponent : public Component {
 public:
  void ReadFields(FieldReader& reader) {
    reader.Read("flag", flag_);
    reader.Read("count", count_);
    reader.Read("ratio", ratio_);
    reader.Read("text", text_);
    reader.Read("point", point_);
    reader.Read("offset", offset_);
    reader.Read("color", color_);
    reader.Read("area", area_);
    reader.Read("names", names_);
    reader.Read("weights", weights_);
    reader.ReadEnum("mode", mode_, {{"off", FuzzMode::Off}, {"on", FuzzMode::On}});
    // The key may be absent, so the pointer is tested before its type. A string here makes the
    // component itself report an error, in addition to those the typed reads can raise.
    if (const nlohmann::json* raw = reader.Raw("data"); raw && raw->is_string()) {
      reader.Error("data must not be a string");
    }
  }

 private:
  bool flag_ = false;
  int count_ = 0;
  float ratio_ = 0;
  std::string text_;
  Vec2 point_;
  Vec3 offset_;
  Color color_;
  Rect area_;
  std::vector<std::string> names_;
  std::vector<float> weights_;
  FuzzMode mode_ = FuzzMode::Off;
};

}  // namespace

bool FuzzLoadTemplate(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::optional<SceneDocument> self =
      ParseSceneDocument(text, "Fuzz/Self.json", "Fuzz/Self", error);
  if (!self) return false;
  std::optional<SceneDocument> leaf =
      ParseSceneDocument(R"({"name": "leaf", "components": [{"type": "Fuzz", "count": 1}]})",
                         "Fuzz/Leaf.json", "Fuzz/Leaf", error);

  Engine engine;
  ComponentRegistry registry;
  registry.Register<FuzzComponent>("Fuzz");
  // Hands out pointers to the two local documents, so both must stay alive and unmoved while the
  // tree is built. A null result stands for a template that does not exist.
  const TemplateLookup lookup = [&](std::string_view path, std::string&) -> const SceneDocument* {
    if (path == "Fuzz/Self") return &*self;
    if (path == "Fuzz/Leaf") return &*leaf;
    return nullptr;
  };
  std::shared_ptr<GameObject> root = BuildDetachedTree(engine, registry, lookup, *self, error);
  if (!root) return false;
  engine.Attach(std::move(root));
  return true;
}

}  // namespace engine
