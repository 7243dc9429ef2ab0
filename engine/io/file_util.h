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

// Called with the name of each system call that changes the disk: before it for "open",
// "write", "close", "link", "rename" and "unlink", and after it for "fsync" and "fsync-dir",
// once the data has reached the disk, so that a test can stop the process exactly there and a
// stop at "fsync" finds the data durable. Empty in the game.
using StepHook = std::function<void(std::string_view step)>;

// Creates `path`, which must not exist yet (EEXIST otherwise), writes `bytes` in pieces of a few
// kilobytes, fsyncs and closes it; false with `error` = errno. A file left by a failed call is
// the caller's to remove.
bool WriteNewFileDurably(const std::filesystem::path& path, std::string_view bytes, int& error,
                         const StepHook& hook = {});

// fsyncs a folder so that renames and links inside it survive a power cut.
bool SyncFolder(const std::filesystem::path& folder, int& error, const StepHook& hook = {});

// Moves a damaged file to "<name>.damaged-<local time>[-N]" without replacing anything already
// set aside there. Returns the new name, or nullopt with `error` when it could not be moved.
std::optional<std::filesystem::path> SetAside(const std::filesystem::path& file, int& error);

// strerror, thread-safe.
std::string ErrorText(int error);

// A parser's message fit for one log line: the library's "[json.exception...]" tag dropped,
// line breaks turned into spaces, other control bytes and invalid UTF-8 (echoed from a damaged
// file) escaped.
std::string OneLineMessage(std::string_view what);

}  // namespace engine::io_detail
