/*
 * Reads and writes the appearance by part type, and changes all four indices at once. Single
 * writes go through the header's setters, while bulk changes assign the fields directly, so
 * listeners get one event for a complete appearance.
 */
#include "game/app/custom_data.h"

#include "engine/core/random.h"
#include "engine/core/service_lookup.h"

namespace game {

int CustomData::Get(CustomType type) const {
  switch (type) {
    case CustomType::Head:
      return head;
    case CustomType::Eye:
      return eye;
    case CustomType::Body:
      return body;
    case CustomType::Etc:
      return etc;
  }
  // Reached only by a value cast from outside the enum.
  return 0;
}

void CustomData::Set(CustomType type, int value) {
  switch (type) {
    case CustomType::Head:
      SetHead(value);
      break;
    case CustomType::Eye:
      SetEye(value);
      break;
    case CustomType::Body:
      SetBody(value);
      break;
    case CustomType::Etc:
      SetEtc(value);
      break;
  }
}

void CustomData::Reset() {
  head = eye = body = etc = 0;
  if (OnChange.HasHandlers()) OnChange.Raise();
}

void CustomData::RandomData() {
  auto* random = engine::CurrentService<engine::Random>();
  // Without a random service the appearance stays as it was and no event is raised.
  if (!random) return;
  head = random->Range(0, kVariants);
  eye = random->Range(0, kVariants);
  body = random->Range(0, kVariants);
  etc = random->Range(0, kVariants);
  if (OnChange.HasHandlers()) OnChange.Raise();
}

}  // namespace game
