/*
 * Turns the argument list into LaunchOptions, working from left to right. Each argument is split
 * from its "=value", looked up in a table that tells whether it takes a value, and passed to a
 * handler that checks and stores it. The first error ends the parse and is returned as text in the
 * result, next to the options stored so far. Nothing is carried out here: help and version only
 * set a flag, and paths and scene names are stored without being looked up.
 */
#include "game/app/command_line.h"

#include <charconv>
#include <functional>
#include <map>

#include "engine/net/http_client.h"

namespace game {

namespace {

// The whole text must be the number: "12x" stops short of the end, and "", " 12" and "+5" fail
// because from_chars skips no space and takes no plus sign. A value too large for T also fails,
// and `out` keeps its old value when from_chars reports an error.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// A language code as systems write them: letters, then subtags of letters and digits joined
// by '-' or '_', optionally ".encoding" ("en", "es_ES.UTF-8", "zh-Hant-TW"). Any such language
// is accepted, as a device could report it; one without texts shows English.
bool IsLocaleTag(const std::string& v) {
  // Plain ASCII ranges do not depend on the C locale and are well defined for negative char
  // values, which std::isalpha is not.
  const auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  const auto alnum = [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); };
  std::size_t i = 0;
  while (i < v.size() && alpha(v[i]))
    ++i;
  // The language part has two or three letters, so the system names "C" and "POSIX" are refused as
  // values.
  if (i < 2 || i > 3) return false;
  // Each round takes one separator and one to eight characters. "zh-Hant-TW" goes from 2 to 7 and
  // then to 10, its full length; "en-" fails because nothing follows the separator.
  while (i < v.size() && (v[i] == '-' || v[i] == '_')) {
    const std::size_t start = ++i;
    while (i < v.size() && alnum(v[i]))
      ++i;
    if (i == start || i - start > 8) return false;
  }
  if (i < v.size() && v[i] == '.') {
    const std::size_t start = ++i;
    // The hyphen is allowed here for names such as "UTF-8".
    while (i < v.size() && (alnum(v[i]) || v[i] == '-'))
      ++i;
    if (i == start) return false;
  }
  // Anything left over refuses the text: "de_DE@euro" stops at the "@", 5 of 10 characters in.
  return i == v.size();
}

}  // namespace

// This text is fixed and not built from the option tables, so an option added to or changed in
// ParseCommandLine has to be edited here as well.
std::string UsageText() {
  return R"(Usage: bramblekin [options]

Look after a small pet in a scrolling room until it goes cycling.

Options:
  -h, --help                 show this text and exit
  --version                  show the version and exit
  --data-dir DIR             keep saves and logs in DIR instead of the user's data folder
  --lang CODE                text language (en, es, ko; others show English);
                             default: the system's
  --renderer=auto|gpu|software
                             how to draw (auto avoids slow software OpenGL)
  --offline                  behave as if there were no network
  --ads=off|demo             demo ads from the local ad network (the default), or none;
                             no ad or analytics data leaves the computer
  --consent-region=eea|other
                             whether the consent form is required

Development and tests:
  --headless                 no window and no sound card; fixed 1/60 s steps
  --frames N                 stop after N frames
  --script FILE              feed an input script; exit 1 on a failed expectation
  --events FILE              write the event log (JSON lines) to FILE
  --screenshots DIR          where the script's screenshots go
  --seed N                   seed the random numbers
  --scene NAME               start at scene NAME instead of the start-up scene
  --server URL               use URL (https) as the maker's web server
  --video-host URL           fetch video thumbnails from URL (https) instead
  --ca-bundle FILE           trust the certificate authorities in FILE for web requests

Keys:
  Escape                     back: closes the topmost dialog, or asks whether to quit
  M                          sound on or off (music and effects together)
  F11                        full screen on or off
  Ctrl+Q                     save and quit, as closing the window does

Exit status:
  0                          the game was quit, its window closed, or SIGTERM, SIGINT or
                             SIGHUP stopped it (after saving)
  1                          it could not start (no display, no assets, the data folder in
                             use by another copy) or an input script's expectation failed
  2                          a bad option or value

Files:
  ~/.local/share/Dusktoy/Bramblekin
                             the data folder: $XDG_DATA_HOME/Dusktoy/Bramblekin when that
                             is set, or the folder given with --data-dir
  prefs.json                 in the data folder: the pet's name, progress and the sound
                             switches; prefs.json.bak holds the state before the last save
  analytics.jsonl            in the data folder: the usage statistics, one JSON line per
                             event, kept on this computer
  consent.json               in the data folder: the answer to the consent form, which a
                             reset of the game keeps

Environment:
  BRAMBLEKIN_ASSETS          a folder of game assets to use instead of the installed ones
  XDG_DATA_HOME              where the data folder goes (default: ~/.local/share)
  LANGUAGE, LC_ALL, LC_MESSAGES, LANG
                             the system's language, when --lang is not given
  BK_FONT                    the NanumGothic font file to draw text with
  DISPLAY, WAYLAND_DISPLAY   the display to open the window on
)";
}

// Expects the arguments without the program's name, since a word that is not in the tables is an
// error. An empty list gives the defaults, and when an option is repeated the later value wins.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  ParseResult result;
  LaunchOptions& o = result.options;
  using Handler = std::function<std::string(const std::string&)>;  // returns an error or ""

  // True means that the option takes a value. Both maps must hold the same names: one missing here
  // is reported as unknown, and one missing only from the handlers makes at() throw.
  const std::map<std::string, bool> flags = {
      {"-h", false},         {"--help", false},          {"--version", false},
      {"--headless", false}, {"--offline", false},       {"--frames", true},
      {"--script", true},    {"--events", true},         {"--screenshots", true},
      {"--seed", true},      {"--data-dir", true},       {"--lang", true},
      {"--ads", true},       {"--consent-region", true}, {"--renderer", true},
      {"--scene", true},     {"--server", true},         {"--video-host", true},
      {"--ca-bundle", true}};
  // The handlers capture `o`, a reference into the local result, so they must not outlive this
  // call. In the short ones the comma operator stores the value first and then yields the empty
  // string that means success.
  const std::map<std::string, Handler> handlers = {
      {"-h", [&](const std::string&) { return o.help = true, std::string(); }},
      {"--help", [&](const std::string&) { return o.help = true, std::string(); }},
      {"--version", [&](const std::string&) { return o.version = true, std::string(); }},
      {"--headless", [&](const std::string&) { return o.headless = true, std::string(); }},
      {"--offline", [&](const std::string&) { return o.offline = true, std::string(); }},
      {"--frames",
       [&](const std::string& v) {
         long n = 0;
         // The type is signed, so "-1" parses and needs the range test; 0 is accepted.
         if (!ParseNumber(v, n) || n < 0) return std::string("--frames needs a whole number >= 0");
         o.frames = n;
         return std::string();
       }},
      {"--seed",
       [&](const std::string& v) {
         unsigned n = 0;
         // No range test is needed: from_chars takes no minus sign for an unsigned type, so "-1"
         // fails to parse.
         if (!ParseNumber(v, n)) return std::string("--seed needs a whole number >= 0");
         o.seed = n;
         return std::string();
       }},
      {"--script", [&](const std::string& v) { return o.scriptPath = v, std::string(); }},
      {"--events", [&](const std::string& v) { return o.eventsPath = v, std::string(); }},
      {"--screenshots", [&](const std::string& v) { return o.screenshotDir = v, std::string(); }},
      {"--data-dir", [&](const std::string& v) { return o.dataDir = v, std::string(); }},
      {"--lang",
       [&](const std::string& v) {
         // Only the shape is checked, so a well-formed code for a language without texts passes.
         if (!IsLocaleTag(v))
           return std::string("--lang takes a language code such as en, es or ko");
         o.lang = v;
         return std::string();
       }},
      {"--scene", [&](const std::string& v) { return o.startScene = v, std::string(); }},
      {"--server",
       [&](const std::string& v) {
         // The check comes before the assignment, so a refused address leaves the option as it
         // was.
         if (!engine::IsHttpsUrl(v)) return std::string("--server needs an https:// address");
         o.serverAddress = v;
         return std::string();
       }},
      {"--video-host",
       [&](const std::string& v) {
         if (!engine::IsHttpsUrl(v)) return std::string("--video-host needs an https:// address");
         o.videoHost = v;
         return std::string();
       }},
      {"--ca-bundle", [&](const std::string& v) { return o.caBundle = v, std::string(); }},
      {"--ads",
       [&](const std::string& v) {
         // The words are compared exactly, so "OFF" is an error.
         if (v == "off") return o.ads = LaunchOptions::Ads::Off, std::string();
         if (v == "demo") return o.ads = LaunchOptions::Ads::Demo, std::string();
         return std::string("--ads takes off or demo");
       }},
      {"--consent-region",
       [&](const std::string& v) {
         if (v == "eea") return o.consentRegion = LaunchOptions::ConsentRegion::Eea, std::string();
         if (v == "other")
           return o.consentRegion = LaunchOptions::ConsentRegion::Other, std::string();
         return std::string("--consent-region takes eea or other");
       }},
      {"--renderer",
       [&](const std::string& v) {
         if (v == "auto") return o.renderer = LaunchOptions::Renderer::Auto, std::string();
         if (v == "gpu") return o.renderer = LaunchOptions::Renderer::Gpu, std::string();
         if (v == "software") return o.renderer = LaunchOptions::Renderer::Software, std::string();
         return std::string("--renderer takes auto, gpu or software");
       }},
  };

  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    // Only names that begin with two dashes are split, so "-h=1" is looked up whole and reported
    // as unknown. The cut is at the first "=", so a value may contain more of them.
    if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      // The value has to be copied out before the name is shortened, because both come from the
      // same string.
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    const auto flag = flags.find(name);
    if (flag == flags.end()) {
      result.error = "unknown option '" + name + "'";
      return result;
    }
    if (flag->second && !value) {
      if (i + 1 >= args.size()) {
        result.error = name + " needs a value";
        return result;
      }
      // Takes the next argument whatever it looks like, so "--script --headless" stores
      // "--headless" as the path. Advancing i keeps the loop from reading it again as an option.
      value = args[++i];
    }
    if (flag->second && value->empty()) {
      // "--script=" or "--data-dir ''" would otherwise quietly mean "none" or the current folder.
      result.error = name + " needs a non-empty value";
      return result;
    }
    // Tests whether a value is present, not whether it has text, so "--offline=" is refused too.
    if (!flag->second && value) {
      result.error = name + " takes no value";
      return result;
    }
    // Options without a value get an empty string, which their handlers ignore.
    if (auto error = handlers.at(name)(value.value_or("")); !error.empty()) {
      result.error = error;
      return result;
    }
  }
  return result;
}

}  // namespace game
