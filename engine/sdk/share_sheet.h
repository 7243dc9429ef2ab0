// The system share sheet. The desktop copies the link to the clipboard (a browser offers its
// own share first, see system_share.h), shows a short "Link copied" toast above everything
// when the link was copied, and reports that the user shared. Headless runs
// never touch the clipboard: the share is recorded (through `onShared`) instead.
//
// Provided to the engine as a service by the host. Main thread only; on the desktop the result
// is reported inside Share, after the link has been copied; in a browser, in a later frame.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

class Engine;

enum class ShareResult { Shared, Dismissed, Failed };

class ShareSheet {
 public:
  static constexpr float kToastSeconds = 1.5f;  // real time

  // `copyToClipboard` puts text on the system clipboard and says whether it could (nullptr:
  // no clipboard, as in headless runs); `onShared` hears every link shared (the event log).
  ShareSheet(Engine& engine, std::function<bool(const std::string&)> copyToClipboard,
             std::function<void(const std::string&)> onShared);
  virtual ~ShareSheet() = default;

  // Shares `link` and then calls `onResult` once: Shared when the link was copied (or
  // recorded), Failed when the clipboard refused it (no toast then).
  virtual void Share(const std::string& link, const std::function<void(ShareResult)>& onResult);

 private:
  void ShowToast();

  Engine& engine_;
  std::function<bool(const std::string&)> copyToClipboard_;
  std::function<void(const std::string&)> onShared_;
  // Counts the toasts shown, so that only the latest one's timer hides it.
  std::shared_ptr<unsigned> serial_ = std::make_shared<unsigned>(0);
};

}  // namespace engine
