// scene_format: writes scene, template and clip JSON in the one layout the asset files share.
//
//   scene_format [--check] PATH...     (a folder stands for every *.json under it)
//
// The layout: two-space indent; a scene object (the file's root and every entry of a
// "children" list) has one key a line; any other value goes on one line when that line fits in
// 100 columns, and otherwise opens with one key or element a line, each laid out by the same
// rule; a scene object's list of two or more components always has one component a line. So
// number arrays and small components stay on one line. Keys keep their order; numbers are written
// as nlohmann-json writes them (shortest form that reads back the same).
//
// Without --check each file that differs is rewritten in place (through a temporary file and a
// rename, so an interrupted run never leaves half a file). With --check nothing is written: the
// files that differ are listed and the exit code is 1. A file that is not JSON is named on
// stderr, left alone, and makes the exit code 2.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr std::size_t kWidth = 100;
constexpr int kIndent = 2;

std::string Inline(const Json& value) {
  if (value.is_object()) {
    if (value.empty()) return "{}";
    std::string out = "{";
    bool first = true;
    for (const auto& [key, item] : value.items()) {
      if (!first) out += ", ";
      first = false;
      out += Json(key).dump() + ": " + Inline(item);
    }
    return out + "}";
  }
  if (value.is_array()) {
    if (value.empty()) return "[]";
    std::string out = "[";
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (i) out += ", ";
      out += Inline(value[i]);
    }
    return out + "]";
  }
  return value.dump();
}

class Printer {
 public:
  std::string Print(const Json& root) {
    out_.clear();
    Value(root, 0, /*node=*/true, "");
    out_ += "\n";
    return out_;
  }

 private:
  // Writes `value` where the current line already holds `indent` spaces and `lead` (a key).
  // `tail` is what follows it on its line (a comma or nothing), so the fit counts it too.
  void Value(const Json& value, int indent, bool node, std::string_view tail) {
    if (!value.is_structured() || value.empty()) {
      out_ += Inline(value);
      return;
    }
    // Two or more components always go one a line, so each reads (and diffs) on its own.
    const bool componentList = components_ && value.size() > 1;
    if (!node && !componentList) {
      const std::string line = Inline(value);
      if (column_ + line.size() + tail.size() <= kWidth) {
        out_ += line;
        return;
      }
    }
    const bool object = value.is_object();
    out_ += object ? "{" : "[";
    std::size_t i = 0;
    for (const auto& [key, item] : value.items()) {
      const bool last = ++i == value.size();
      NewLine(indent + kIndent);
      bool childNode = false;
      if (object) {
        const std::string lead = Json(key).dump() + ": ";
        out_ += lead;
        column_ += lead.size();
      } else {
        childNode = children_;
      }
      const bool wasChildren = children_;
      const bool wasComponents = components_;
      children_ = node && key == "children" && item.is_array();
      components_ = node && key == "components" && item.is_array();
      Value(item, indent + kIndent, childNode, last ? "" : ",");
      children_ = wasChildren;
      components_ = wasComponents;
      if (!last) out_ += ",";
    }
    NewLine(indent);
    out_ += object ? "}" : "]";
  }

  void NewLine(int indent) {
    out_ += "\n";
    out_.append(static_cast<std::size_t>(indent), ' ');
    column_ = static_cast<std::size_t>(indent);
  }

  std::string out_;
  std::size_t column_ = 0;
  bool children_ = false;  // the array being written is a node's "children": its entries are nodes
  bool components_ = false;  // the array being written is a node's "components"
};

bool ReadFile(const fs::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

bool WriteFile(const fs::path& path, const std::string& text) {
  const fs::path temporary = path.string() + ".format-tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) return false;
  }
  std::error_code ec;
  fs::rename(temporary, path, ec);
  if (ec) fs::remove(temporary, ec);
  return !ec;
}

void Collect(const fs::path& path, std::vector<fs::path>& files) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    for (const auto& entry : fs::recursive_directory_iterator(path, ec)) {
      if (entry.is_regular_file() && entry.path().extension() == ".json")
        files.push_back(entry.path());
    }
  } else {
    files.push_back(path);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool check = false;
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--check") {
      check = true;
    } else if (arg == "--help" || arg.starts_with("-")) {
      std::fprintf(arg == "--help" ? stdout : stderr, "usage: scene_format [--check] PATH...\n");
      return arg == "--help" ? 0 : 2;
    } else {
      Collect(arg, files);
    }
  }
  std::sort(files.begin(), files.end());

  int broken = 0;
  std::vector<fs::path> differing;
  Printer printer;
  for (const fs::path& file : files) {
    std::string text;
    if (!ReadFile(file, text)) {
      std::fprintf(stderr, "scene_format: %s: cannot read\n", file.c_str());
      ++broken;
      continue;
    }
    Json root;
    try {
      root = Json::parse(text);
    } catch (const Json::exception& e) {
      std::fprintf(stderr, "scene_format: %s: not JSON (%s), left as it is\n", file.c_str(),
                   e.what());
      ++broken;
      continue;
    }
    const std::string formatted = printer.Print(root);
    if (formatted == text) continue;
    // Layout only: a file whose content would change is a bug here, never written.
    if (Json::parse(formatted) != root) {
      std::fprintf(stderr, "scene_format: %s: formatting would change the content\n", file.c_str());
      ++broken;
      continue;
    }
    differing.push_back(file);
    if (!check && !WriteFile(file, formatted)) {
      std::fprintf(stderr, "scene_format: %s: cannot write\n", file.c_str());
      ++broken;
    }
  }

  for (const fs::path& file : differing)
    std::printf("%s %s\n", check ? "not formatted:" : "formatted:", file.c_str());
  if (broken) return 2;
  if (check && !differing.empty()) {
    std::printf("fix with: cmake --build --preset release --target format-scenes\n");
    return 1;
  }
  return 0;
}
