/*
 * Tests the round trip between saved fade and ending indexes and MusicPlay, the fade list's texts,
 * the nearest-entry lookup, and the batch mode's seconds parser on valid, boundary and malformed
 * texts.
 */
#include "model/MusicChoices.h"

#include <gtest/gtest.h>

namespace velora {
namespace {

TEST(MusicChoices, SavedIndexesBecomeTheJobsMusicAndBack) {
    struct Case {
        int fadeIn, fadeOut, loop, end;
        MusicPlay play;
    };
    const Case cases[] = {
        {0, 3, 0, 0, {0, 20, 0, 0}},
        {1, 0, 1, 1, {5, 0, 1, 1}},
        {5, 5, 0, 0, {50, 50, 0, 0}},
        // A damaged file: out-of-range indexes take the defaults, odd flags count as off.
        {-1, 99, 7, 2, {0, 20, 0, 0}},
    };
    for (const Case& c : cases) {
        // The first four fields are the fade-in, fade-out, loop and ending choices; the remaining
        // values are not checked here.
        ShowStyleOptions options{c.fadeIn, c.fadeOut, c.loop, c.end, 20, 0xFFFFFF, 2, 0, "Serif"};
        const MusicPlay play = MusicPlayFromOptions(options);
        EXPECT_EQ(play.fadeInTenths, c.play.fadeInTenths) << c.fadeIn;
        EXPECT_EQ(play.fadeOutTenths, c.play.fadeOutTenths) << c.fadeOut;
        EXPECT_EQ(play.loop, c.play.loop);
        EXPECT_EQ(play.runsOn, c.play.runsOn);
        ShowStyleOptions back{};
        MusicPlayToOptions(play, back);
        // Only the fades are compared after the trip back, since they pass through
        // NearestFadeChoice; a value taken from the table maps back to its own index.
        EXPECT_EQ(MusicPlayFromOptions(back).fadeOutTenths, play.fadeOutTenths);
        EXPECT_EQ(MusicPlayFromOptions(back).fadeInTenths, play.fadeInTenths);
    }
    EXPECT_EQ(FadeChoiceTexts(), (std::vector<std::string>{"None", "0.5 s", "1 s", "2 s", "3 s", "5 s"}));
    EXPECT_EQ(NearestFadeChoice(15), 2);  // a batch-made 1.5 s shows as the nearer list entry
    // 400 tenths lies past the last entry, so the nearest one is the last, 50 tenths.
    EXPECT_EQ(NearestFadeChoice(400), 5);
}

TEST(MusicChoices, FadeSecondsOfTheBatchMode) {
    struct Case {
        const char* text;
        bool valid;
        int32_t tenths;
    };
    // "1e1" is refused by the character check even though strtod alone would read it as 10.
    const Case cases[] = {{"2", true, 20},     {"0.5", true, 5},   {"1.25", true, 13}, {"0", true, 0},
                          {"60", true, 600},   {"61", false, 0},   {"-1", false, 0},   {"", false, 0},
                          {"two", false, 0},   {"1e1", false, 0},  {"1.2.3", false, 0}};
    for (const Case& c : cases) {
        // A sentinel value. After a failed parse the output is not checked, so it may keep this
        // value.
        int32_t tenths = -7;
        EXPECT_EQ(ParseFadeSeconds(c.text, tenths), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(tenths, c.tenths) << c.text;
        }
    }
}

}  // namespace
}  // namespace velora
