/*
 * Runs a preference store against real temporary folders and checks which values come back, which
 * file they come from and what the store reports. A test fills a folder through Flush or by
 * writing files by hand, then loads it, often with a second store, so that the values checked come
 * from disk and not from the first store's memory. Load runs before a store is changed or flushed,
 * and a read hook is set before Load because it decides what Load can read. Lines on stderr are
 * captured and counted, since staying quiet on a normal run and saying a problem once are part of
 * the behaviour under test.
 */
#include "engine/io/preference_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/engine/io/io_test_support.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using test::NamesStartingWith;
using test::ReadFile;
using test::StderrLinesOf;
using test::TempFolder;
using test::WriteFile;

// The two states differ in "n", 7 here and 6 in the backup, so a loaded value alone tells which
// file it came from.
constexpr char kValidState[] = R"({"format":1,"ints":{"n":7},"strings":{"s":"seven"}})";
constexpr char kBackupState[] = R"({"format":1,"ints":{"n":6},"strings":{"s":"six"}})";

// Gives 0 when the file cannot be examined. Callers that compare two results must first rule out
// 0, or two missing files would look like one unchanged file.
ino_t InodeOf(const fs::path& file) {
  struct stat info {};
  return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST(PreferenceStore, ValuesSurviveFlushAndLoad) {
  TempFolder dir;
  // The last pair gives its lengths, 10 and 3, because a string built from a bare literal would
  // end at the zero byte and the test would no longer cover embedded zeros.
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"plain", "value"},
      {"", "empty key"},
      {"empty value", ""},
      {"line\nbreaks", "two\nlines\r\n"},
      {"quotes \"and\" \\slashes\\", "{\"looks\":\"like json\"}"},
      {"한글 키", "ñandú 🐣"},
      {std::string("nul\0inside", 10), std::string("a\0b", 3)},
  };
  const std::vector<std::pair<std::string, int>> ints = {
      {"zero", 0}, {"negative", -42}, {"max", INT_MAX}, {"min", INT_MIN}};
  {
    PreferenceStore store(dir.path());
    store.Load();
    for (const auto& [key, value] : texts)
      store.SetString(key, value);
    for (const auto& [key, value] : ints)
      store.SetInt(key, value);
    ASSERT_TRUE(store.Flush());
  }
  PreferenceStore reloaded(dir.path());
  EXPECT_EQ(reloaded.Load(), PreferenceStore::Source::kMain);
  for (const auto& [key, value] : texts) {
    EXPECT_TRUE(reloaded.HasKey(key)) << key;
    // The fallback differs from every stored text, so the entry whose value is empty cannot pass
    // by being absent. 12345 does the same for the ints below, where 0 is a stored value.
    EXPECT_EQ(reloaded.GetString(key, "missing"), value) << key;
  }
  for (const auto& [key, value] : ints)
    EXPECT_EQ(reloaded.GetInt(key, 12345), value) << key;
}

TEST(PreferenceStore, ReadsFilesOfTheCurrentFormat) {
  // Saves already on players' machines must keep loading.
  TempFolder dir;
  // The store works on a copy because Load may rename a file it finds damaged and Flush replaces
  // it; the fixture itself must stay as it is for later runs.
  fs::copy_file(fs::path(BK_FIXTURES) / "io/prefs_format1.json", dir / "prefs.json");
  PreferenceStore store(dir.path());
  ASSERT_EQ(store.Load(), PreferenceStore::Source::kMain);
  EXPECT_EQ(store.GetInt("sound_bgm", -1), 1);
  EXPECT_EQ(store.GetInt("sound_sfx", -1), 0);
  EXPECT_EQ(store.GetInt("day", 0), -3);
  EXPECT_EQ(store.GetString("pet_name"), "Ari \"the\" chick\n");
  EXPECT_EQ(store.GetString(""), "empty key");
}

TEST(PreferenceStore, KeyHoldsOneKindLastWriteWins) {
  TempFolder dir;
  PreferenceStore store(dir.path());
  store.Load();
  store.SetInt("k", 5);
  store.SetString("k", "five");
  // The fallback comes back because the string write took the key away from the ints, not because
  // 5 was converted.
  EXPECT_EQ(store.GetInt("k", -1), -1);
  EXPECT_EQ(store.GetString("k"), "five");
  store.SetString("j", "text");
  store.SetInt("j", 3);
  EXPECT_EQ(store.GetString("j", "fallback"), "fallback");
  ASSERT_TRUE(store.Flush());

  // The reload shows that the old kind was dropped from the file too. A file with one key under
  // both kinds counts as damaged, as the KeyOfBothKinds case below shows, so a leftover would cost
  // the whole state.
  PreferenceStore reloaded(dir.path());
  reloaded.Load();
  EXPECT_EQ(reloaded.GetString("k"), "five");
  EXPECT_EQ(reloaded.GetInt("k", -1), -1);
  EXPECT_EQ(reloaded.GetInt("j", -1), 3);
}

TEST(PreferenceStore, WritesAndDeletesReachDiskOnlyAtFlush) {
  TempFolder dir;
  PreferenceStore store(dir.path());
  store.Load();
  store.SetInt("a", 1);
  store.SetInt("b", 2);
  {
    // A second store on the same folder sees only what is on disk, which makes it the probe for
    // unflushed changes here and in the blocks below.
    PreferenceStore other(dir.path());
    other.Load();
    EXPECT_FALSE(other.HasKey("a"));
  }
  ASSERT_TRUE(store.Flush());
  store.DeleteKey("a");
  EXPECT_FALSE(store.HasKey("a"));
  {
    PreferenceStore other(dir.path());
    other.Load();
    EXPECT_EQ(other.GetInt("a"), 1);
  }
  ASSERT_TRUE(store.Flush());
  {
    PreferenceStore other(dir.path());
    other.Load();
    EXPECT_FALSE(other.HasKey("a"));
    EXPECT_EQ(other.GetInt("b"), 2);
  }
  store.DeleteAll();
  ASSERT_TRUE(store.Flush());
  PreferenceStore other(dir.path());
  other.Load();
  EXPECT_FALSE(other.HasKey("b"));
}

TEST(PreferenceStore, FlushWithoutChangesDoesNoIo) {
  TempFolder dir;
  PreferenceStore store(dir.path());
  store.Load();
  // The event log counts flushes that wrote something, whoever asked for them.
  int flushes = 0;
  store.OnFlushed.Add([&] { ++flushes; });
  ASSERT_TRUE(store.Flush());
  EXPECT_FALSE(fs::exists(dir / "prefs.json")) << "nothing was ever set";
  EXPECT_EQ(flushes, 0);

  store.SetInt("a", 1);
  store.SetString("s", "x");
  ASSERT_TRUE(store.Flush());
  const ino_t written = InodeOf(dir / "prefs.json");
  // Without this check a failed lookup would give 0 both times and the comparison after the next
  // flush would pass for the wrong reason.
  ASSERT_NE(written, 0u);

  // Each flush renames a new file into place, so an unchanged inode means no write.
  store.SetInt("a", 1);
  // Setting a key to the value it already has, or deleting one that is absent, must not mark the
  // store as changed. Otherwise code that sets the same values again would cause a write each
  // time.
  store.SetString("s", "x");
  store.DeleteKey("never set");
  EXPECT_FALSE(store.HasUnsavedChanges());
  ASSERT_TRUE(store.Flush());
  EXPECT_EQ(InodeOf(dir / "prefs.json"), written);
  EXPECT_EQ(flushes, 1);

  store.SetInt("a", 2);
  ASSERT_TRUE(store.Flush());
  // The new file is created while the old one still exists, so the two cannot share an inode
  // number and a real write always shows here.
  EXPECT_NE(InodeOf(dir / "prefs.json"), written);
  EXPECT_EQ(flushes, 2);
}

TEST(PreferenceStore, BackupHoldsTheStateBeforeTheLastFlush) {
  TempFolder dir;
  PreferenceStore store(dir.path());
  store.Load();
  store.SetInt("n", 1);
  ASSERT_TRUE(store.Flush());
  store.SetInt("n", 2);
  ASSERT_TRUE(store.Flush());
  store.SetInt("n", 3);
  ASSERT_TRUE(store.Flush());

  // After three flushes the main file holds 3 and the backup 2. Removing the main file forces Load
  // onto the backup, which must give 2: one flush is lost, not two.
  fs::remove(dir / "prefs.json");
  PreferenceStore reloaded(dir.path());
  std::optional<PreferenceStore::Source> source;
  const auto lines = StderrLinesOf([&] { source = reloaded.Load(); });
  EXPECT_EQ(source, PreferenceStore::Source::kBackup);
  EXPECT_EQ(reloaded.GetInt("n"), 2);
  EXPECT_EQ(lines.size(), 1u);
}

// One starting folder and the outcome expected from it. The test derives from `source` which files
// must be set aside, so `source` has to agree with the contents given.
struct DamagedCase {
  const char* name;
  std::optional<std::string> main;    // contents of prefs.json, nullopt for no file
  std::optional<std::string> backup;  // contents of prefs.json.bak
  PreferenceStore::Source source;
  int n;  // "n" after Load, -1 for absent
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DamagedCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const DamagedCase& c, std::ostream* out) {
  *out << c.name;
}

class PreferenceStoreDamaged : public testing::TestWithParam<DamagedCase> {};

TEST_P(PreferenceStoreDamaged, SetsDamagedFilesAsideAndStartsFromWhatIsValid) {
  const DamagedCase& c = GetParam();
  TempFolder dir;
  if (c.main) WriteFile(dir / "prefs.json", *c.main);
  if (c.backup) WriteFile(dir / "prefs.json.bak", *c.backup);

  PreferenceStore store(dir.path());
  PreferenceStore::Source source{};
  const auto lines = StderrLinesOf([&] { source = store.Load(); });
  EXPECT_EQ(source, c.source);
  EXPECT_EQ(store.HasKey("n") ? store.GetInt("n") : -1, c.n);
  // The count stays one even when both files are damaged, as in the BothDamaged case.
  ASSERT_EQ(lines.size(), 1u) << "one clear line";
  EXPECT_TRUE(lines[0].starts_with("prefs: ")) << lines[0];

  // Every damaged file is kept byte for byte, and a later flush does not touch it.
  const auto main_aside = NamesStartingWith(dir.path(), "prefs.json.damaged-");
  const auto backup_aside = NamesStartingWith(dir.path(), "prefs.json.bak.damaged-");
  // No case here has a main file that loads, so a given main file is a damaged one. A given backup
  // is damaged only if Load fell through to the defaults. BothDamaged ends in kDefaults and
  // expects two files set aside; ValidBackupDamagedMain ends in kBackup and expects just the main
  // one.
  const bool main_damaged = c.main && c.source != PreferenceStore::Source::kMain;
  const bool backup_damaged = c.backup && c.source == PreferenceStore::Source::kDefaults;
  ASSERT_EQ(main_aside.size(), main_damaged ? 1u : 0u);
  ASSERT_EQ(backup_aside.size(), backup_damaged ? 1u : 0u);
  // Two flushes are needed: the first writes a new main file, and the second turns that one into
  // the backup. Both names have then been written again before the files set aside are compared.
  store.SetInt("n", 100);
  ASSERT_TRUE(store.Flush());
  store.SetInt("n", 101);
  ASSERT_TRUE(store.Flush());
  if (main_damaged) {
    EXPECT_EQ(ReadFile(dir / main_aside[0]), *c.main);
  }
  if (backup_damaged) {
    EXPECT_EQ(ReadFile(dir / backup_aside[0]), *c.backup);
  }

  PreferenceStore after(dir.path());
  EXPECT_EQ(after.Load(), PreferenceStore::Source::kMain);
  EXPECT_EQ(after.GetInt("n"), 101);
}

// The length is given because the first byte is zero: without it the string would be empty and the
// case would merely repeat Empty.
const std::string kGarbage("\x00\xff\xfe\x01\x89PNG\r\n\x1a\n\x00\x00", 14);

// A file is taken whole or not at all. Truncated keeps 30 characters, which end inside the key
// "strings"; "n":7 is already complete by then, yet "n" must be absent after Load. IntOutOfRange
// holds 2 to the power 32, which would become 0 if cut down to 32 bits, so the range has to be
// checked before narrowing. The lambda turns the case names into test names, so they must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Inputs, PreferenceStoreDamaged,
    testing::Values(
        DamagedCase{"Empty", "", std::nullopt, PreferenceStore::Source::kDefaults, -1},
        DamagedCase{"Truncated", std::string(kValidState).substr(0, 30), std::nullopt,
                    PreferenceStore::Source::kDefaults, -1},
        DamagedCase{"BinaryGarbage", kGarbage, std::nullopt, PreferenceStore::Source::kDefaults,
                    -1},
        DamagedCase{"InvalidUtf8", "{\"format\":1,\"ints\":{},\"strings\":{\"s\":\"\xff\"}}",
                    std::nullopt, PreferenceStore::Source::kDefaults, -1},
        DamagedCase{"TopLevelArray", "[1,2,3]", std::nullopt, PreferenceStore::Source::kDefaults,
                    -1},
        DamagedCase{"EmptyObject", "{}", std::nullopt, PreferenceStore::Source::kDefaults, -1},
        DamagedCase{"OtherFormat", R"({"format":2,"ints":{"n":1},"strings":{}})", std::nullopt,
                    PreferenceStore::Source::kDefaults, -1},
        DamagedCase{"TextInInts", R"({"format":1,"ints":{"n":"7"},"strings":{}})", std::nullopt,
                    PreferenceStore::Source::kDefaults, -1},
        DamagedCase{"FloatInInts", R"({"format":1,"ints":{"n":7.5},"strings":{}})", std::nullopt,
                    PreferenceStore::Source::kDefaults, -1},
        DamagedCase{"IntOutOfRange", R"({"format":1,"ints":{"n":4294967296},"strings":{}})",
                    std::nullopt, PreferenceStore::Source::kDefaults, -1},
        DamagedCase{"NumberInStrings", R"({"format":1,"ints":{},"strings":{"s":7}})", std::nullopt,
                    PreferenceStore::Source::kDefaults, -1},
        DamagedCase{"KeyOfBothKinds", R"({"format":1,"ints":{"n":1},"strings":{"n":"1"}})",
                    std::nullopt, PreferenceStore::Source::kDefaults, -1},
        DamagedCase{"ValidBackupDamagedMain", "{\"format\":1,\"ints\":{\"n\":", kBackupState,
                    PreferenceStore::Source::kBackup, 6},
        DamagedCase{"ValidBackupGarbageMain", kGarbage, kBackupState,
                    PreferenceStore::Source::kBackup, 6},
        DamagedCase{"BothDamaged", "{", "[]", PreferenceStore::Source::kDefaults, -1}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

TEST(PreferenceStore, DamagedFilesNeverReplaceEarlierOnes) {
  // Two damaged loads within the same second must not share a set-aside name.
  TempFolder dir;
  // Each pass writes the same file name again and loads it with a new store, so nothing remembered
  // in memory can keep the set-aside names apart; the folder's contents have to.
  for (const char* damaged : {"first damage", "second damage", "third damage"}) {
    WriteFile(dir / "prefs.json", damaged);
    PreferenceStore store(dir.path());
    StderrLinesOf([&] { store.Load(); });
  }
  std::vector<std::string> kept;
  for (const auto& name : NamesStartingWith(dir.path(), "prefs.json.damaged-")) {
    kept.push_back(ReadFile(dir / name));
  }
  // Sorting by content keeps the comparison independent of the order in which the names are
  // listed.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"first damage", "second damage", "third damage"}));
}

TEST(PreferenceStore, MainThatIsAFolderLeavesTheBackupAlone) {
  TempFolder dir;
  // The inner folder gives the directory contents, so the check after the flush can show that they
  // were left alone.
  fs::create_directories(dir / "prefs.json" / "inside");
  WriteFile(dir / "prefs.json.bak", kBackupState);
  PreferenceStore store(dir.path());
  PreferenceStore::Source source{};
  EXPECT_EQ(StderrLinesOf([&] { source = store.Load(); }).size(), 1u);
  EXPECT_EQ(source, PreferenceStore::Source::kBackup);

  store.SetInt("n", 8);
  // The flush succeeds although prefs.json cannot be replaced, because the state goes to a held
  // file. It prints nothing, as Load has already reported the problem.
  EXPECT_TRUE(StderrLinesOf([&] { EXPECT_TRUE(store.Flush()); }).empty());
  EXPECT_EQ(ReadFile(dir / "prefs.json.bak"), kBackupState);
  EXPECT_TRUE(fs::is_directory(dir / "prefs.json" / "inside"));
  PreferenceStore reloaded(dir.path());
  // Both a held file with 8 and the backup with 6 are present now. The held file must win, or the
  // latest save would be lost behind the older backup.
  StderrLinesOf([&] { EXPECT_EQ(reloaded.Load(), PreferenceStore::Source::kHeld); });
  EXPECT_EQ(reloaded.GetInt("n"), 8);
}

// A state file that exists but cannot be read may be the only copy of the player's state: it is
// kept byte for byte, nothing is renamed over it, and saves go to held files until it can be
// read again, when it loads as before.
TEST(PreferenceStore, UnreadableFileIsNeverReplacedAndSavesGoBesideIt) {
  using Source = PreferenceStore::Source;
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, std::string>> files;
    // The one file the read hook refuses. In each case it holds kValidState, which is why a single
    // comparison after the flushes fits them all.
    const char* unreadable;
    Source readable_again;  // what loads once it can be read
  };
  const std::string damaged = "{\"format\":1,\"ints\":{\"n\":";
  const Case cases[] = {
      {"main only", {{"prefs.json", kValidState}}, "prefs.json", Source::kMain},
      {"damaged main and a backup",
       {{"prefs.json", damaged}, {"prefs.json.bak", kValidState}},
       "prefs.json.bak",
       Source::kBackup},
      {"a complete temporary file only",
       {{"prefs.json.tmp-1-1-0", kValidState}},
       "prefs.json.tmp-1-1-0",
       Source::kTemporary},
  };
  for (const Case& c : cases) {
    for (const int error : {EACCES, EIO}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::strerror(error));
      TempFolder dir;
      for (const auto& [name, text] : c.files)
        WriteFile(dir / name, text);
      const fs::path unreadable = dir / c.unreadable;
      // A nonzero result makes the store treat the read as failed with that errno; 0 lets it go
      // ahead. The file's permissions never change, so the test also works for a user whom
      // permission bits do not stop, and can itself read the file afterwards.
      const auto refuse = [&](const fs::path& file) { return file == unreadable ? error : 0; };

      PreferenceStore store(dir.path());
      store.SetReadHookForTesting(refuse);
      Source source{};
      const auto lines = StderrLinesOf([&] { source = store.Load(); });
      EXPECT_EQ(source, Source::kDefaults);
      EXPECT_FALSE(store.HasKey("n"));
      ASSERT_EQ(lines.size(), 1u) << "one clear line";
      EXPECT_NE(lines[0].find(c.unreadable + std::string(" unreadable (") + std::strerror(error)),
                std::string::npos)
          << lines[0];
      // The second flush must replace the held file of the first, so the count below is 1 and not
      // 2.
      for (const int n : {100, 101}) {
        store.SetInt("n", n);
        EXPECT_TRUE(StderrLinesOf([&] { EXPECT_TRUE(store.Flush()); }).empty());
      }
      EXPECT_EQ(ReadFile(unreadable), kValidState);
      EXPECT_EQ(NamesStartingWith(dir.path(), "prefs.json.held-").size(), 1u);

      // Still unreadable: the next run goes on from what was saved beside it.
      PreferenceStore next(dir.path());
      next.SetReadHookForTesting(refuse);
      StderrLinesOf([&] { EXPECT_EQ(next.Load(), Source::kHeld); });
      EXPECT_EQ(next.GetInt("n"), 101);

      // Readable again: the file's own state is back, and the held files go at the next flush.
      PreferenceStore again(dir.path());
      // This store has no hook, so the file can be read. "n" must be 7 from that file, not the 101
      // saved beside it: held files count only while the original stays unreadable.
      StderrLinesOf([&] { EXPECT_EQ(again.Load(), c.readable_again); });
      EXPECT_EQ(again.GetInt("n"), 7);
      // The change is needed for the cleanup, since a flush with nothing to write does no work and
      // would leave the held files in place.
      again.SetInt("n", 8);
      ASSERT_TRUE(again.Flush());
      EXPECT_TRUE(NamesStartingWith(dir.path(), "prefs.json.held-").empty());
    }
  }
}

TEST(PreferenceStore, FailedFlushKeepsStateRetriesLaterAndSaysEachFailureOnce) {
  TempFolder dir;
  // A folder inside the temporary one, so that it can be removed or replaced by a file while its
  // parent stays.
  const fs::path folder = dir / "data";
  PreferenceStore store(folder);
  store.Load();
  store.SetInt("n", 1);
  ASSERT_TRUE(store.Flush());
  int raised = 0;
  store.OnFlushed.Add([&] { ++raised; });

  // Each failure is one line however often the game flushes, and a new line when it changes.
  const auto break_folder = [&](bool with_a_file) {
    fs::remove_all(folder);
    if (with_a_file) WriteFile(folder, "not a folder");
  };
  int n = 1;
  for (const bool with_a_file : {false, true}) {
    SCOPED_TRACE(with_a_file ? "folder replaced by a file" : "folder removed");
    break_folder(with_a_file);
    std::vector<std::string> lines;
    for (int flush = 0; flush < 3; ++flush) {
      // "n" goes on counting across both failures, 2 to 4 and then 5 to 7, so each flush has a
      // real change to write and cannot succeed merely by having nothing to do.
      store.SetInt("n", ++n);
      store.SetString("s", "kept");
      bool flushed = true;
      for (const std::string& line : StderrLinesOf([&] { flushed = store.Flush(); }))
        lines.push_back(line);
      EXPECT_FALSE(flushed);
    }
    // Three failed flushes give one line in total. The second failure has to produce its own line
    // although no flush succeeded in between.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("prefs: flush failed")) << lines[0];
    EXPECT_EQ(raised, 0) << "a failed flush is not logged as one";
    EXPECT_EQ(store.GetInt("n"), n);
    EXPECT_EQ(store.GetString("s"), "kept");
    EXPECT_TRUE(store.HasUnsavedChanges());
  }

  fs::remove_all(folder);
  fs::create_directories(folder);
  // Nothing is set before this flush: it writes the changes kept from the failed ones. The
  // recovery is reported once, and the flush after it is silent again.
  const auto lines = StderrLinesOf([&] { ASSERT_TRUE(store.Flush()); });
  EXPECT_EQ(lines, std::vector<std::string>{"prefs: flushes work again"});
  store.SetInt("n", 0);
  EXPECT_TRUE(StderrLinesOf([&] { ASSERT_TRUE(store.Flush()); }).empty());
  PreferenceStore reloaded(folder);
  reloaded.Load();
  EXPECT_EQ(reloaded.GetInt("n"), 0);
  EXPECT_EQ(reloaded.GetString("s"), "kept");
}

// Every change is on disk within a second, and a burst of changes costs one flush.
TEST(PreferenceStore, FlushWhenDueWritesChangesHalfASecondAfterTheFirst) {
  TempFolder dir;
  PreferenceStore store(dir.path());
  store.Load();
  int flushes = 0;
  store.OnFlushed.Add([&] { ++flushes; });
  // The clock is passed in, so the test needs no sleeping and the starting value does not matter;
  // only differences count.
  double now = 10;
  const auto frames = [&](int count) {
    for (int i = 0; i < count; ++i) {
      now += 1.0 / 60;
      store.FlushWhenDue(now);
    }
  };
  frames(60);
  EXPECT_EQ(flushes, 0) << "nothing to write";
  for (int change = 0; change < 20; ++change) {
    store.SetInt("n", change);
    frames(1);
  }
  // Twenty frames of changes: the first of them is a third of a second old.
  EXPECT_EQ(flushes, 0);
  // The first change was seen in frame 1 and the 20 frames above ended 19/60 s later. Eleven more
  // reach 30/60 s, so the flush falls on the last of them and carries the newest value, 19.
  frames(11);
  EXPECT_EQ(flushes, 1);
  PreferenceStore reloaded(dir.path());
  reloaded.Load();
  EXPECT_EQ(reloaded.GetInt("n"), 19);

  // An explicit flush resets the wait; a failed one is tried again half a second later.
  store.SetInt("n", 20);
  frames(10);
  ASSERT_TRUE(store.Flush());
  store.SetInt("n", 21);
  // These frames end 29/60 s after the change was first seen, one short of the limit. Had the wait
  // gone on from the change to 20, a flush would have come in the 21st of them and the count would
  // be 3.
  frames(30);  // the first frame after a change sees it
  EXPECT_EQ(flushes, 2);
  frames(1);
  EXPECT_EQ(flushes, 3);
  fs::remove_all(dir.path());
  store.SetInt("n", 22);
  // The 31st frame is the one that tries and fails. The change stays pending, and 30 frames later
  // the retry finds the folder back and succeeds without another change.
  StderrLinesOf([&] { frames(31); });
  EXPECT_TRUE(store.HasUnsavedChanges());
  fs::create_directories(dir.path());
  StderrLinesOf([&] { frames(30); });
  EXPECT_FALSE(store.HasUnsavedChanges());
  EXPECT_EQ(flushes, 4);
}

TEST(PreferenceStore, LoadRemovesASecondNameOfTheMainFileLeftByAKill) {
  // A flush killed in its second step leaves the main file linked under a temporary name.
  TempFolder dir;
  WriteFile(dir / "prefs.json", kValidState);
  WriteFile(dir / "prefs.json.bak", kBackupState);
  // This name and prefs.json are one file, so dropping it loses no data. The copy on the next line
  // has the same bytes but is a file of its own, and Load leaves it.
  fs::create_hard_link(dir / "prefs.json", dir / "prefs.json.tmp-1-1-0.bak");
  fs::copy_file(dir / "prefs.json", dir / "prefs.json.tmp-1-1-1.bak");  // no hard links there
  PreferenceStore store(dir.path());
  EXPECT_TRUE(
      StderrLinesOf([&] { EXPECT_EQ(store.Load(), PreferenceStore::Source::kMain); }).empty());
  EXPECT_EQ(NamesStartingWith(dir.path(), "prefs.json.tmp"),
            std::vector<std::string>{"prefs.json.tmp-1-1-1.bak"})
      << "a copy is removed after the next flush, like any leftover";
  EXPECT_EQ(ReadFile(dir / "prefs.json"), kValidState);
}

TEST(PreferenceStore, LoadCreatesAMissingFolder) {
  TempFolder dir;
  // Three levels are missing, so creating only the last one would not be enough.
  const fs::path folder = dir / "a" / "b" / "c";
  PreferenceStore store(folder);
  PreferenceStore::Source source{};
  EXPECT_TRUE(StderrLinesOf([&] { source = store.Load(); }).empty()) << "a first run is normal";
  EXPECT_EQ(source, PreferenceStore::Source::kDefaults);
  EXPECT_TRUE(fs::is_directory(folder));
  store.SetInt("n", 1);
  EXPECT_TRUE(store.Flush());
}

TEST(PreferenceStore, InvalidUtf8IsReplacedInKeysAndValues) {
  TempFolder dir;
  const std::string bad_key = "key\xff";
  PreferenceStore store(dir.path());
  store.Load();
  store.SetString(bad_key, "va\xc3lue");
  // The byte \xc3 opens a two-byte character, but "l" cannot continue it. Only that byte becomes
  // the replacement character and "l" is kept. This already holds before any flush, so memory and
  // file agree.
  EXPECT_EQ(store.GetString(bad_key), "va\xEF\xBF\xBDlue");
  ASSERT_TRUE(store.Flush());

  PreferenceStore reloaded(dir.path());
  ASSERT_EQ(reloaded.Load(), PreferenceStore::Source::kMain);
  // The file holds only the repaired key, yet the original bytes still find it: lookups repair the
  // key in the same way as writes do. Without that, a caller could not read back what it had
  // stored under such a key.
  EXPECT_TRUE(reloaded.HasKey(bad_key));
  EXPECT_TRUE(reloaded.HasKey("key\xEF\xBF\xBD"));
  EXPECT_EQ(reloaded.GetString(bad_key), "va\xEF\xBF\xBDlue");
}

TEST(PreferenceStore, ControlBytesFromADamagedFileAreEscapedInItsLine) {
  // A damaged save must not be able to clear the terminal or forge log lines.
  TempFolder dir;
  // The value "x" is text where an int belongs, so the complaint has to quote the key. JSON
  // decoding has by then turned the key's escapes into a real escape byte, a newline and a bell.
  WriteFile(dir / "prefs.json",
            "{\"format\":1,\"ints\":{\"\\u001b[2J\\n\\u0007\":\"x\"},\"strings\":{}}");
  PreferenceStore store(dir.path());
  const auto lines = StderrLinesOf([&] { store.Load(); });
  ASSERT_EQ(lines.size(), 1u);
  // The escape and bell bytes appear as readable \x codes and the newline as a space. A raw
  // newline would have split the message and failed the count above.
  EXPECT_NE(lines[0].find("\"\\x1b[2J \\x07\" is not an int"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[0].find_first_of("\x1b\x07"), std::string::npos);
}

}  // namespace
}  // namespace engine
