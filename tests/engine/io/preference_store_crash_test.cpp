// Kills a process while it flushes: at random moments, at each system call of a flush from
// every starting state (there with a power cut too), and with two writers on one folder. After each
// kill a fresh store must read a whole state, the one before the flush or the new one, and lose no
// finished flush.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/io/preference_store.h"
#include "tests/engine/io/io_test_support.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Source = PreferenceStore::Source;

std::string TextFor(int n) {
  return "state " + std::to_string(n) + " \"quoted\"\n한글";
}

// Makes each flush write several kilobytes, so a kill can land inside the write itself.
std::string FillerFor(int n) {
  std::string filler;
  for (int i = 0; i < 600; ++i)
    filler += std::to_string(n * 31 + i) + ",";
  return filler;
}

// One whole state: every field derives from "n", so a mix of two states shows.
void SetState(PreferenceStore& store, int n) {
  store.SetInt("n", n);
  store.SetInt("n_times_7", n * 7);
  store.SetString("s", TextFor(n));
  store.SetString("filler", FillerFor(n));
}

// "n" of the state `store` holds, -1 for none; fails the test when the fields disagree.
int WholeStateIn(const PreferenceStore& store) {
  if (!store.HasKey("n")) return -1;
  const int n = store.GetInt("n");
  EXPECT_EQ(store.GetInt("n_times_7", -1), n * 7);
  EXPECT_EQ(store.GetString("s"), TextFor(n));
  EXPECT_EQ(store.GetString("filler"), FillerFor(n));
  return n;
}

std::string StateText(int n) {
  test::TempFolder scratch;
  PreferenceStore store(scratch.path());
  store.Load();
  SetState(store, n);
  EXPECT_TRUE(store.Flush());
  return test::ReadFile(scratch / "prefs.json");
}

std::vector<std::string> TemporaryNames(const fs::path& folder) {
  return test::NamesStartingWith(folder, "prefs.json.tmp");
}

// Forks a child that runs `body` and then exits 0; its stderr goes nowhere. The child dies with
// the test process.
pid_t ForkChild(const std::function<void()>& body) {
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child != 0) return child;
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(4);
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, STDERR_FILENO);
  body();
  ::_exit(0);
}

// Power cuts. A kill leaves in the page cache what a power cut loses, so the table below also
// cuts the power after each kill: a file whose data was never fsynced comes back empty, as
// delayed allocation leaves it. Only file data is modelled, not the folder's entries. The
// flushes run in killed children, so the record of what was synced lives in memory shared with
// the parent, filled by the fsync below.
struct SyncRecord {
  std::atomic<int> count;
  ino_t inodes[256];
};
SyncRecord* synced = nullptr;

SyncRecord& Synced() {
  if (!synced) {
    void* shared = ::mmap(nullptr, sizeof(SyncRecord), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    synced = new (shared) SyncRecord{};
  }
  return *synced;
}

}  // namespace
}  // namespace engine

// Takes the place of the C library's fsync in this test program: records the file, then syncs.
extern "C" int fsync(int fd) {
  struct stat info {};
  if (engine::synced && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    const int at = engine::synced->count.fetch_add(1);
    if (at < static_cast<int>(std::size(engine::synced->inodes)))
      engine::synced->inodes[at] = info.st_ino;
  }
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace engine {
namespace {

std::set<ino_t> InodesIn(const fs::path& folder) {
  std::set<ino_t> inodes;
  for (const auto& entry : fs::directory_iterator(folder)) {
    struct stat info {};
    if (::lstat(entry.path().c_str(), &info) == 0 && S_ISREG(info.st_mode))
      inodes.insert(info.st_ino);
  }
  return inodes;
}

// Empties each file of `folder` that is neither in `durable` nor was fsynced since the record
// was last cleared.
void CutThePower(const fs::path& folder, const std::set<ino_t>& durable) {
  const SyncRecord& record = Synced();
  const int count = std::min<int>(record.count.load(), static_cast<int>(std::size(record.inodes)));
  const std::set<ino_t> written(record.inodes, record.inodes + count);
  for (const auto& entry : fs::directory_iterator(folder)) {
    struct stat info {};
    if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (!durable.contains(info.st_ino) && !written.contains(info.st_ino))
      fs::resize_file(entry.path(), 0);
  }
}

// Runs in the forked child: flushes states n, n+1, … and writes one byte to `ack_fd` after
// each flush has returned.
void RunWriter(const fs::path& folder, int ack_fd) {
  PreferenceStore store(folder);
  store.Load();
  int n = store.HasKey("n") ? store.GetInt("n") + 1 : 0;
  for (int flushes = 0; flushes < 100000; ++flushes, ++n) {
    SetState(store, n);
    if (!store.Flush()) ::_exit(2);
    const char ack = 1;
    if (::write(ack_fd, &ack, 1) != 1) ::_exit(3);
  }
}

TEST(PreferenceStore, KilledMidFlushAlwaysLeavesAWholeEarlierState) {
  test::TempFolder dir;
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> acks_before_kill(0, 3);
  // Busy-waiting a random number of steps puts the kill anywhere inside a flush.
  std::uniform_int_distribution<int> spin_steps(0, 400000);

  int previous = -1;        // "n" after the last round, -1 while nothing was flushed
  int kills_mid_flush = 0;  // kills between creating a temporary file and renaming it
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // A temporary file left by an earlier round would make this round's count of kills inside
    // a flush meaningless.
    for (const std::string& name : TemporaryNames(dir.path()))
      fs::remove(dir / name);
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    const pid_t child = ForkChild([&] {
      ::close(fds[0]);
      RunWriter(dir.path(), fds[1]);
    });
    ASSERT_GE(child, 0);
    ::close(fds[1]);

    int acks = 0;
    const int wanted = acks_before_kill(rng);
    char byte;
    while (acks < wanted && ::read(fds[0], &byte, 1) == 1)
      ++acks;
    volatile int spin = spin_steps(rng);
    while (spin > 0)
      spin = spin - 1;
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer exited early with " << WEXITSTATUS(status);
    while (::read(fds[0], &byte, 1) == 1)
      ++acks;
    ::close(fds[0]);
    if (!TemporaryNames(dir.path()).empty()) ++kills_mid_flush;

    PreferenceStore store(dir.path());
    Source source{};
    const auto lines = test::StderrLinesOf([&] { source = store.Load(); });
    const int n = WholeStateIn(store);
    // Only a first flush cut short after its write leaves nothing but a temporary file.
    if (source == Source::kTemporary) {
      ASSERT_EQ(previous, -1);
      ASSERT_EQ(lines.size(), 1u);
    } else {
      ASSERT_TRUE(lines.empty()) << lines[0];
      ASSERT_EQ(source, n < 0 ? Source::kDefaults : Source::kMain);
    }
    // Every acknowledged flush is on disk; at most the one in progress went further.
    ASSERT_GE(n, previous + acks);
    ASSERT_LE(n, previous + acks + 1);
    previous = n;
  }
  EXPECT_TRUE(test::NamesStartingWith(dir.path(), "prefs.json.damaged").empty());
  EXPECT_GT(previous, 100) << "the writer should have made progress";
  EXPECT_GT(kills_mid_flush, 0) << "no kill landed inside a flush, so nothing was shown";
  RecordProperty("kills_mid_flush", kills_mid_flush);
}

// A folder as a flush may find it, and what loads from it before that flush has renamed its
// file into place.
struct StartState {
  const char* name;
  std::vector<std::pair<const char*, std::string>> files;  // then hard links: {"=name", "to"}
  Source source;                                           // what Load reports
  int n;                                                   // and the state it loads
  int backup_after;  // the backup's state after a finished flush, -1 for none
};

constexpr char kDamaged[] = R"({"format":1,"ints":{"n":)";
constexpr int kNew = 100;

std::vector<StartState> StartStates() {
  return {
      {"both files",
       {{"prefs.json", StateText(2)}, {"prefs.json.bak", StateText(1)}},
       Source::kMain,
       2,
       2},
      {"main only", {{"prefs.json", StateText(2)}}, Source::kMain, 2, 2},
      {"backup only", {{"prefs.json.bak", StateText(1)}}, Source::kBackup, 1, 1},
      // The writer's own Load sets the damaged file aside, so only the backup is left.
      {"damaged main, good backup",
       {{"prefs.json", kDamaged}, {"prefs.json.bak", StateText(1)}},
       Source::kBackup,
       1,
       1},
      {"only temporary files left behind",
       {{"prefs.json.tmp-1-1-0", StateText(5)}, {"prefs.json.tmp-1-1-1", kDamaged}},
       Source::kTemporary,
       5,
       -1},
      // A kill between a flush's steps 2 and 3: the backup is the main file under a second name.
      {"main and backup one file",
       {{"prefs.json", StateText(2)},
        {"=prefs.json", "prefs.json.bak"},
        {"prefs.json.tmp-1-1-0", StateText(5)}},
       Source::kMain,
       2,
       2},
      {"temporary file left behind beside both files",
       {{"prefs.json", StateText(2)},
        {"prefs.json.bak", StateText(1)},
        {"prefs.json.tmp", StateText(5)}},
       Source::kMain,
       2,
       2},
  };
}

// Files are dated an hour back, as leftovers of an earlier run would be, so that the flush's
// own temporary file is the newest.
void Prepare(const fs::path& folder, const StartState& state) {
  for (const auto& [name, text] : state.files) {
    if (name[0] == '=') {
      fs::create_hard_link(folder / (name + 1), folder / text);
      continue;
    }
    test::WriteFile(folder / name, text);
    fs::last_write_time(folder / name, fs::file_time_type::clock::now() - std::chrono::hours(1));
  }
}

// The writer: loads, changes the state and flushes, calling `step` before each system call.
void FlushNewState(const fs::path& folder, std::function<void(std::string_view)> step) {
  PreferenceStore store(folder);
  store.Load();
  SetState(store, kNew);
  store.SetStepHookForTesting(std::move(step));
  store.Flush();
}

TEST(PreferenceStore, KilledOrPowerCutAtEachSystemCallOfAFlushLoadsTheOldStateOrTheNew) {
  for (const StartState& state : StartStates()) {
    SCOPED_TRACE(state.name);
    // The calls this flush makes, recorded on a copy of the starting folder.
    std::vector<std::string> steps;
    {
      test::TempFolder rehearsal;
      Prepare(rehearsal.path(), state);
      test::StderrLinesOf([&] {
        FlushNewState(rehearsal.path(), [&](std::string_view s) { steps.emplace_back(s); });
      });
    }
    ASSERT_GE(steps.size(), 5u);
    // The rename that puts the new main file in place is the one before the folder's fsync.
    const auto sync = std::find(steps.begin(), steps.end(), "fsync-dir");
    ASSERT_NE(sync, steps.end());
    ASSERT_EQ(*(sync - 1), "rename");
    const std::size_t main_rename = static_cast<std::size_t>(sync - steps.begin()) - 1;
    // Once its last piece is written, the new temporary file is the newest complete one.
    const std::size_t last_write = static_cast<std::size_t>(
        std::find(steps.begin(), steps.end(), "fsync") - steps.begin() - 1);
    ASSERT_EQ(steps[last_write], "write");

    for (std::size_t kill_at = 0; kill_at <= steps.size(); ++kill_at) {
      const bool killed = kill_at < steps.size();
      SCOPED_TRACE(killed ? "killed before step " + std::to_string(kill_at) + " (" +
                                steps[kill_at] + ")"
                          : std::string("not killed"));
      test::TempFolder dir;
      Prepare(dir.path(), state);
      // What was there before is taken as on disk; of the rest, only what the flush synced.
      const std::set<ino_t> durable = InodesIn(dir.path());
      Synced().count = 0;
      const pid_t child = ForkChild([&] {
        std::size_t calls = 0;
        FlushNewState(dir.path(), [&](std::string_view) {
          if (calls++ == kill_at) ::raise(SIGKILL);
        });
      });
      ASSERT_GE(child, 0);
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_EQ(WIFSIGNALED(status), killed);
      CutThePower(dir.path(), durable);
      const std::vector<std::string> left_behind = TemporaryNames(dir.path());

      PreferenceStore store(dir.path());
      Source source{};
      const auto lines = test::StderrLinesOf([&] { source = store.Load(); });
      EXPECT_LE(lines.size(), 1u);
      const bool renamed = kill_at > main_rename;
      const bool newest_temporary = state.source == Source::kTemporary && kill_at > last_write;
      EXPECT_EQ(source, renamed ? Source::kMain : state.source);
      EXPECT_EQ(WholeStateIn(store), renamed || newest_temporary ? kNew : state.n);
      if (!killed) {
        // A finished flush cleans up after itself and after the flushes cut short before it,
        // and keeps the state it replaced as the backup.
        EXPECT_TRUE(left_behind.empty()) << left_behind[0];
        fs::remove(dir / "prefs.json");
        PreferenceStore backup(dir.path());
        test::StderrLinesOf([&] {
          EXPECT_EQ(backup.Load(), state.backup_after < 0 ? Source::kDefaults : Source::kBackup);
        });
        EXPECT_EQ(WholeStateIn(backup), state.backup_after) << "the backup";
      }
    }
  }
}

TEST(PreferenceStore, KilledOrPowerCutAtEachSystemCallOfAHeldFlushKeepsAWholeHeldState) {
  // The main file cannot be read: each flush replaces the last held file with a new one.
  const auto refuse = [](const fs::path& file) {
    return file.filename() == "prefs.json" ? EACCES : 0;
  };
  const auto flush_held = [&](const fs::path& folder, int n,
                              std::function<void(std::string_view)> step) {
    PreferenceStore store(folder);
    store.SetReadHookForTesting(refuse);
    store.Load();
    SetState(store, n);
    store.SetStepHookForTesting(std::move(step));
    store.Flush();
  };
  std::size_t steps = 0;
  {
    test::TempFolder rehearsal;
    test::WriteFile(rehearsal / "prefs.json", StateText(1));
    test::StderrLinesOf([&] {
      flush_held(rehearsal.path(), 2, {});
      flush_held(rehearsal.path(), kNew, [&](std::string_view) { ++steps; });
    });
  }
  ASSERT_GE(steps, 5u);
  for (std::size_t kill_at = 0; kill_at <= steps; ++kill_at) {
    SCOPED_TRACE("killed before step " + std::to_string(kill_at));
    test::TempFolder dir;
    test::WriteFile(dir / "prefs.json", StateText(1));
    test::StderrLinesOf([&] { flush_held(dir.path(), 2, {}); });
    const std::set<ino_t> durable = InodesIn(dir.path());
    Synced().count = 0;
    const pid_t child = ForkChild([&] {
      std::size_t calls = 0;
      flush_held(dir.path(), kNew, [&](std::string_view) {
        if (calls++ == kill_at) ::raise(SIGKILL);
      });
    });
    ASSERT_GE(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    CutThePower(dir.path(), durable);

    EXPECT_EQ(test::ReadFile(dir / "prefs.json"), StateText(1));
    PreferenceStore store(dir.path());
    store.SetReadHookForTesting(refuse);
    Source source{};
    test::StderrLinesOf([&] { source = store.Load(); });
    EXPECT_EQ(source, Source::kHeld);
    const int n = WholeStateIn(store);
    EXPECT_TRUE(n == 2 || n == kNew) << n;
    if (kill_at == steps) {
      EXPECT_EQ(n, kNew);
      EXPECT_EQ(test::NamesStartingWith(dir.path(), "prefs.json.held").size(), 1u);
    }
  }
}

// Loads the state of one file alone, as the main file of a fresh folder.
int StateOfFile(const fs::path& file) {
  test::TempFolder alone;
  fs::copy_file(file, alone / "prefs.json");
  PreferenceStore store(alone.path());
  Source source{};
  const auto lines = test::StderrLinesOf([&] { source = store.Load(); });
  EXPECT_EQ(source, Source::kMain) << file << ": " << (lines.empty() ? "" : lines[0]);
  return WholeStateIn(store);
}

// For the forked writers, where EXPECT is of no use: true when `file` alone holds a whole state
// (or is missing: the other writer may be between its renames).
bool HoldsWholeStateOrNothing(const fs::path& file, const fs::path& scratch) {
  // One open, so that the bytes are one file's even if it is replaced meanwhile.
  std::ifstream in(file, std::ios::binary);
  if (!in) return !fs::exists(file);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  test::WriteFile(scratch / "prefs.json", bytes);
  PreferenceStore store(scratch);
  if (store.Load() != Source::kMain) return false;
  const int n = store.GetInt("n", -1);
  return store.GetInt("n_times_7", -1) == n * 7 && store.GetString("s") == TextFor(n) &&
         store.GetString("filler") == FillerFor(n);
}

TEST(PreferenceStore, TwoWritersOnOneFolderNeverMixTheirFiles) {
  // The host keeps a second copy of the game out with a lock; this is what the files look like
  // if one gets in anyway (an older build, a copy that could not lock).
  test::TempFolder dir;
  constexpr int kFlushes = 200;
  std::vector<pid_t> writers;
  for (int writer = 0; writer < 2; ++writer) {
    writers.push_back(ForkChild([&] {
      test::TempFolder scratch;
      PreferenceStore store(dir.path());
      store.Load();
      // A short random pause before each system call lets the two flushes interleave in every
      // way, as a slow disk would.
      std::mt19937 rng(static_cast<unsigned>(writer) + 7);
      store.SetStepHookForTesting([&](std::string_view) {
        ::usleep(std::uniform_int_distribution<unsigned>(0, 300)(rng));
      });
      // Writer 0 writes even states, writer 1 odd ones, of different lengths.
      for (int i = 0; i < kFlushes; ++i) {
        SetState(store, writer == 0 ? 2 * i : 2 * i + 1 + 100000);
        store.Flush();  // may lose a rename race with the other writer; the files must not
        if (!HoldsWholeStateOrNothing(dir / "prefs.json", scratch.path()) ||
            !HoldsWholeStateOrNothing(dir / "prefs.json.bak", scratch.path())) {
          ::_exit(5);
        }
      }
    }));
    ASSERT_GE(writers.back(), 0);
  }
  for (const pid_t writer : writers) {
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFEXITED(status)) << "writer killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a writer saw a mixed main or backup file";
  }
  EXPECT_GE(StateOfFile(dir / "prefs.json"), 0);
  EXPECT_GE(StateOfFile(dir / "prefs.json.bak"), 0);
  EXPECT_TRUE(test::NamesStartingWith(dir.path(), "prefs.json.damaged").empty());
}

}  // namespace
}  // namespace engine
