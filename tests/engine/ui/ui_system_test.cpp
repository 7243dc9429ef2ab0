#include "engine/ui/ui_system.h"

#include <gtest/gtest.h>

#include <memory>

namespace engine {
namespace {

// The interface's two frame stages leave the engine with the system, whichever goes first.
TEST(UiSystem, InstalledSystemCanGoBeforeOrAfterItsEngine) {
  {
    Engine engine;
    auto ui = std::make_unique<UiSystem>(engine);
    ui->Install();
    engine.RunFrame(1.0 / 60);
    ui.reset();
    engine.RunFrame(1.0 / 60);  // a stage left behind would run on a freed system
  }
  std::unique_ptr<UiSystem> outliving;
  {
    Engine engine;
    outliving = std::make_unique<UiSystem>(engine);
    outliving->Install();
  }
  outliving.reset();
}

}  // namespace
}  // namespace engine
