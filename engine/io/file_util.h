// Small POSIX file helpers shared by the io module (not a public engine interface).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine::io_detail {

// The whole file, or nullopt with `error` set to errno (ENOENT for a missing file).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, int& error);

// Called with the name of each system call that is about to change the disk ("open", "write",
// "fsync", "close", "link", "rename", "unlink", "fsync-dir"), so that a test can stop the
// process exactly there. Empty in the game.
using StepHook = std::function<void(std::string_view step)>;

// Creates `path`, which must not exist yet (EEXIST otherwise), writes `bytes` in pieces of a few
// kilobytes, fsyncs and closes it; false with `error` = errno. A file left by a failed call is
// the caller's to remove.
bool WriteNewFileDurably(const std::filesystem::path& path, std::string_view bytes, int& error,
                         const StepHook& hook = {});

// fsyncs a folder so that renames and links inside it survive a power cut.
bool SyncFolder(const std::filesystem::path& folder, int& error, const StepHook& hook = {});

// strerror, thread-safe.
std::string ErrorText(int error);

// A parser's message fit for one log line: the library's "[json.exception...]" tag dropped,
// line breaks turned into spaces, other control bytes and invalid UTF-8 (echoed from a damaged
// file) escaped.
std::string OneLineMessage(std::string_view what);

}  // namespace engine::io_detail
