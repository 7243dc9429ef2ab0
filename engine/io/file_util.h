// Small POSIX file helpers shared by the io module (not a public engine interface).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine::io_detail {

// The whole file, or nullopt with `error` set to errno (ENOENT for a missing file).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, int& error);

// Writes `bytes` to `path` (created or truncated) and fsyncs it; false with `error` = errno.
bool WriteFileDurably(const std::filesystem::path& path, std::string_view bytes, int& error);

// fsyncs a folder so that renames and links inside it survive a power cut.
bool SyncFolder(const std::filesystem::path& folder, int& error);

// strerror, thread-safe.
std::string ErrorText(int error);

// A parser's message fit for one log line: the library's "[json.exception...]" tag dropped,
// line breaks turned into spaces, invalid UTF-8 (echoed from a damaged file) replaced.
std::string OneLineMessage(std::string_view what);

}  // namespace engine::io_detail
