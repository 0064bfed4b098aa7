/*
 * Tests three things. Family lookup by number, text and earlier spelling. A round trip of every
 * family's choices through NamedChoicesOf and ApplyNamedChoices into a fresh model. And the
 * reporting of choices that cannot be applied, while the valid ones still take effect.
 */
#include "model/NamedChoices.h"

#include <gtest/gtest.h>

#include <map>

namespace velora {
namespace {

std::map<std::string, std::string> AsMap(const std::vector<std::pair<std::string, std::string>>& choices) {
    return {choices.begin(), choices.end()};
}

TEST(NamedChoicesTest, FamiliesAreNamedByNumberTextOrTheirEarlierText) {
    OptionModel model;
    struct Case {
        const char* name;
        std::optional<int> index;
    };
    // "9" is past the nine families and "-1" has a sign, so neither reads as a number. Text
    // matching is exact, so the lower-case spelling fails.
    const Case cases[] = {
        {"0", 0},
        {"8", 8},
        {"9", std::nullopt},
        {"Windows Movie (AVI/DivX/Xvid)", 0},
        {"Window Moive(AVI/DVIX/XVID)", 0},   // scripts written before the spelling was fixed
        {"DVD/VCD/SVCD", 2},
        {"dvd/vcd/svcd", std::nullopt},
        {"", std::nullopt},
        {"-1", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(FamilyIndexByName(model, c.name), c.index) << c.name;
}

// What NamedChoicesOf gives back is applied to a fresh model with the same result, for every
// family and for choices the user changed after the family's defaults.
TEST(NamedChoicesTest, ChoicesTakenAndAppliedAgainGiveTheSameSelections) {
    // The family list indexes 0 to 8.
    for (int family = 0; family < 9; ++family) {
        SCOPED_TRACE(family);
        OptionModel original;
        original.SetFamily(family);
        // Takes index 1 where the list has one. For list index 8 that is amr_nb, whose rule
        // disables and fixes the audio detail lists; the copy must accept those fixed texts again.
        if (original.List(OptionList::AudioCodec).entries.size() > 1) original.SetAudioCodecIndex(1);
        if (original.IsEnabled(OptionList::FrameSize)) original.Select(OptionList::FrameSize, 0);
        // Aspect index 2 ("16:9") differs from the common default "4:3", so the copy can only get
        // it from the choices.
        original.Select(OptionList::Aspect, 2);
        original.SetVolume(300);

        const auto choices = NamedChoicesOf(original);
        EXPECT_EQ(choices.front().first, "format");
        EXPECT_EQ(choices.front().second, original.SelectedText(OptionList::Family));
        OptionModel copy;
        // The format word carries the family's text, which is turned back into an index here.
        const std::optional<int> format = FamilyIndexByName(copy, AsMap(choices).at("format"));
        ASSERT_TRUE(format);
        // There must be no problems at all: every exported text has to be accepted, fixed lists
        // included.
        EXPECT_TRUE(ApplyNamedChoices(copy, *format, AsMap(choices), "").empty());
        const SlideShowOptions a = original.Selections(), b = copy.Selections();
        EXPECT_EQ(a.outFmt, b.outFmt);
        EXPECT_EQ(a.vCodec, b.vCodec);
        EXPECT_EQ(a.aCodec, b.aCodec);
        EXPECT_EQ(a.size, b.size);
        EXPECT_EQ(a.aspect, b.aspect);
        EXPECT_EQ(a.ach, b.ach);
        EXPECT_EQ(a.asr, b.asr);
        EXPECT_EQ(a.abr, b.abr);
        EXPECT_EQ(a.vfr, b.vfr);
        EXPECT_EQ(a.vbr, b.vbr);
        EXPECT_EQ(a.vol, b.vol);
    }
}

TEST(NamedChoicesTest, EveryChoiceThatCannotBeAppliedIsReportedAndTheRestStillApply) {
    OptionModel model;
    const std::map<std::string, std::string> values = {
        {"video-codec", "wmv2"}, {"aspect", "16:9"}, {"frame-rate", "25"}, {"volume", "900"}};
    // Format 3 is family 4, whose video codecs are h264 and mpeg4. So "wmv2" is not offered, "25"
    // is not a frame-rate text (the list has "25.00"), and 900 is above the volume maximum. "16:9"
    // is valid and is still applied.
    const std::vector<std::string> problems = ApplyNamedChoices(model, 3, values, "--");
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0].rfind("--video-codec \"wmv2\" is not offered", 0), 0u) << problems[0];
    EXPECT_EQ(problems[1].rfind("--frame-rate \"25\"", 0), 0u) << problems[1];
    EXPECT_EQ(problems[2].rfind("--volume \"900\"", 0), 0u) << problems[2];
    EXPECT_EQ(model.SelectedText(OptionList::Aspect), "16:9");
    // FormatFamily is the family list index plus one.
    EXPECT_EQ(model.FormatFamily(), 4);
    EXPECT_TRUE(IsChoiceWord("sample-rate"));
    EXPECT_FALSE(IsChoiceWord("music"));
}

}  // namespace
}  // namespace velora
