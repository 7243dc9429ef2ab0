/*
 * Turns path lookups under a root object into weak handles, and counts and prints the required
 * ones that are missing, using a shortened type name for components.
 */
#include "engine/core/part_lookup.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace engine {

std::string ReadableTypeName(const std::type_info& type) {
  int status = 0;
  // The demangler allocates its result with malloc, hence free as the deleter.
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  // Drop namespaces but keep template arguments whole.
  const std::size_t angle = name.find('<');
  // Searching back from the first '<' turns "engine::List<engine::Item>" into
  // "List<engine::Item>"; without a '<' the search starts at the end.
  const std::size_t colon = name.rfind("::", angle);
  if (colon != std::string::npos) name.erase(0, colon + 2);
  return name;
}

Ref<GameObject> PartLookup::RequiredObject(std::string_view path) {
  GameObject* object = FindObject(path);
  if (!object) Report(path, "object");
  return object ? object->ref() : Ref<GameObject>();
}

Ref<GameObject> PartLookup::OptionalObject(std::string_view path) {
  GameObject* object = FindObject(path);
  return object ? object->ref() : Ref<GameObject>();
}

void PartLookup::Report(std::string_view path, std::string_view type) {
  ++missing_;
  const std::string& file = root_.DefiningFile();
  // The views need not end in a null character, so their lengths are passed along.
  std::fprintf(stderr, "%s: no '%.*s' (%.*s) in %s\n", owner_.c_str(),
               static_cast<int>(path.size()), path.data(), static_cast<int>(type.size()),
               type.data(), file.empty() ? root_.Path().c_str() : file.c_str());
}

}  // namespace engine
