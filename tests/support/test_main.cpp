// The test programs' entry: the engine set up once, as the runtime does before it starts, and
// the diagnostic sink silenced (a test that checks a report captures the sink), and every engine
// global reset around every test, so that no test depends on the ones run before it.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "host/diag.h"

namespace {

// Runs before a test's fixture is made and after it is gone.
class EngineReset : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { ENGreset(); }
  void OnTestEnd(const ::testing::TestInfo&) override { ENGreset(); }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ENGsetUp();
  DIAGsetOutput(nullptr);
  ::testing::UnitTest::GetInstance()->listeners().Append(new EngineReset);
  return RUN_ALL_TESTS();
}
