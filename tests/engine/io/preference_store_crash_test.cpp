// A writer process is killed at random moments while it flushes; after each kill a fresh
// store must read a whole earlier flushed state and lose no flush the writer saw finish.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "engine/io/preference_store.h"
#include "tests/engine/io/io_test_support.h"

namespace engine {
namespace {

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

// Runs in the forked child: flushes states n, n+1, … and writes one byte to `ack_fd` after
// each flush has returned. Never returns.
[[noreturn]] void RunWriter(const std::filesystem::path& folder, int ack_fd, pid_t parent) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(4);
  PreferenceStore store(folder);
  store.Load();
  int n = store.HasKey("n") ? store.GetInt("n") + 1 : 0;
  for (int flushes = 0; flushes < 100000; ++flushes, ++n) {
    store.SetInt("n", n);
    store.SetInt("n_times_7", n * 7);
    store.SetString("s", TextFor(n));
    store.SetString("filler", FillerFor(n));
    if (!store.Flush()) ::_exit(2);
    const char ack = 1;
    if (::write(ack_fd, &ack, 1) != 1) ::_exit(3);
  }
  ::_exit(0);
}

TEST(PreferenceStore, KilledMidFlushAlwaysLeavesAWholeEarlierState) {
  test::TempFolder dir;
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> acks_before_kill(0, 3);
  // Busy-waiting a random number of steps puts the kill anywhere inside a flush.
  std::uniform_int_distribution<int> spin_steps(0, 400000);

  int previous = -1;        // "n" after the last round, -1 while nothing was flushed
  int kills_mid_flush = 0;  // kills between creating the temp file and renaming it
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // A temp file left by an earlier round would make this round's count of kills inside a
    // flush meaningless; the store itself never reads it.
    std::filesystem::remove(dir / "prefs.json.tmp");
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      RunWriter(dir.path(), fds[1], parent);
    }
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
    if (std::filesystem::exists(dir / "prefs.json.tmp")) ++kills_mid_flush;

    PreferenceStore store(dir.path());
    PreferenceStore::Source source{};
    const auto lines = test::StderrLinesOf([&] { source = store.Load(); });
    ASSERT_TRUE(lines.empty()) << lines[0];
    const int n = store.HasKey("n") ? store.GetInt("n") : -1;
    ASSERT_EQ(source, n < 0 ? PreferenceStore::Source::kDefaults : PreferenceStore::Source::kMain);
    // Every acknowledged flush is on disk; at most the one in progress went further.
    ASSERT_GE(n, previous + acks);
    ASSERT_LE(n, previous + acks + 1);
    if (n >= 0) {
      ASSERT_EQ(store.GetInt("n_times_7", -1), n * 7);
      ASSERT_EQ(store.GetString("s"), TextFor(n));
      ASSERT_EQ(store.GetString("filler"), FillerFor(n));
    }
    previous = n;
  }
  EXPECT_TRUE(test::NamesStartingWith(dir.path(), "prefs.json.damaged").empty());
  EXPECT_GT(previous, 100) << "the writer should have made progress";
  EXPECT_GT(kills_mid_flush, 0) << "no kill landed inside a flush, so nothing was shown";
  RecordProperty("kills_mid_flush", kills_mid_flush);
}

}  // namespace
}  // namespace engine
