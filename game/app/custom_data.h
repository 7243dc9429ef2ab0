// The pet's appearance: four part indices, in memory only, with a change event.
#pragma once

#include "engine/core/event.h"

namespace game {

class CustomData {
 public:
  enum class CustomType { Head = 0, Eye = 1, Body = 2, Etc = 3 };
  static constexpr int kVariants = 8;

  engine::Event<> OnChange;

  int Head() const { return head; }
  int Eye() const { return eye; }
  int Body() const { return body; }
  int Etc() const { return etc; }
  // Each write raises OnChange, also when the value is unchanged.
  void SetHead(int value) { Set(head, value); }
  void SetEye(int value) { Set(eye, value); }
  void SetBody(int value) { Set(body, value); }
  void SetEtc(int value) { Set(etc, value); }
  int Get(CustomType type) const;
  void Set(CustomType type, int value);

  // All four back to 0, then OnChange once.
  void Reset();
  // Each index (head, eye, body, etc, in that order) to a random variant, then OnChange once.
  void RandomData();

 private:
  void Set(int& field, int value) {
    field = value;
    if (OnChange.HasHandlers()) OnChange.Raise();
  }

  int head = 0;
  int eye = 0;
  int body = 0;
  int etc = 0;
};

}  // namespace game
