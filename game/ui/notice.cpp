/*
 * Show finds or makes the one root object, sets its label, activates it and stores a deadline on
 * its Notice component; OnFrame deactivates the object once that time is reached.
 */
#include "game/ui/notice.h"

#include "engine/core/engine.h"
#include "engine/io/resources.h"
#include "engine/ui/label.h"

namespace game {

namespace {

constexpr const char* kRootName = "[Notice]";
constexpr const char* kTemplate = "Prefabs/Managers/Notice";

}  // namespace

void Notice::Show(engine::Engine& engine, const std::string& text, float seconds) {
  engine::GameObject* root = engine.FindRoot(kRootName);
  if (!root) {
    auto* resources = engine.Service<engine::Resources>();
    root = resources ? resources->Instantiate(kTemplate, nullptr) : nullptr;
    if (!root) return;
    engine.KeepAcrossLoads(root);
  }
  auto* notice = root->GetComponent<Notice>();
  engine::GameObject* line = root->Find("box/txt");
  auto* label = line ? line->GetComponent<engine::Label>() : nullptr;
  // Both parts are needed before the root is activated: without the component there would be no
  // deadline to hide it by.
  if (!notice || !label) return;
  label->SetText(text);
  root->SetActive(true);
  // Replaces the deadline of a notice still showing: a two-second notice at 10 followed by another
  // at 11.5 hides at 13.5, not 12.
  notice->_hideAt = engine.time().realTime + seconds;
}

void Notice::OnFrame() {
  if (engine().time().realTime >= _hideAt) gameObject().SetActive(false);
}

}  // namespace game
