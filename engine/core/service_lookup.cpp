#include "engine/core/service_lookup.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <typeindex>

#include "engine/core/part_lookup.h"

namespace engine {

void ReportMissingService(const std::type_info& type) {
  // Callers look a service up where they use it, some every frame: one line is enough.
  static std::mutex mutex;
  static std::set<std::type_index> reported;
  const std::lock_guard lock(mutex);
  if (!reported.insert(std::type_index(type)).second) return;
  std::fprintf(stderr, "core: no service %s was provided\n", ReadableTypeName(type).c_str());
}

}  // namespace engine
