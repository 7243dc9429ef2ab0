/*
 * Tests how clip JSON becomes an AnimationClip and how AnimationLibrary finds, keeps and reports
 * clip files. The parser tests feed JSON text straight to ParseAnimationClip and look at either
 * the clip or the error string. The library tests read files under the fixture folder and capture
 * stderr, because a failed Get returns nothing and its reason appears only there.
 */
#include "engine/anim/animation_clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>

#include "engine/core/engine.h"
#include "engine/io/resources.h"

namespace engine {
namespace {

TEST(AnimationClip, ParsesTracksAndEventsSortedByTime) {
  // The scale keys and the events are written latest first, so the checks on front() and events[0]
  // fail if the parser keeps the order of the text.
  std::string error;
  const auto clip = ParseAnimationClip(nlohmann::json::parse(R"({
    "name": "pet@idle", "loop": true,
    "tracks": [
      { "path": "body", "property": "scale", "keys": [[1, [2, 2]], [0, [1, 1]]] },
      { "property": "active", "interpolation": "linear", "keys": [[0, true]] },
      { "path": "face", "property": "sprite", "keys": [[0.5, "pet/eye_1"]] }
    ],
    "events": [ { "time": 0.75, "function": "_OnFinish" },
                { "time": 0, "function": "_OnSoundStart", "arg": "saw" } ]
  })"),
                                       error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->name, "pet@idle");
  EXPECT_TRUE(clip->loop);
  // The latest scale key is at 1 and the latest event at 0.75, so the length comes out as 1.
  EXPECT_FLOAT_EQ(clip->length, 1) << "without a length, the latest key or event";
  ASSERT_EQ(clip->tracks.size(), 3u);
  EXPECT_EQ(clip->tracks[0].components, 2);
  EXPECT_EQ(clip->tracks[0].keys.front().time, 0);
  EXPECT_EQ(clip->tracks[1].path, "");
  EXPECT_TRUE(clip->tracks[1].stepped) << "active is always stepped";
  EXPECT_EQ(clip->tracks[2].keys[0].sprite, "pet/eye_1");
  ASSERT_EQ(clip->events.size(), 2u);
  EXPECT_EQ(clip->events[0].function, "_OnSoundStart");
  EXPECT_EQ(clip->events[0].arg, "saw");
}

// One malformed clip and the text its error must contain. A part is enough, so the rest of a
// message can be reworded without touching the table.
struct BadClip {
  const char* json;
  const char* error;  // a part of the message that says where
};

// GoogleTest finds this by its name and argument type and uses it to show the parameter, which
// would otherwise print as two pointers.
void PrintTo(const BadClip& c, std::ostream* out) {
  *out << "clip that says '" << c.error << "'";
}

class AnimationClipErrors : public ::testing::TestWithParam<BadClip> {};

TEST_P(AnimationClipErrors, NameWhereTheDataIsWrong) {
  std::string error;
  EXPECT_FALSE(ParseAnimationClip(nlohmann::json::parse(GetParam().json), error));
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
  // The message has to stay on a single line, since the library tests count newlines to count
  // reports.
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

// Indices in the expected text count from 0: in the position case the first key sets two numbers
// per key, so the three-number key at index 1 is the one reported. In the event case a time of 2
// lies beyond the stated length of 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimationClipErrors,
    ::testing::Values(
        BadClip{R"([1, 2])", "expected an object"},
        BadClip{R"({"lenght": 1})", "unknown field 'lenght'"},
        BadClip{R"({"loop": 1})", "field 'loop'"},
        BadClip{R"({"tracks": [{"property": "size", "keys": [[0, 1]]}]})",
                "tracks[0]: property 'size'"},
        BadClip{R"({"tracks": [{"property": "alpha", "keys": []}]})", "tracks[0]: field 'keys'"},
        BadClip{R"({"tracks": [{"property": "alpha", "keys": [[-1, 1]]}]})",
                "tracks[0].keys[0]: time must not be negative"},
        BadClip{R"({"tracks": [{"property": "position", "keys": [[0, [1, 2]], [1, [1, 2, 3]]]}]})",
                "tracks[0].keys[1]: every key"},
        BadClip{R"({"tracks": [{"property": "color", "keys": [[0, [1, 1]]]}]})",
                "tracks[0].keys[0]: expected 3 or 4 numbers"},
        BadClip{R"({"tracks": [{"property": "active", "keys": [[0, 1]]}]})",
                "expected true or false"},
        BadClip{R"({"length": 1, "events": [{"time": 2, "function": "_OnFinish"}]})",
                "events[0]: time is past"},
        BadClip{R"({"events": [{"time": 0}]})", "events[0]: field 'function'"}));

TEST(AnimationLibrary, ReadsFilesOnceAndReportsEachBrokenOneOnce) {
  Engine engine;
  AnimationLibrary library(BK_FIXTURES "/anim");
  const auto door = library.Get("Animations/door@default");
  ASSERT_TRUE(door);
  EXPECT_FLOAT_EQ(door->length, 0.5f);
  // Compares the pointers, so an equal clip parsed a second time would not pass.
  EXPECT_EQ(library.Get("Animations/door@default"), door) << "kept, not read again";

  // Covers unreadable contents, a missing file and a path that climbs out of the root; the last is
  // refused although door@default loads by its plain path.
  for (const char* path : {"Animations/broken", "Animations/bad_shape", "Animations/missing",
                           "../Animations/door@default"}) {
    ::testing::internal::CaptureStderr();
    // Both calls run under one capture: the single newline counted below shows that the second
    // failure is silent because the path is remembered.
    EXPECT_FALSE(library.Get(path));
    EXPECT_FALSE(library.Get(path));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << path << ": " << err;
    // rfind with position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(err.rfind("anim: ", 0), 0u) << err;
  }
}

TEST(AnimationLibrary, ForMakesOneOverTheResourcesRootOnlyWhenNoneWasProvided) {
  Engine engine;
  auto provided = std::make_shared<AnimationLibrary>("");
  engine.Provide(provided);
  // Compares addresses: For must hand back the provided library itself, not another one with the
  // same root.
  EXPECT_EQ(&AnimationLibrary::For(engine), provided.get());

  Engine withResources;
  withResources.Provide(std::make_shared<Resources>(withResources, BK_FIXTURES "/anim"));
  // The clip can load only if the new library took its root from the Resources service.
  EXPECT_TRUE(AnimationLibrary::For(withResources).Get("Animations/door@default"));

  Engine bare;
  AnimationLibrary& made = AnimationLibrary::For(bare);
  // The library made on demand is also registered with the engine, so later lookups share it and
  // its kept clips.
  EXPECT_EQ(bare.Service<AnimationLibrary>(), &made);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(made.Get("Animations/door@default")) << "no Resources service: no asset folder";
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("no asset folder"), std::string::npos);
}

}  // namespace
}  // namespace engine
