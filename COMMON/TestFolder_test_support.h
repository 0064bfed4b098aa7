// A fresh folder per test under the build's test area.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace velora::testing {

// The folder is named after the current suite and test, so each test gets its own. Whatever an
// earlier run left there is removed first. This must be called inside a running test.
inline std::filesystem::path FreshTestFolder(const std::string& area) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path folder =
        std::filesystem::path(VELORA_TEST_TMP) / area / (std::string(test->test_suite_name()) + "." + test->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes "earlier video", which tests read back to show that a file was left untouched.
inline void Touch(const std::filesystem::path& path) { std::ofstream(path) << "earlier video"; }

}  // namespace velora::testing
