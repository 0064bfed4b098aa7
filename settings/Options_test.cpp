/*
 * Tests the option store end to end: each test points ReadOptions at a fresh folder. It then
 * checks either the records returned by the Copy functions or the exact text the Save functions
 * leave in option.ini. The store is process-wide, so every test calls ReadOptions first to reset
 * it. The SettingsLocation tests call ChooseSettingsLocation with a writable folder and with a
 * path that cannot exist, steering HOME and XDG_CONFIG_HOME through setenv.
 */
#include "settings/Options.h"

#include "settings/IniFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace velora {
namespace {

class OptionsTest : public ::testing::Test {
protected:
    // The folder ends in "/" as SettingsLocation expects. "/program/" is never created; it only
    // comes back as the default output text.
    void SetUp() override {
        folder_ = (std::filesystem::path(VELORA_TEST_TMP) / "options" /
                   ::testing::UnitTest::GetInstance()->current_test_info()->name())
                      .string() + "/";
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        location_ = {folder_, "/program/"};
    }
    void WriteFile(const std::string& text) {
        std::ofstream(folder_ + "option.ini", std::ios::binary) << text;
    }
    std::string ReadFile() const {
        std::ifstream in(folder_ + "option.ini", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string folder_;
    SettingsLocation location_;
};

TEST_F(OptionsTest, DefaultsWithoutFile) {
    // With no file, every field must equal its table default or ReadOptions' own literal.
    ReadOptions(location_);
    GeneralOptions general;
    SlideShowOptions show;
    ASSERT_EQ(CopyGeneralOptions(&general), 1);
    ASSERT_EQ(CopySlideShowOptions(&show), 1);
    EXPECT_STREQ(general.productName, "Velora");
    EXPECT_STREQ(general.version, "1.0.0");
    EXPECT_STREQ(general.outputFolder, "/program/");
    EXPECT_EQ(general.core, 1);
    EXPECT_EQ(general.autoOpen, 1);
    EXPECT_EQ(general.autoShutDown, 0);  // never shut down unless the user asked once
    // Listed in the record's field order, which is also kSlideShowKeys' order, so entry i checks
    // row i's default.
    const int expected[11] = {4, 5, 3, 12, 19, 2, 0, 1, 7, 4, 256};
    const int actual[11] = {show.outFmt, show.vCodec, show.vfr, show.vbr, show.size, show.aspect,
                            show.aCodec, show.ach, show.abr, show.asr, show.vol};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(actual[i], expected[i]) << "field " << i;
    // The music fades out over 2 s (fade list entry 3); subtitles keep the look they always had.
    ShowStyleOptions style;
    ASSERT_EQ(CopyShowStyleOptions(&style), 1);
    const int styleExpected[] = {0, 3, 0, 0, 20, 0xFFFFFF, 2, 0};
    const int styleActual[] = {style.musicFadeIn, style.musicFadeOut, style.musicLoop, style.musicEnd,
                               style.subSize,     style.subColour,    style.subOutline, style.subPosition};
    for (size_t i = 0; i < std::size(styleExpected); ++i) EXPECT_EQ(styleActual[i], styleExpected[i]) << "style field " << i;
    EXPECT_STREQ(style.subFont, "Times New Roman");
    // A null target returns 0 without writing anything.
    EXPECT_EQ(CopyShowStyleOptions(nullptr), 0);
    EXPECT_EQ(CopyGeneralOptions(nullptr), 0);
    EXPECT_EQ(CopySlideShowOptions(nullptr), 0);
}

TEST_F(OptionsTest, ReadsEveryKeyAndCutsLongTexts) {
    std::string dir511(511, 'd'), dir600(600, 'e'), name(200, 'n');
    // DIR and Name are longer than their fields: GetString and CopyText cut the 600 'e' to 511 and
    // the 200 'n' to 127.
    WriteFile("[Options]\nCore=0\nDIR=" + dir600 + "\nAutoOpen=0\nAutoShutDown=0\n"
              "[SlideShow]\nName=" + name + "\nVer=2.5\nOutFMT=8\nVCodec=1\nVFR=6\nVBR=2\n"
              "Size=3\nApsect=2\nACodec=1\nACH=0\nABR=0\nASR=0\nVOL=768\nMusicFadeIn=2\nMusicFadeOut=0\n"
              "MusicLoop=1\nMusicEnd=1\nSubFont=" + name + "\nSubSize=36\nSubColour=16776960\nSubOutline=0\nSubPosition=1\n");
    ReadOptions(location_);
    GeneralOptions general;
    SlideShowOptions show;
    CopyGeneralOptions(&general);
    CopySlideShowOptions(&show);
    EXPECT_EQ(std::string(general.outputFolder), std::string(511, 'e'));
    EXPECT_EQ(std::string(general.productName), std::string(127, 'n'));
    EXPECT_STREQ(general.version, "2.5");
    EXPECT_EQ(general.core, 0);
    EXPECT_EQ(general.autoOpen, 0);
    EXPECT_EQ(general.autoShutDown, 0);
    EXPECT_EQ(show.outFmt, 8);
    EXPECT_EQ(show.aspect, 2);
    EXPECT_EQ(show.aCodec, 1);
    EXPECT_EQ(show.vol, 768);
    ShowStyleOptions style;
    CopyShowStyleOptions(&style);
    EXPECT_EQ(style.musicFadeIn, 2);
    EXPECT_EQ(style.musicFadeOut, 0);
    EXPECT_EQ(style.musicLoop, 1);
    EXPECT_EQ(style.musicEnd, 1);
    EXPECT_EQ(std::string(style.subFont), std::string(127, 'n'));
    EXPECT_EQ(style.subSize, 36);
    // 16776960 in the file is the decimal form of 0xFFFF00.
    EXPECT_EQ(style.subColour, 0xFFFF00);
    EXPECT_EQ(style.subOutline, 0);
    EXPECT_EQ(style.subPosition, 1);

    // A 511-character DIR fits exactly, and the second ReadOptions replaces the first file's
    // values.
    WriteFile("[Options]\nDIR=" + dir511 + "\n");
    ReadOptions(location_);
    CopyGeneralOptions(&general);
    EXPECT_EQ(std::string(general.outputFolder), dir511);
}

TEST_F(OptionsTest, SaveWritesZeroForUncheckedBoxesAndKeepsUnknownLines) {
    WriteFile("; my notes\n[Options]\nCore=0\nDIR=/old/\nExtra=1\n[SlideShow]\nName=Mine\n");
    ReadOptions(location_);
    GeneralOptions general;
    CopyGeneralOptions(&general);
    general.autoOpen = 0;
    general.autoShutDown = 0;
    std::snprintf(general.outputFolder, sizeof general.outputFolder, "%s", "/new/");
    SaveGeneralOptions(general);
    // VOL -1 is written unchanged, since the save writes numbers without checking them.
    SaveSlideShowOptions({2, 4, 3, 12, 17, 0, 0, 1, 7, 4, -1});
    // Aggregate order: the eight numbers of ShowStyleOptions, then subFont.
    SaveShowStyleOptions({1, 3, 1, 0, 24, 0xFF00, 3, 2, "DejaVu Sans"});

    // In the expected text, DIR is replaced in place, Extra and the note line survive, and
    // AutoOpen and AutoShutDown go at the end of [Options]. The SlideShow keys follow Name in
    // table order, with SubFont last.
    EXPECT_EQ(ReadFile(),
              "; my notes\n[Options]\nCore=0\nDIR=/new/\nExtra=1\nAutoOpen=0\nAutoShutDown=0\n"
              "[SlideShow]\nName=Mine\nOutFMT=2\nVCodec=4\nVFR=3\nVBR=12\nSize=17\nApsect=0\n"
              "ACodec=0\nACH=1\nABR=7\nASR=4\nVOL=-1\nMusicFadeIn=1\nMusicFadeOut=3\nMusicLoop=1\nMusicEnd=0\n"
              "SubSize=24\nSubColour=65280\nSubOutline=3\nSubPosition=2\nSubFont=DejaVu Sans\n");

    ReadOptions(location_);
    GeneralOptions again;
    CopyGeneralOptions(&again);
    EXPECT_EQ(again.autoOpen, 0);
    EXPECT_EQ(again.autoShutDown, 0);
    EXPECT_STREQ(again.outputFolder, "/new/");
    // productName still comes from the file's Name=Mine, which no Save rewrote.
    EXPECT_STREQ(again.productName, "Mine");
}

TEST_F(OptionsTest, AnyValueOtherThanOneIsSavedAsZero) {
    ReadOptions(location_);
    GeneralOptions general;
    CopyGeneralOptions(&general);
    // 2 is not 1, so it is saved as "0", while autoShutDown's 1 is saved as "1".
    general.autoOpen = 2;
    general.autoShutDown = 1;
    SaveGeneralOptions(general);
    // A separate IniFile reads what reached the disk rather than the store.
    IniFile ini(folder_ + "option.ini");
    EXPECT_EQ(ini.GetString("Options", "AutoOpen", "", 10), "0");
    EXPECT_EQ(ini.GetString("Options", "AutoShutDown", "", 10), "1");
}

TEST(SettingsLocationTest, WritableProgramFolderKeepsEverythingBesideTheProgram) {
    std::string program = std::string(VELORA_TEST_TMP) + "/writable-program";
    std::filesystem::create_directories(program);
    SettingsLocation location = ChooseSettingsLocation(program);
    // The program path has no trailing '/', and ChooseSettingsLocation adds one to both fields.
    EXPECT_EQ(location.optionsFolder, program + "/");
    EXPECT_EQ(location.defaultOutputFolder, program + "/");
}

TEST(SettingsLocationTest, UnwritableProgramFolderUsesTheUserConfigFolder) {
    std::string base = std::string(VELORA_TEST_TMP) + "/unwritable-case";
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base + "/home/Movies");
    std::filesystem::create_directories(base + "/config");
    std::ofstream(base + "/config/user-dirs.dirs") << "XDG_VIDEOS_DIR=\"$HOME/Movies\"\n";
    // A folder below a plain file cannot be written to, not even by root.
    std::ofstream(base + "/plain-file") << "x";
    // setenv changes this process's environment for the rest of the run. xdg-user-dir, started
    // through popen, inherits it and reads user-dirs.dirs from the config folder, expanding $HOME.
    setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    setenv("HOME", (base + "/home").c_str(), 1);
    // access fails on a path that runs through a plain file, so the config-folder branch is taken.
    SettingsLocation location = ChooseSettingsLocation(base + "/plain-file/program");
    EXPECT_EQ(location.optionsFolder, base + "/config/velora/");
    EXPECT_TRUE(std::filesystem::is_directory(location.optionsFolder));
    EXPECT_EQ(location.defaultOutputFolder, base + "/home/Movies/");

    // Without a videos folder the home folder stands in.
    std::filesystem::remove(base + "/config/user-dirs.dirs");
    // Without user-dirs.dirs, xdg-user-dir answers the home folder or nothing. Either way
    // VideosFolder ends at HOME with a '/' added.
    EXPECT_EQ(ChooseSettingsLocation(base + "/plain-file/program").defaultOutputFolder,
              base + "/home/");
}

}  // namespace
}  // namespace velora
