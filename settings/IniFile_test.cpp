/*
 * Tests IniFile against real files: each test writes exact bytes into a fresh folder, builds an
 * IniFile from that path, and checks the lookups or the bytes written back. The cases cover
 * case-insensitive names, blank and quote trimming, size cuts, CRLF and byte-order-mark input, a
 * missing file, saturating integers, in-place writes and a save that fails.
 */
#include "settings/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace velora {
namespace {

class IniFileTest : public ::testing::Test {
protected:
    // Each test gets its own folder named after the test, emptied first, so files left by earlier
    // runs cannot change a result.
    void SetUp() override {
        folder_ = std::filesystem::path(VELORA_TEST_TMP) / "ini" /
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        path_ = (folder_ / "option.ini").string();
    }
    // Binary mode writes the text byte for byte, keeping "\r\n" and the byte-order mark exactly as
    // given.
    void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string Read() const {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::filesystem::path folder_;
    std::string path_;
};

TEST_F(IniFileTest, ReadsValuesIgnoringCaseAndBlanksAndCutsToSize) {
    Write("; settings\n[options]\r\n  dir =  /tmp/out/  \r\nCore=7abc\nNeg=-12\nQuoted=\"a b\"\n"
          "Text=hello\n");
    IniFile ini(path_);
    EXPECT_EQ(ini.GetString("Options", "DIR", "x", 511), "/tmp/out/");
    // "7abc" reads as its leading 7, and the section and key names match despite their different
    // case.
    EXPECT_EQ(ini.GetInt("OPTIONS", "core", 1), 7);
    EXPECT_EQ(ini.GetInt("Options", "Neg", 1), -12);
    EXPECT_EQ(ini.GetInt("Options", "Text", 5), 0);       // present but not a number
    EXPECT_EQ(ini.GetInt("Options", "Missing", 5), 5);
    EXPECT_EQ(ini.GetString("Options", "Quoted", "", 100), "a b");
    EXPECT_EQ(ini.GetString("Options", "Text", "", 3), "hel");
    EXPECT_EQ(ini.GetString("Other", "Text", "default", 100), "default");
}

TEST_F(IniFileTest, ByteOrderMarkAndCrLfLinesAreRead) {
    // The mark is removed only because it opens the first line, and each CR is stripped before the
    // names are compared.
    Write("\xEF\xBB\xBF[Options]\r\nDIR=/v/\r\n");
    EXPECT_EQ(IniFile(path_).GetString("Options", "DIR", "", 511), "/v/");
}

TEST_F(IniFileTest, MissingFileGivesDefaults) {
    IniFile ini(path_);
    EXPECT_EQ(ini.GetInt("SlideShow", "VOL", 256), 256);
    EXPECT_EQ(ini.GetString("SlideShow", "Name", "Velora", 127), "Velora");
}

TEST_F(IniFileTest, HugeNumbersSaturate) {
    Write("[A]\nBig=99999999999999999999\nSmall=-99999999999999999999\n");
    IniFile ini(path_);
    // The expectations are INT_MAX and INT_MIN. The minimum is written as -2147483647 - 1 because
    // 2147483648 does not fit in an int.
    EXPECT_EQ(ini.GetInt("A", "Big", 0), 2147483647);
    EXPECT_EQ(ini.GetInt("A", "Small", 0), -2147483647 - 1);
}

TEST_F(IniFileTest, WriteReplacesInPlaceAndKeepsEverythingElse) {
    Write("# top comment\n[Options]\nUnknown=keep me\nAutoOpen=1\n; inner comment\n\n"
          "[SlideShow]\nVOL=256\n");
    IniFile ini(path_);
    // In the expected text, "autoopen" replaces "AutoOpen" in the caller's spelling, and DIR is
    // added after "; inner comment" but ahead of the blank line. VOL is replaced, and [New] goes
    // at the end.
    ASSERT_TRUE(ini.WriteString("Options", "autoopen", "0"));
    ASSERT_TRUE(ini.WriteString("Options", "DIR", "/videos/"));
    ASSERT_TRUE(ini.WriteString("SlideShow", "VOL", "300"));
    ASSERT_TRUE(ini.WriteString("New", "Key", "v"));
    EXPECT_EQ(Read(),
              "# top comment\n[Options]\nUnknown=keep me\nautoopen=0\n; inner comment\n"
              "DIR=/videos/\n\n[SlideShow]\nVOL=300\n[New]\nKey=v\n");
    // A fresh IniFile rereads the saved file, so this lookup checks what reached the disk.
    EXPECT_EQ(IniFile(path_).GetString("options", "Dir", "", 511), "/videos/");
}

TEST_F(IniFileTest, UnwritableFileIsLeftUnchanged) {
    std::string folderAsFile = (folder_ / "sub").string();
    std::filesystem::create_directories(folderAsFile);
    // "sub" exists but "missing" does not, so Save cannot create option.ini.tmp there.
    IniFile ini((folder_ / "sub" / "missing" / "option.ini").string());
    EXPECT_FALSE(ini.WriteString("Options", "DIR", "x"));
    // The failed write restored the lines, so the key is still absent and the default comes back.
    EXPECT_EQ(ini.GetString("Options", "DIR", "default", 10), "default");
}

}  // namespace
}  // namespace velora
