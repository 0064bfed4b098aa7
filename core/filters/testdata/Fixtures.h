// Small picture files made by ffmpeg for the tests, in a folder of their own per test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vcore::testing {

class PictureFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::path(VELORA_TEST_TMP) / (std::string(info->test_suite_name()) + "-" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }

    // ffmpeg -filter_complex <graph> -frames:v 1 <name> [extra output options]
    std::string make(const std::string& name, const std::string& graph, const std::string& options = "") {
        std::string out = path(name);
        std::string cmd = "ffmpeg -nostdin -loglevel error -y -filter_complex \"" + graph + "\" -frames:v 1 " + options + " \"" + out + "\"";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return out;
    }
    // Left half red, right half blue.
    std::string makeRedBlue(const std::string& name, int width, int height, const std::string& options = "") {
        return make(name,
                    "color=red:s=" + std::to_string(width / 2) + "x" + std::to_string(height) + ":d=1[a];color=blue:s=" +
                        std::to_string(width / 2) + "x" + std::to_string(height) + ":d=1[b];[a][b]hstack",
                    options);
    }
    // A JPEG with an EXIF orientation tag put in front of its other segments.
    std::string withOrientation(const std::string& jpeg, const std::string& name, int orientation) {
        std::ifstream in(jpeg, std::ios::binary);
        std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const unsigned char app1[] = {0xFF, 0xE1, 0, 34, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 0x2A, 0, 8, 0, 0, 0, 1, 0,
                                      0x12, 0x01, 3, 0, 1, 0, 0, 0, (unsigned char)orientation, 0, 0, 0, 0, 0, 0, 0};
        std::ofstream out(path(name), std::ios::binary);
        out.write(data.data(), 2);
        out.write(reinterpret_cast<const char*>(app1), sizeof app1);
        out.write(data.data() + 2, std::streamsize(data.size() - 2));
        return path(name);
    }

    std::filesystem::path dir;
};

}  // namespace vcore::testing
