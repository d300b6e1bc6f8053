// The test programs' entry: the engine set up once, as the runtime does before it starts.
#include <gtest/gtest.h>

#include "engine/engine.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ENGsetUp();
  return RUN_ALL_TESTS();
}
