/*
 * Resolves a key to display text through the optional TextLookup service, then fills its slots.
 */
#include "engine/ui/text_lookup.h"

#include "engine/core/engine.h"

namespace engine {

std::string LocalText(const Engine& engine, const std::string& key, std::string_view fallback,
                      std::optional<std::string_view> arg) {
  const auto* lookup = engine.Service<TextLookup>();
  std::optional<std::string> found = lookup ? lookup->Find(key) : std::nullopt;
  std::string text = found ? std::move(*found) : std::string(fallback);
  if (!arg) return text;
  static constexpr std::string_view kSlot = "{0}";
  // The search resumes after the inserted argument, so an argument that itself contains "{0}" is
  // not expanded again and the loop ends.
  for (std::size_t at = text.find(kSlot); at != std::string::npos;
       at = text.find(kSlot, at + arg->size()))
    text.replace(at, kSlot.size(), *arg);
  return text;
}

}  // namespace engine
