/*
 * Checks that format, rate, channels and length can be read from the headers of OGG and WAV clips.
 * Most cases feed bytes built or cut in memory to ParseClipHeader, while ReadClipHeader is tried
 * on the game's own files and on a missing path. Both return an empty result on failure and put
 * the reason in `error`, whose exact text the tests compare.
 */
#include "engine/audio/clip_header.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/engine/audio/audio_test_support.h"

namespace engine {
namespace {

using test::Chunk;
using test::FormatChunk;
using test::Riff;
using test::WavBytes;

std::string SoundPath(const std::string& name) {
  return std::string(BK_SOURCE_ASSETS) + "/Resources/Sounds/" + name + ".ogg";
}

// Gives an empty string when the file cannot be opened, so callers check the size before cutting
// the bytes up.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ClipHeader, GameSoundsReportTheirExactLengths) {
  // Sample counts as the sound script cuts them (mono, 22050 Hz).
  const struct {
    const char* name;
    int samples;
  } cases[] = {
      {"chick", 7021},        {"door", 11025}, {"washing", 33075},
      {"sound_grow", 13230},  {"saw", 33075},  {"Bramblekin_ost", 352000},
      {"ending_bgm", 378000},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto header = ReadClipHeader(SoundPath(c.name), error);
    ASSERT_TRUE(header) << c.name << ": " << error;
    EXPECT_EQ(header->format, ClipHeader::Format::OggVorbis) << c.name;
    EXPECT_EQ(header->sampleRate, 22050) << c.name;
    EXPECT_EQ(header->channels, 1) << c.name;
    // The length must be exact to the sample: for "chick", 7021 / 22050 is about 0.3184 s.
    EXPECT_DOUBLE_EQ(header->seconds, c.samples / 22050.0) << c.name;
  }
}

TEST(ClipHeader, WavLengthComesFromTheDataChunkWhereverItIs) {
  const std::string tone = WavBytes(8000, 2, 4000);
  std::string error;
  auto header = ParseClipHeader(tone, error);
  ASSERT_TRUE(header) << error;
  EXPECT_EQ(header->format, ClipHeader::Format::Wav);
  EXPECT_EQ(header->sampleRate, 8000);
  EXPECT_EQ(header->channels, 2);
  EXPECT_DOUBLE_EQ(header->seconds, 0.5);

  // An odd-sized LIST chunk (padded) ahead of the data must be stepped over, not read as audio.
  const std::string samples(8000 * 2, '\0');
  // "INFOabc" has 7 bytes, so Chunk adds a pad byte that its size field does not count. A reader
  // that skipped only 7 would look for the next chunk one byte early. The data is 16000 bytes of
  // 16-bit mono, 8000 frames or 1 s.
  header = ParseClipHeader(
      Riff(FormatChunk(8000, 1) + Chunk("LIST", "INFOabc") + Chunk("data", samples)), error);
  ASSERT_TRUE(header) << error;
  EXPECT_DOUBLE_EQ(header->seconds, 1.0);

  // Cut short: what is left is what plays.
  header = ParseClipHeader(tone.substr(0, tone.size() - 8000), error);
  ASSERT_TRUE(header) << error;
  // The tone has 4000 stereo frames of 4 bytes, 16000 bytes in all. Losing 8000 leaves 2000
  // frames, or 0.25 s, although the data chunk still claims its full size.
  EXPECT_DOUBLE_EQ(header->seconds, 0.25);
}

TEST(ClipHeader, OggCutShortReportsTheWholePagesLeft) {
  const std::string full = ReadBytes(SoundPath("Bramblekin_ost"));
  ASSERT_GT(full.size(), 1000u);
  std::string error;
  const auto header = ParseClipHeader(full.substr(0, full.size() / 2), error);
  ASSERT_TRUE(header) << error;
  // Half the bytes need not hold exactly half the time, so the bounds are wide: about 4.8 s to
  // 11.2 s of a 16 s clip.
  EXPECT_GT(header->seconds, 0.3 * 352000 / 22050.0);
  EXPECT_LT(header->seconds, 0.7 * 352000 / 22050.0);
}

TEST(ClipHeader, DamagedFilesAreRefusedWithAReason) {
  const std::string ogg = ReadBytes(SoundPath("chick"));
  ASSERT_GT(ogg.size(), 200u);
  // The search starts at 4 to step over the "OggS" that opens the first page; the hit marks where
  // the second page begins.
  const std::size_t secondPage = ogg.find("OggS", 4);
  ASSERT_NE(secondPage, std::string::npos);
  const std::string samples(100, '\0');
  const struct {
    const char* what;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"empty", "", "not an OGG or WAV file"},
      {"text", "hello, world", "not an OGG or WAV file"},
      {"RIFF but not WAVE", "RIFF\x04\0\0\0AVI ", "not a WAVE file"},
      {"data before format", Riff(Chunk("data", samples) + FormatChunk(8000, 1)),
       "data chunk before the format chunk"},
      {"zero rate", Riff(FormatChunk(0, 1) + Chunk("data", samples)),
       "format chunk with no channels or rate"},
      {"no data", Riff(FormatChunk(8000, 1)), "no data chunk"},
      {"no format", Riff(Chunk("LIST", "INFO")), "no format chunk"},
      {"OGG first page cut", ogg.substr(0, 20), "damaged first OGG page"},
      {"OGG headers only", ogg.substr(0, secondPage), "no audio pages"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseClipHeader(c.bytes, error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
}

TEST(ClipHeader, MissingFileGivesTheSystemReason) {
  std::string error;
  EXPECT_FALSE(ReadClipHeader("/nonexistent/clip.ogg", error));
  // This is the system's own text for a file that does not exist, passed on unchanged.
  EXPECT_EQ(error, "No such file or directory");
}

}  // namespace
}  // namespace engine
