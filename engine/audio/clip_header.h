// Reads how long a sound file plays from its headers alone, without decoding it: for WAV the
// data chunk's size over the byte rate, for OGG Vorbis the granule position (samples per
// channel) of the stream's last complete page over the rate in the identification header.
//
// A file cut short reports the length of what is left of it, as a decoder would play it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct ClipHeader {
  enum class Format { Wav, OggVorbis };
  Format format = Format::Wav;
  int sampleRate = 0;  // frames per second
  int channels = 0;
  double seconds = 0;  // one pass through the clip
};

// Parses a whole file's bytes. nullopt, with `error` saying why in a few words, when they are
// neither a WAV nor an OGG Vorbis file, or a header is damaged or cut short.
std::optional<ClipHeader> ParseClipHeader(std::string_view bytes, std::string& error);

// Reads and parses the file at `path`; a missing or unreadable file sets `error` to the
// system's reason. Never throws.
std::optional<ClipHeader> ReadClipHeader(const std::string& path, std::string& error);

}  // namespace engine
