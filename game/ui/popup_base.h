// The base of every popup's component. Showing the popup's object registers it with the back
// key (its press calls Close) and then runs OnEnableChild; hiding it unregisters it and then
// runs OnDisableChild. Subclasses subscribe their buttons in those two hooks.
#pragma once

#include "engine/core/component.h"

namespace game {

class PopupBase : public engine::Component {
 public:
  // Popups read no fields of their own by default.
  template <class Reader>
  void ReadFields(Reader&) {}

  // Shows the popup: activates its object (nothing happens when it is already shown).
  virtual void Open();
  // Hides the popup: deactivates its object. The back key calls this too, so an override
  // also decides what the back key does while the popup is on top.
  virtual void Close();

 protected:
  void OnActivated() override;
  void OnDeactivated() override;

  virtual void OnEnableChild() = 0;
  virtual void OnDisableChild() = 0;

 private:
  void InitEvent();
  void RemoveEvent();
  void OnBackPressed();
  // Notes the change in the run's event log, when there is one.
  void LogShown(bool shown);
};

}  // namespace game
