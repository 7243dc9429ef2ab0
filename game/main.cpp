// Bramblekin: command line, then the host loop.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/backend/headless/headless_host.h"
#include "engine/core/engine.h"
#include "game/app/command_line.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const game::ParseResult parsed = game::ParseCommandLine(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "bramblekin: %s\n", parsed.error.c_str());
    return 2;
  }
  const game::LaunchOptions& options = parsed.options;
  if (options.help) {
    std::fputs(game::UsageText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("bramblekin %s\n", BK_VERSION);
    return 0;
  }

  if (!options.headless) {
    std::fprintf(stderr, "bramblekin: the window is not built yet; running the headless host\n");
  }
  engine::Engine engine;
  engine::HeadlessHost host(engine);
  const long frames = options.frames.value_or(600);
  host.StepFrames(static_cast<int>(frames));
  std::printf("bramblekin: ran %ld headless frames\n", frames);
  return 0;
}
