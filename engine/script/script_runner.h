// Runs an input script: one command a line, feeding the frame's input and checking
// expectations between frames. The first failed expectation ends the run with
// "FILE:LINE: expected ..., found ..." and exit code 1; a script that runs to its end exits 0.
//
// Commands (see README): wait, frames, tap, down, up, tap_at, down_at, up_at, drag, back, key
// (pressed and let go a frame later), hold and release (a key held across frames), type, erase,
// screenshot, focus, pref (sets a saved preference), and the expect family.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/math.h"
#include "engine/script/event_log.h"

namespace engine {

class PreferenceStore;

// What the runner needs to ask the rest of the program; the host wires these up.
struct ScriptProbes {
  std::function<std::optional<Vec2>(GameObject*)> centerOf;       // canvas centre of a rect
  std::function<std::optional<std::string>(GameObject*)> textOf;  // label or input text
  std::function<bool(const std::string&)> soundPlaying;           // by sound name
  std::function<std::string()> topmostPopup;                      // "" when none
  std::function<bool(const std::string& path)> screenshot;        // PNG of the last frame
  std::function<GameObject*()> keyboardFocus;                     // nullptr when none
};

class ScriptRunner : public FrameSystem {
 public:
  struct Command {
    int line = 0;
    std::string verb;
    std::vector<std::string> args;  // words after the verb
    std::string rest;               // the text after the verb, as written
    std::vector<double> numbers;    // the number arguments, checked against their ranges
  };

  ScriptRunner(Engine& engine, Input& input, EventLog& log, ScriptProbes probes);

  // Reads and checks the script. False with one "FILE:LINE: ..." line on stderr when it cannot
  // be read (a folder included), has no commands, or a command is malformed: an unknown verb,
  // the wrong number of words, or a number out of its range (negative, not finite, not whole
  // where it counts, a wait over an hour); nothing runs then. Control bytes in what it prints
  // are escaped.
  bool Load(const std::string& path);
  bool Parse(const std::string& name, const std::string& text);

  void SetScreenshotDir(std::string dir) { screenshotDir_ = std::move(dir); }
  void SetPreferences(PreferenceStore* prefs) { prefs_ = prefs; }

  // Input stage: applies this frame's input and runs commands until one needs frames to pass.
  void RunFrameStage(Engine& engine) override;

  bool finished() const { return finished_; }
  int exitCode() const { return exitCode_; }
  const std::string& failure() const { return failure_; }

 private:
  // Runs one command; returns false when the script must wait for frames before the next.
  bool Execute(const Command& c);
  // Presses `key` this frame and lets it go at the next.
  void PressKey(const std::string& key);
  bool Expect(const Command& c);
  void Fail(const Command& c, const std::string& expected, const std::string& found);
  std::optional<Vec2> PointOf(const Command& c, const std::string& path);
  bool FindAnalytics(const std::string& name, const std::vector<std::string>& params,
                     std::size_t from, std::size_t* at) const;

  Engine& engine_;
  Input& input_;
  EventLog& log_;
  ScriptProbes probes_;
  PreferenceStore* prefs_ = nullptr;
  std::string name_;
  std::string screenshotDir_ = ".";
  std::vector<Command> commands_;
  std::size_t next_ = 0;

  // Frames still to pass before the next command, and input queued for coming frames.
  int waitFrames_ = 0;
  struct Pending {
    enum class Kind { Move, Down, Up, KeyUp } kind;
    Vec2 at;
    std::string key;  // KeyUp
  };
  std::vector<std::vector<Pending>> queued_;  // queued_[0] applies to the coming frame

  std::size_t eventCursor_ = 0;
  std::size_t urlCursor_ = 0;
  bool finished_ = false;
  int exitCode_ = 0;
  std::string failure_;
};

}  // namespace engine
