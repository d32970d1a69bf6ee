#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"

int main(int argc, char** argv) {
  // Before anything reads a folder: the tests never meet a real instance.
  const std::string root = texavo::test::MakePrivateEnvironment();
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return result;
}
