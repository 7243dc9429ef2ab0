// How the platform hands a link on: the desktop puts it on the clipboard, a browser offers its
// own share and falls back to its clipboard. Used by ShareSheet only.
#pragma once

#include <functional>
#include <string>

namespace engine {

class Engine;

enum class ShareOutcome { SharedBySystem, Copied, Nothing };

// Hands `link` on and calls `done` once, on the main thread: at once on the desktop (through
// `copyToClipboard`), in a later frame when the browser answers.
void SystemShare(Engine& engine, const std::string& link,
                 const std::function<bool(const std::string&)>& copyToClipboard,
                 std::function<void(ShareOutcome)> done);

}  // namespace engine
