// The fixture of kernel tests run once per loop path, drawing for `cell`.
#pragma once
#include <gtest/gtest.h>

#include "test_surfaces.h"

class KernelPathTest : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    resetSurfaces();
    Kernels.Path = GetParam();
    if (GetParam() == BLT_PATH_AVX2 && BLTbestPath() != BLT_PATH_AVX2) GTEST_SKIP() << "no AVX2 here";
    Kernels.CurrentDrawCell = &cell;
  }
  void TearDown() override { Kernels.CurrentDrawCell = nullptr; }
  DrawCellView cell{};
};
