// The test programs' entry: the engine set up once, as the runtime does before it starts, and
// the diagnostic sink silenced (a test that checks a report captures the sink).
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "host/diag.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ENGsetUp();
  DIAGsetOutput(nullptr);
  return RUN_ALL_TESTS();
}
