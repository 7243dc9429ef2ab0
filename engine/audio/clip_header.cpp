#include "engine/audio/clip_header.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace engine {

namespace {

// Little-endian reads; callers check the bounds first.
std::uint32_t U16(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8;
}
std::uint32_t U32(std::string_view b, std::size_t at) {
  return U16(b, at) | U16(b, at + 2) << 16;
}
std::uint64_t U64(std::string_view b, std::size_t at) {
  return static_cast<std::uint64_t>(U32(b, at)) | static_cast<std::uint64_t>(U32(b, at + 4)) << 32;
}

std::optional<ClipHeader> ParseWav(std::string_view b, std::string& error) {
  if (b.size() < 12 || b.substr(8, 4) != "WAVE") {
    error = "not a WAVE file";
    return std::nullopt;
  }
  ClipHeader header;
  header.format = ClipHeader::Format::Wav;
  std::uint32_t byteRate = 0;
  bool haveFormat = false;
  // Chunks are walked rather than assumed at fixed offsets: writers put LIST, fact or cue
  // chunks before the data.
  std::uint64_t pos = 12;
  while (pos + 8 <= b.size()) {
    const std::string_view id = b.substr(pos, 4);
    const std::uint64_t length = U32(b, pos + 4);
    const std::uint64_t body = pos + 8;
    if (id == "fmt ") {
      if (length < 16 || body + 16 > b.size()) break;
      header.channels = static_cast<int>(U16(b, body + 2));
      header.sampleRate = static_cast<int>(U32(b, body + 4));
      byteRate = U32(b, body + 8);
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) {
        error = "data chunk before the format chunk";
        return std::nullopt;
      }
      if (header.channels <= 0 || header.sampleRate <= 0 || byteRate == 0) {
        error = "format chunk with no channels or rate";
        return std::nullopt;
      }
      // A streamed file declares 0xFFFFFFFF and a cut one more than it holds: play what is there.
      const std::uint64_t available = b.size() - body;
      const std::uint64_t size = length < available ? length : available;
      header.seconds = static_cast<double>(size) / byteRate;
      return header;
    }
    pos = body + length + (length & 1);  // chunks are padded to even sizes
  }
  error = haveFormat ? "no data chunk" : "no format chunk";
  return std::nullopt;
}

struct OggPage {
  std::uint8_t type = 0;
  std::uint64_t granule = 0;
  std::uint32_t serial = 0;
  std::uint64_t bodyStart = 0;
  std::uint64_t end = 0;  // one past the page's last byte
};

// The page that starts at `pos`, or nullopt when the bytes there are not a whole page.
std::optional<OggPage> ReadOggPage(std::string_view b, std::uint64_t pos) {
  if (pos + 27 > b.size() || b.substr(pos, 4) != "OggS" || b[pos + 4] != 0) return std::nullopt;
  OggPage page;
  page.type = static_cast<std::uint8_t>(b[pos + 5]);
  page.granule = U64(b, pos + 6);
  page.serial = U32(b, pos + 14);
  const std::uint64_t segments = static_cast<unsigned char>(b[pos + 26]);
  page.bodyStart = pos + 27 + segments;
  if (page.bodyStart > b.size()) return std::nullopt;
  std::uint64_t bodySize = 0;
  for (std::uint64_t i = 0; i < segments; ++i)
    bodySize += static_cast<unsigned char>(b[pos + 27 + i]);
  page.end = page.bodyStart + bodySize;
  if (page.end > b.size()) return std::nullopt;
  return page;
}

std::optional<ClipHeader> ParseOgg(std::string_view b, std::string& error) {
  const auto first = ReadOggPage(b, 0);
  if (!first || !(first->type & 0x02)) {
    error = "damaged first OGG page";
    return std::nullopt;
  }
  // Identification header: packet type 1, "vorbis", version, channels, rate.
  const std::string_view id = b.substr(first->bodyStart, first->end - first->bodyStart);
  if (id.size() < 16 || id.substr(0, 7) != std::string_view("\x01vorbis", 7)) {
    error = "not a Vorbis stream";
    return std::nullopt;
  }
  ClipHeader header;
  header.format = ClipHeader::Format::OggVorbis;
  header.channels = static_cast<unsigned char>(id[11]);
  header.sampleRate = static_cast<int>(U32(id, 12));
  if (header.channels == 0 || header.sampleRate <= 0) {
    error = "Vorbis header with no channels or rate";
    return std::nullopt;
  }
  // Walk every page of this stream; the last one whose granule is set holds the sample count.
  // Junk between pages is skipped by looking for the next capture pattern, as decoders do.
  constexpr std::uint64_t kNoGranule = ~std::uint64_t{0};
  std::uint64_t samples = 0;
  bool haveSamples = false;
  std::uint64_t pos = first->end;
  while (pos < b.size()) {
    const auto page = ReadOggPage(b, pos);
    if (!page) {
      const std::size_t next = b.find("OggS", pos + 1);
      if (next == std::string_view::npos) break;
      pos = next;
      continue;
    }
    if (page->serial == first->serial && page->granule != kNoGranule) {
      samples = page->granule;
      haveSamples = true;
    }
    pos = page->end;
  }
  if (!haveSamples) {
    error = "no audio pages";
    return std::nullopt;
  }
  header.seconds = static_cast<double>(samples) / header.sampleRate;
  return header;
}

}  // namespace

std::optional<ClipHeader> ParseClipHeader(std::string_view bytes, std::string& error) {
  if (bytes.substr(0, 4) == "RIFF") return ParseWav(bytes, error);
  if (bytes.substr(0, 4) == "OggS") return ParseOgg(bytes, error);
  error = "not an OGG or WAV file";
  return std::nullopt;
}

std::optional<ClipHeader> ReadClipHeader(const std::string& path, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  std::string bytes;
  char buffer[16384];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    bytes.append(buffer, n);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    error = "read error";
    return std::nullopt;
  }
  return ParseClipHeader(bytes, error);
}

}  // namespace engine
