/*
 * Each test gets a fresh folder made by mkdtemp, holding home, runtime, data, config and tmp, with
 * HOME, XDG_RUNTIME_DIR, XDG_DATA_HOME, XDG_CONFIG_HOME and TMPDIR pointed at them. SetVariable
 * saves each previous value, and TearDown puts them all back before deleting the folder. A
 * subclass that calls this class's SetUp and TearDown around its own therefore leaves the process
 * environment as it found it.
 */
#pragma once
// A fixture that gives each test its own HOME, XDG folders and TMPDIR, so no
// test meets the user's real files or a running instance.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace texavo::testing {

class IsolatedEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("TMPDIR");
    // TMPDIR is read before it is overridden below, so the root lies in the caller's temporary
    // folder.
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/texavo-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    for (const char* name : {"home", "runtime", "data", "config", "tmp"})
      std::filesystem::create_directories(root_ / name);
    // owner_all replaces the mode with 0700, owner only.
    std::filesystem::permissions(root_ / "runtime", std::filesystem::perms::owner_all);
    SetVariable("HOME", root_ / "home");
    SetVariable("XDG_RUNTIME_DIR", root_ / "runtime");
    SetVariable("XDG_DATA_HOME", root_ / "data");
    SetVariable("XDG_CONFIG_HOME", root_ / "config");
    SetVariable("TMPDIR", root_ / "tmp");
  }

  void TearDown() override {
    // Restores in reverse, so a variable set twice ends with the value saved first, the one from
    // before the test.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        ::unsetenv(it->first.c_str());
    }
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing during teardown.
    std::filesystem::remove_all(root_, ec);
  }

  // Set for this test only; TearDown restores the previous value.
  void SetVariable(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    // An unset variable is saved as nullopt, so TearDown unsets it instead of leaving it empty.
    saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name.c_str(), value.c_str(), 1);
  }

  static void WriteFile(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }

  static std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file reads as an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path root_;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace texavo::testing
