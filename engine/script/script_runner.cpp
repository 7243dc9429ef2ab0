/*
 * Turns script text into checked commands and plays them against the engine over many frames.
 * Parse refuses a malformed line before anything runs, so Execute can index arguments and numbers
 * without checking them again. RunFrameStage first applies input queued by earlier commands, then
 * counts down the wait, then executes commands until one returns false. Expectations read the
 * engine, the probes, the preferences and the event log; two cursors into that log move forward as
 * events and links are matched. Either a mismatch, through Fail, or the end of the script sets the
 * exit code and requests the quit.
 */
#include "engine/script/script_runner.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "engine/io/file_util.h"
#include "engine/io/preference_store.h"
#include "engine/io/utf8.h"

namespace engine {

namespace {

// Script seconds become frames at this fixed step: 'wait 0.5' is 30 frames.
constexpr double kStep = 1.0 / 60.0;

std::string Trim(const std::string& s) {
  // Dropping '\r' lets a script with CRLF line endings parse like one with LF.
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// The longest single wait, in seconds of game time (an hour of frames runs in seconds
// headless); a longer one is a typing error, not a test.
constexpr double kMaxWaitSeconds = 3600;
constexpr double kMaxFrames = kMaxWaitSeconds * 60;
constexpr double kMaxCount = 10000;        // backspaces in one 'erase'
constexpr double kMaxCoordinate = 100000;  // canvas units, far outside any window

// Plain decimal numbers only ("1", "-0.5", "2e3"). strtod rather than std::from_chars, which
// not every standard library has for floating point (the browser build's has not); what strtod
// reads beyond from_chars (spaces, '+', hex, inf, nan) is refused first.
bool ToDouble(const std::string& s, double& out) {
  if (s.empty()) return false;
  // After an optional minus the first character must be a digit or a point, which refuses leading
  // spaces, '+', inf and nan.
  const std::size_t digits = s[0] == '-' ? 1 : 0;
  if (digits >= s.size() ||
      !(std::isdigit(static_cast<unsigned char>(s[digits])) || s[digits] == '.'))
    return false;
  if (s.find_first_of("xXnN") != std::string::npos) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtod(s.c_str(), &end);
  // The whole word must be consumed, so '5s' is refused, and errno catches an overflow such as
  // 1e999.
  return errno == 0 && end == s.c_str() + s.size();
}

int FramesFor(double seconds) {
  // Rounds to the nearest frame: 0.02 s is 1.2 frames and gives 1, 0.005 s is 0.3 and gives 0. The
  // limit on seconds keeps the result well inside int.
  return static_cast<int>(std::lround(seconds / kStep));
}

// What a number argument may be; checked when the script is read.
struct NumberRule {
  double min, max;
  bool whole;
  const char* what;
};

// The texts spell out the limits, so a changed constant needs its text changed too.
constexpr NumberRule kSeconds{0, kMaxWaitSeconds, false, "seconds from 0 to 3600"};
constexpr NumberRule kFrames{0, kMaxFrames, true, "a whole number of frames from 0 to 216000"};
constexpr NumberRule kCount{0, kMaxCount, true, "a whole count from 0 to 10000"};
constexpr NumberRule kCoordinate{-kMaxCoordinate, kMaxCoordinate, false,
                                 "a canvas coordinate from -100000 to 100000"};

// The rules for each argument of the verbs that take numbers; empty for the others.
std::vector<NumberRule> NumberRulesFor(const std::string& verb) {
  // Parse indexes the arguments by these rules, so a list must not be longer than the verb's word
  // count in Verbs().
  if (verb == "wait") return {kSeconds};
  if (verb == "frames") return {kFrames};
  if (verb == "erase") return {kCount};
  if (verb == "tap_at" || verb == "down_at" || verb == "up_at") return {kCoordinate, kCoordinate};
  if (verb == "drag") return {kCoordinate, kCoordinate, kCoordinate, kCoordinate, kSeconds};
  return {};
}

// NaN fails both comparisons, so it is refused with the infinities.
bool Follows(const NumberRule& rule, double value) {
  return value >= rule.min && value <= rule.max && (!rule.whole || value == std::floor(value));
}

std::string Quote(const std::string& s) {
  return "'" + s + "'";
}

// Script lines, object names and stored values all reach the terminal through here.
void PrintLine(const std::string& line) {
  std::fprintf(stderr, "%s\n", Printable(line).c_str());
}

// Verb -> the number of words it takes (-1: the rest of the line, any length).
const std::map<std::string, int>& Verbs() {
  // A new verb needs an entry here and a branch in Execute; without the branch it would be handed
  // to Expect.
  static const std::map<std::string, int> verbs = {
      {"wait", 1},    {"frames", 1},  {"tap", 1},   {"down", 1},   {"up", 1},
      {"tap_at", 2},  {"down_at", 2}, {"up_at", 2}, {"drag", 5},   {"back", 0},
      {"key", 1},     {"type", -1},   {"erase", 1}, {"focus", 1},  {"screenshot", 1},
      {"expect", -1}, {"pref", 2},    {"hold", 1},  {"release", 1}};
  return verbs;
}

}  // namespace

ScriptRunner::ScriptRunner(Engine& engine, Input& input, EventLog& log, ScriptProbes probes)
    : engine_(engine), input_(input), log_(log), probes_(std::move(probes)) {}

bool ScriptRunner::Load(const std::string& path) {
  int error = 0;
  // A folder opens like a file and reads as an error: EISDIR, not an empty script.
  const std::optional<std::string> text = io_detail::ReadWholeFile(path, error);
  if (!text) {
    PrintLine(path + ":0: cannot read the script (" + io_detail::ErrorText(error) + ")");
    return false;
  }
  return Parse(path, *text);
}

// Stops at the first bad line and leaves the commands accepted before it in commands_, so frames
// must not be run after a false return. Success resets the position in the script, but not
// finished_, the waits or the log cursors.
bool ScriptRunner::Parse(const std::string& name, const std::string& text) {
  name_ = name;
  commands_.clear();
  std::istringstream lines(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(lines, raw)) {
    // Counted before blank and '#' lines are skipped, so messages give the line number an editor
    // shows.
    ++lineNo;
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    Command c;
    c.line = lineNo;
    const auto space = line.find_first_of(" \t");
    c.verb = line.substr(0, space);
    // rest keeps the spacing inside the text, while args is split at whitespace. Commands that
    // take free text therefore read rest.
    c.rest = space == std::string::npos ? "" : Trim(line.substr(space));
    std::istringstream words(c.rest);
    for (std::string w; words >> w;)
      c.args.push_back(w);
    const std::string where = name + ":" + std::to_string(lineNo) + ": ";
    const auto verb = Verbs().find(c.verb);
    if (verb == Verbs().end()) {
      PrintLine(where + "unknown command " + Quote(c.verb));
      return false;
    }
    // Must come before the screenshot and number checks, which index args without a bounds check.
    if (verb->second >= 0 && static_cast<int>(c.args.size()) != verb->second) {
      PrintLine(where + Quote(c.verb) + " takes " + std::to_string(verb->second) + " argument(s)");
      return false;
    }
    // These two have no fixed word count, so the check above lets them through empty.
    if ((c.verb == "type" || c.verb == "expect") && c.rest.empty()) {
      PrintLine(where + Quote(c.verb) + " needs an argument");
      return false;
    }
    // The picture goes into the screenshot folder, never elsewhere.
    if (c.verb == "screenshot" &&
        (c.args[0].find('/') != std::string::npos || c.args[0] == "." || c.args[0] == "..")) {
      PrintLine(where + "'screenshot' needs a plain file name, not " + Quote(c.args[0]));
      return false;
    }
    const std::vector<NumberRule> rules = NumberRulesFor(c.verb);
    for (std::size_t i = 0; i < rules.size(); ++i) {
      double value = 0;
      if (!ToDouble(c.args[i], value) || !Follows(rules[i], value)) {
        PrintLine(where + Quote(c.verb) + " needs " + rules[i].what + ", not " + Quote(c.args[i]));
        return false;
      }
      // Each argument of a number verb has a rule, so numbers[i] is the value of args[i].
      c.numbers.push_back(value);
    }
    commands_.push_back(std::move(c));
  }
  next_ = 0;
  if (commands_.empty()) {
    // A wrong path or a truncated file must not pass as a test that checked nothing.
    PrintLine(name + ":0: the script has no commands");
    return false;
  }
  return true;
}

void ScriptRunner::RunFrameStage(Engine&) {
  if (finished_) return;
  // Applied before the wait is looked at, so queued moves and releases still arrive while commands
  // are held back.
  if (!queued_.empty()) {
    for (const Pending& p : queued_.front()) {
      switch (p.kind) {
        case Pending::Kind::Move:
          input_.PointerMove(p.at);
          break;
        case Pending::Kind::Down:
          input_.PointerDown(p.at);
          break;
        case Pending::Kind::Up:
          input_.PointerUp(p.at);
          break;
        case Pending::Kind::KeyUp:
          input_.KeyUp(p.key);
          break;
      }
    }
    // One slot is spent per frame. A command queues either one slot or as many as it waits for, so
    // the queue is empty again when the next command executes.
    queued_.erase(queued_.begin());
  }
  // The frame that counts down to zero still runs no command; the next one runs a frame later.
  if (waitFrames_ > 0) {
    --waitFrames_;
    return;
  }
  while (next_ < commands_.size() && !finished_) {
    // next_ moves on before Execute, so a command that returns false is not repeated in the next
    // frame.
    const Command& c = commands_[next_++];
    if (!Execute(c)) return;
  }
  // Reached only in a frame where no command returned false, so the last command's wait and queued
  // releases are already over.
  if (!finished_) {
    finished_ = true;
    exitCode_ = 0;
    engine_.RequestQuit();
  }
}

// Setting finished_ here is what makes the 'return !finished_' lines in Expect give false after a
// mismatch.
void ScriptRunner::Fail(const Command& c, const std::string& expected, const std::string& found) {
  failure_ = name_ + ":" + std::to_string(c.line) + ": expected " + expected + ", found " + found;
  PrintLine(failure_);
  finished_ = true;
  exitCode_ = 1;
  engine_.RequestQuit();
}

// Each empty result has already gone through Fail, so the caller only has to return false. An
// unset centerOf probe fails like an object without a rectangle.
std::optional<Vec2> ScriptRunner::PointOf(const Command& c, const std::string& path) {
  GameObject* o = engine_.Find(path);
  if (!o) {
    Fail(c, "an object at " + path, "none");
    return std::nullopt;
  }
  if (!o->activeInHierarchy()) {
    Fail(c, "an active object at " + path, "it inactive");
    return std::nullopt;
  }
  std::optional<Vec2> p = probes_.centerOf ? probes_.centerOf(o) : std::nullopt;
  if (!p) Fail(c, "an interface rectangle at " + path, "none");
  return p;
}

// Commands that send input or change state return false even when they set no wait, so a frame
// passes before the next command runs.
bool ScriptRunner::Execute(const Command& c) {
  const auto& a = c.args;
  const auto& n = c.numbers;  // in range: checked by Parse
  if (c.verb == "wait" || c.verb == "frames") {
    const int frames = c.verb == "wait" ? FramesFor(n[0]) : static_cast<int>(n[0]);
    // 'frames 0' takes no time: the next command runs in this same frame.
    if (frames <= 0) return true;
    // The current frame counts as the first. 'frames 3' leaves 2 here, and the next command runs
    // three frames after this one.
    waitFrames_ = frames - 1;
    return false;
  }
  if (c.verb == "tap" || c.verb == "down" || c.verb == "up" || c.verb == "tap_at" ||
      c.verb == "down_at" || c.verb == "up_at") {
    std::optional<Vec2> p;
    if (c.verb.ends_with("_at")) {
      p = Vec2{static_cast<float>(n[0]), static_cast<float>(n[1])};
    } else {
      p = PointOf(c, a[0]);
    }
    if (!p) return false;
    // The prefix tests cover both spellings, so 'tap' and 'tap_at' press here and leave the
    // release to the queue.
    const bool down = c.verb.starts_with("tap") || c.verb.starts_with("down");
    const bool up = c.verb.starts_with("up");
    if (down) input_.PointerDown(*p);
    if (up) input_.PointerUp(*p);
    if (c.verb.starts_with("tap")) {
      // Press in frame N, release in N+1, next command in N+2: the wait of 1 keeps the release
      // frame free of commands.
      queued_.push_back({{Pending::Kind::Up, *p, {}}});
      waitFrames_ = 1;
    }
    return false;
  }
  if (c.verb == "drag") {
    const Vec2 from{static_cast<float>(n[0]), static_cast<float>(n[1])};
    const Vec2 to{static_cast<float>(n[2]), static_cast<float>(n[3])};
    // At least one frame, so that a drag of zero seconds still queues its release.
    const int frames = std::max(1, FramesFor(n[4]));
    input_.PointerDown(from);
    for (int i = 1; i <= frames; ++i) {
      // t ends at exactly 1, so the release lands on the target. A drag of 0.05 s has 3 frames:
      // moves at 1/3 and 2/3, then the release at 1.
      const float t = static_cast<float>(i) / frames;
      const Vec2 at{Lerp(from.x, to.x, t), Lerp(from.y, to.y, t)};
      queued_.push_back({{i == frames ? Pending::Kind::Up : Pending::Kind::Move, at, {}}});
    }
    waitFrames_ = frames;
    return false;
  }
  if (c.verb == "pref") {
    // Sets up saved state an earlier run would have left (a whole number is stored as one).
    if (!prefs_) {
      Fail(c, "a preference store", "none");
      return false;
    }
    int number = 0;
    const char* end = a[1].data() + a[1].size();
    const auto [ptr, ec] = std::from_chars(a[1].data(), end, number);
    // The whole word must be an int: '12' is stored as a number, while '12a', '+5' and a value too
    // large for int are stored as strings.
    if (ec == std::errc() && ptr == end) {
      prefs_->SetInt(a[0], number);
    } else {
      prefs_->SetString(a[0], a[1]);
    }
    return false;
  }
  if (c.verb == "back") {
    PressKey("escape");
    return false;
  }
  if (c.verb == "key") {
    PressKey(a[0]);
    return false;
  }
  if (c.verb == "hold") {
    input_.Key(a[0]);
    return false;
  }
  if (c.verb == "release") {
    input_.KeyUp(a[0]);
    return false;
  }
  if (c.verb == "type") {
    input_.Text(c.rest);
    return false;
  }
  if (c.verb == "erase") {
    // All the presses go out in this one frame, with no KeyUp. 'erase 0' sends none but still uses
    // up the frame.
    for (int i = 0; i < static_cast<int>(n[0]); ++i)
      input_.Key("backspace");
    return false;
  }
  if (c.verb == "focus") {
    // Checked here and not in Parse, so a wrong word ends the run when it is reached, with exit
    // code 1.
    if (a[0] != "lost" && a[0] != "gained") {
      Fail(c, "'lost' or 'gained'", Quote(a[0]));
      return false;
    }
    engine_.SetFocus(a[0] == "gained");
    return false;
  }
  if (c.verb == "screenshot") {
    const std::string path = screenshotDir_ + "/" + a[0] + ".png";
    // A picture that is not written, or an unset probe, is only reported and does not change the
    // exit code.
    if (!probes_.screenshot || !probes_.screenshot(path)) {
      PrintLine(name_ + ":" + std::to_string(c.line) + ": screenshot " + path + " not written");
    }
    return true;
  }
  return Expect(c);
}

void ScriptRunner::PressKey(const std::string& key) {
  input_.Key(key);
  // No wait is needed: RunFrameStage applies this slot before it runs the next command, so the key
  // is up by then.
  if (queued_.empty()) queued_.emplace_back();
  queued_.front().push_back({Pending::Kind::KeyUp, {}, key});
}

// Finds the first entry at or after `from` with this name that has each given key=value; further
// params in the entry are ignored. `at` is written only on a match.
bool ScriptRunner::FindAnalytics(const std::string& name, const std::vector<std::string>& params,
                                 std::size_t from, std::size_t* at) const {
  const auto& entries = log_.entries();
  for (std::size_t i = from; i < entries.size(); ++i) {
    const auto& e = entries[i];
    // value() throws on JSON that is not an object, so analytics entries must carry an object as
    // data.
    if (e.kind != "analytics" || e.data.value("name", "") != name) continue;
    bool all = true;
    for (const std::string& kv : params) {
      const auto eq = kv.find('=');
      // Splits at the first '=': 'a=b=c' is key a with value b=c. A word without '=' is a key
      // whose value must be empty.
      const std::string key = kv.substr(0, eq);
      const std::string value = eq == std::string::npos ? "" : kv.substr(eq + 1);
      const auto& ps = e.data.contains("params") ? e.data["params"] : nlohmann::json::object();
      // Only strings can match: a param logged as the number 3 does not satisfy 'n=3'.
      if (!ps.contains(key) || !ps[key].is_string() || ps[key].get<std::string>() != value) {
        all = false;
        break;
      }
    }
    if (all) {
      *at = i;
      return true;
    }
  }
  return false;
}

// Each branch is chosen by its leading words and the word count. A line that fits none fails at
// the end, so a misspelt expectation shows up during the run and not at load.
bool ScriptRunner::Expect(const Command& c) {
  const auto& a = c.args;
  const std::string what = a.empty() ? "" : a[0];
  auto restAfter = [&](std::size_t words) {
    // The text after the first `words` words of the expectation, as written.
    std::string s = c.rest;
    // Cuts words off the raw text instead of joining args, so repeated spaces inside the expected
    // text survive.
    for (std::size_t i = 0; i < words; ++i) {
      const auto p = s.find_first_of(" \t");
      s = p == std::string::npos ? "" : Trim(s.substr(p));
    }
    return s;
  };

  if (what == "scene" && a.size() == 2) {
    if (engine_.activeSceneName() != a[1]) Fail(c, "scene " + a[1], engine_.activeSceneName());
    // True after a pass, so consecutive expectations all look at the same frame.
    return !finished_;
  }
  if ((what == "active" || what == "inactive") && a.size() == 2) {
    GameObject* o = engine_.Find(a[1]);
    const bool want = what == "active";
    if (!o) {
      Fail(c, a[1] + " " + what, "no such object");
    } else if (o->activeInHierarchy() != want) {
      Fail(c, a[1] + " " + what, want ? "it inactive" : "it active");
    }
    return !finished_;
  }
  if (what == "text" && a.size() >= 2) {
    // A script line cannot hold a line break: "\n" stands for one, as in the string table.
    const std::string written = restAfter(2);
    std::string expected;
    for (std::size_t i = 0; i < written.size(); ++i) {
      const bool lineBreak = written[i] == '\\' && i + 1 < written.size() && written[i + 1] == 'n';
      expected += lineBreak ? '\n' : written[i];
      // Steps over the 'n' as well: the four characters a\nb become three. A backslash before
      // another character stays as written.
      i += lineBreak ? 1 : 0;
    }
    GameObject* o = engine_.Find(a[1]);
    std::optional<std::string> text = o && probes_.textOf ? probes_.textOf(o) : std::nullopt;
    if (!o) {
      Fail(c, "text " + Quote(expected) + " at " + a[1], "no such object");
    } else if (!text) {
      Fail(c, "text " + Quote(expected) + " at " + a[1], "no text on it");
    } else if (*text != expected) {
      Fail(c, "text " + Quote(expected) + " at " + a[1], Quote(*text));
    }
    return !finished_;
  }
  if (what == "event" && a.size() >= 2) {
    std::size_t at = 0;
    const std::vector<std::string> params(a.begin() + 2, a.end());
    if (!FindAnalytics(a[1], params, eventCursor_, &at)) {
      std::string logged;
      // Lists only events from the cursor on, since earlier ones could not have matched.
      for (std::size_t i = eventCursor_; i < log_.entries().size(); ++i) {
        if (log_.entries()[i].kind != "analytics") continue;
        if (!logged.empty()) logged += ", ";
        logged += log_.entries()[i].data.value("name", "?");
      }
      Fail(c, "event " + restAfter(1), logged.empty() ? "no events" : "only " + logged);
    } else {
      // Moving past the match means that events must be expected in logged order and that one
      // entry cannot satisfy two lines. With A, B, A logged, expecting B and then A matches the
      // second A.
      eventCursor_ = at + 1;
    }
    return !finished_;
  }
  if (what == "no" && a.size() >= 3 && a[1] == "event") {
    std::size_t at = 0;
    const std::vector<std::string> params(a.begin() + 3, a.end());
    // Looks only from the cursor on and does not move it, so an event before the last match does
    // not count.
    if (FindAnalytics(a[2], params, eventCursor_, &at)) Fail(c, "no event " + restAfter(2), "one");
    return !finished_;
  }
  if (what == "pref" && a.size() >= 3) {
    const std::string expected = restAfter(2);
    if (!prefs_ || !prefs_->HasKey(a[1])) {
      Fail(c, "pref " + a[1] + " = " + Quote(expected), "no such key");
      return false;
    }
    static const std::string kNotText = "\x01";
    std::string value = prefs_->GetString(a[1], kNotText);
    // Getting the marker back means there was no string to read, so the integer is compared as
    // decimal text: a stored 7 matches '7'.
    if (value == kNotText) value = std::to_string(prefs_->GetInt(a[1]));
    if (value != expected) Fail(c, "pref " + a[1] + " = " + Quote(expected), Quote(value));
    return !finished_;
  }
  if (what == "no" && a.size() == 3 && a[1] == "pref") {
    // With no preference store the key counts as absent and the expectation passes.
    if (prefs_ && prefs_->HasKey(a[2])) Fail(c, "no pref " + a[2], "one");
    return !finished_;
  }
  if (what == "popup" && a.size() == 2) {
    const std::string top = probes_.topmostPopup ? probes_.topmostPopup() : "";
    if (top != a[1]) Fail(c, "popup " + a[1] + " on top", top.empty() ? "no popup" : top);
    return !finished_;
  }
  if (what == "sound" && a.size() == 3 && (a[2] == "playing" || a[2] == "stopped")) {
    // An unset probe counts as stopped.
    const bool playing = probes_.soundPlaying && probes_.soundPlaying(a[1]);
    if (playing != (a[2] == "playing")) {
      Fail(c, "sound " + a[1] + " " + a[2], playing ? "it playing" : "it stopped");
    }
    return !finished_;
  }
  if (what == "focus" && a.size() == 2) {
    // The control the keyboard acts on; "none" when there is none.
    GameObject* focused = probes_.keyboardFocus ? probes_.keyboardFocus() : nullptr;
    GameObject* want = a[1] == "none" ? nullptr : engine_.Find(a[1]);
    // Tested first, because a null `want` from a missing object would otherwise equal having no
    // focus.
    if (a[1] != "none" && !want) {
      Fail(c, "the focus on " + a[1], "no such object");
    } else if (focused != want) {
      Fail(c, "the focus on " + a[1], focused ? focused->Path() : "none");
    }
    return !finished_;
  }
  if (what == "url" && a.size() == 2) {
    const auto& entries = log_.entries();
    for (std::size_t i = urlCursor_; i < entries.size(); ++i) {
      // Matches by prefix, so a script can leave off a varying end. The cursor is separate from
      // the event one, so links and events can be checked in either order.
      if (entries[i].kind == "url" && entries[i].data.value("url", "").starts_with(a[1])) {
        urlCursor_ = i + 1;
        return true;
      }
    }
    Fail(c, "a link starting " + a[1], "none");
    return false;
  }
  Fail(c, "a known expectation", Quote(c.rest));
  return false;
}

}  // namespace engine
