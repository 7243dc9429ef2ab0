// Components by type name, for the scene and template loader.
//
// Each module registers its component types once at start-up:
//
//   void RegisterUiComponents(ComponentRegistry& registry) {
//     registry.Register<Image>("Image");     // Image has `void ReadFields(FieldReader&)`
//   }
//   engine.Provide(std::make_shared<ComponentRegistry>());
//   RegisterUiComponents(*engine.Service<ComponentRegistry>());
//
// The loader hands each factory a FieldReader over the component's JSON object. Fields the
// factory never reads are reported as unknown, so a misspelt field fails the load instead of
// being silently ignored.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

// Reads one component's fields from its JSON object and records errors with their location.
// Every Read returns true when the field was present and of the right type (then `out` is
// set); false when it is absent or wrong (then `out` is unchanged and, if wrong, an error is
// recorded). Reading a field twice is fine. JSON null counts as a wrong type.
class FieldReader {
 public:
  // `fields` must outlive the reader; a value that is not an object records an error.
  // `where` prefixes every error ("Scenes/SceneGame.json: SceneGame/btn_food: Image").
  explicit FieldReader(const nlohmann::json& fields, std::string where = {});

  bool Read(std::string_view name, bool& out);
  // A JSON integer within int range (3.0 is not an integer).
  bool Read(std::string_view name, int& out);
  // Any finite JSON number within float range.
  bool Read(std::string_view name, float& out);
  bool Read(std::string_view name, std::string& out);
  bool Read(std::string_view name, Vec2& out);  // [x, y]
  // [x, y, z] or [x, y]; with two numbers z keeps its current value (1 for a scale).
  bool Read(std::string_view name, Vec3& out);
  // "#rrggbb" / "#rrggbbaa" or [r, g, b(, a)] in 0..1; alpha is 1 when not given.
  bool Read(std::string_view name, Color& out);
  bool Read(std::string_view name, Rect& out);  // [x, y, w, h]
  bool Read(std::string_view name, std::vector<std::string>& out);
  bool Read(std::string_view name, std::vector<float>& out);

  // A string that must be one of `names` ({{"left", Align::Left}, ...}); matching is exact.
  template <class E>
  bool ReadEnum(std::string_view name, E& out,
                std::initializer_list<std::pair<std::string_view, E>> names) {
    const nlohmann::json* value = Take(name);
    if (!value) return false;
    if (value->is_string()) {
      const std::string& text = value->get_ref<const std::string&>();
      for (const auto& [label, e] : names) {
        if (label == text) {
          out = e;
          return true;
        }
      }
    }
    std::string allowed;
    for (const auto& entry : names) {
      if (!allowed.empty()) allowed += ", ";
      allowed += '"';
      allowed += entry.first;
      allowed += '"';
    }
    WrongType(name, "one of " + allowed, *value);
    return false;
  }

  // The raw JSON of a field (for nested data such as animation clips), or nullptr; marks it
  // read. The pointer lives as long as the JSON given to the constructor.
  const nlohmann::json* Raw(std::string_view name);

  // Records a problem the component found in its own data; the load then fails with it.
  void Error(std::string message);

  // --- For the loader ---
  // Records "unknown field 'x'" for every field that no Read or Raw has touched.
  void ReportUnreadFields();
  bool ok() const { return errors_.empty(); }
  // Each error with the `where` prefix, in the order recorded.
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  // The field's value, marked read, or nullptr when absent.
  const nlohmann::json* Take(std::string_view name);
  void WrongType(std::string_view name, std::string_view expected, const nlohmann::json& got);
  // Reads a number array of exactly `min`..`max` elements into `values`.
  bool ReadNumbers(std::string_view name, std::size_t min, std::size_t max, std::string_view shape,
                   float* values, std::size_t& count);

  const nlohmann::json& fields_;
  std::string where_;
  std::set<std::string, std::less<>> read_;
  std::vector<std::string> errors_;
};

class ComponentRegistry {
 public:
  // Makes a component from its fields; returning nullptr fails the load (record why with
  // reader.Error first).
  using Factory = std::function<std::shared_ptr<Component>(FieldReader&)>;

  // Registering a name again replaces the earlier factory (one stderr line: likely a slip).
  void Register(std::string typeName, Factory factory);

  // For types with a `void ReadFields(FieldReader&)` member and a default constructor.
  template <class T>
  void Register(std::string typeName) requires std::is_base_of_v<Component, T> &&
      requires(T& t, FieldReader& r) {
    t.ReadFields(r);
  }
  {
    Register(std::move(typeName), [](FieldReader& reader) -> std::shared_ptr<Component> {
      auto component = std::make_shared<T>();
      component->ReadFields(reader);
      return component;
    });
  }

  // The factory for `typeName`, or nullptr. Valid until the next Register.
  const Factory* Find(std::string_view typeName) const;

 private:
  std::map<std::string, Factory, std::less<>> factories_;
};

}  // namespace engine
