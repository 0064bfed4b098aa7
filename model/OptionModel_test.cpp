/*
 * Tests that drive OptionModel the way a view or the batch mode would, with no window, and read
 * the results back through its getters. Most tests build a fresh model, pick a family by its list
 * index, then make user picks or restore a saved record, and compare the selected entry texts. The
 * cases cover the fixed lists' order, each family's defaults, volume labels, the AMR and
 * disc-target rules that grey lists, the aspect following the frame size, and Restore's handling
 * of out-of-range saved indexes.
 */
#include "model/OptionModel.h"

#include <gtest/gtest.h>

namespace velora {
namespace {

// One expectation: a list and the exact text its selected entry must show.
struct Expected {
    OptionList list;
    const char* text;
};

// Compares each list's selected text; since SelectedText gives "" when nothing is selected, an
// unselected list fails with an empty string, and the message names the list by its dialog control
// id.
void ExpectSelections(const OptionModel& model, std::initializer_list<Expected> expected) {
    for (const Expected& e : expected)
        EXPECT_EQ(model.SelectedText(e.list), e.text) << "list " << ControlId(e.list);
}

// A new model already holds the fixed lists, but its codec lists stay empty until a family is set.
TEST(OptionModelTest, FixedListsKeepTheirOrder) {
    OptionModel model;
    const auto& sizes = model.List(OptionList::FrameSize).entries;
    ASSERT_EQ(sizes.size(), 21u);
    EXPECT_EQ(sizes[0], " 80 X 60");
    EXPECT_EQ(sizes[19], "1920 X 1080");
    EXPECT_EQ(sizes[20], "3840 X 2160");   // appended: the options file stores indexes
    EXPECT_EQ(model.List(OptionList::Family).entries.size(), 9u);
    EXPECT_EQ(model.List(OptionList::Family).entries[0], "Windows Movie (AVI/DivX/Xvid)");
    EXPECT_EQ(model.List(OptionList::AudioBitrate).entries.size(), 17u);
    // "448" sits after "576", so the bitrate list is not in numeric order and callers must look
    // entries up by text.
    EXPECT_EQ(model.IndexOf(OptionList::AudioBitrate, "576"), 15);
    EXPECT_EQ(model.IndexOf(OptionList::AudioBitrate, "448"), 16);
    EXPECT_EQ(model.List(OptionList::VideoBitrate).entries.size(), 14u);
    EXPECT_EQ(model.List(OptionList::SampleRate).entries.size(), 6u);
    EXPECT_TRUE(model.List(OptionList::VideoCodec).entries.empty());
    EXPECT_EQ(model.VolumeLabel(), "Vol:100%");
    // IndexOf matches whole texts only: "12" is not taken as a prefix of "12.2".
    EXPECT_EQ(model.IndexOf(OptionList::AudioBitrate, "12.2"), 0);
    EXPECT_EQ(model.IndexOf(OptionList::AudioBitrate, "12"), -1);
    // Family numbers outside 1..9, such as 0 or 10, have no codecs.
    EXPECT_TRUE(VideoCodecsOf(0).empty());
    EXPECT_TRUE(AudioCodecsOf(10).empty());
}

// Every family's defaults: video codec / audio codec / frame rate / video bitrate / size /
// audio bitrate / sample rate.
TEST(OptionModelTest, FamilyDefaults) {
    // values follows the column order of the comment above; videoCodecs is the length of the
    // family's video codec list.
    const struct {
        int family;
        const char* values[7];
        size_t videoCodecs;
    } cases[] = {
        {1, {"divx", "mp3", "23.97", "1150", "352 X 240", "112", "44100"}, 4},
        {2, {"wmv2", "wmav2", "23.97", "1150", "352 X 240", "112", "44100"}, 4},
        {3, {"pal-dvd", "ac3", "25.00", "6000", "720 X 576", "448", "48000"}, 6},
        {4, {"mpeg4", "aac", "23.97", "384", "352 X 240", "56", "44100"}, 2},
        {5, {"mpeg4", "aac", "29.97", "256", "192 X 144", "112", "44100"}, 3},
        {6, {"swf", "mp3", "23.97", "1150", "480 X 480", "112", "44100"}, 2},
        {7, {"xvid", "aac", "23.97", "1150", "352 X 240", "112", "44100"}, 4},
        {8, {"mpeg4", "aac", "29.97", "384", "352 X 240", "56", "44100"}, 2},
        {9, {"mpeg4", "aac", "15.00", "512", "192 X 144", "56", "11025"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        OptionModel model;
        // SetFamily takes the list index, so family n is entry n - 1; for example, index 2 gives
        // FormatFamily() == 3.
        model.SetFamily(c.family - 1);
        EXPECT_EQ(model.FormatFamily(), c.family);
        EXPECT_EQ(model.List(OptionList::VideoCodec).entries.size(), c.videoCodecs);
        // Channels and aspect are the same for every family: Stereo, and 4:3, because no family's
        // default size is an HD one.
        ExpectSelections(model, {{OptionList::VideoCodec, c.values[0]},
                                 {OptionList::AudioCodec, c.values[1]},
                                 {OptionList::FrameRate, c.values[2]},
                                 {OptionList::VideoBitrate, c.values[3]},
                                 {OptionList::FrameSize, c.values[4]},
                                 {OptionList::AudioBitrate, c.values[5]},
                                 {OptionList::SampleRate, c.values[6]},
                                 {OptionList::Channels, "Stereo"},
                                 {OptionList::Aspect, "4:3"}});
    }
}

// A family change puts the volume back to unity, and a family index past the end of the list
// changes nothing.
TEST(OptionModelTest, FamilyChangeResetsVolumeAndIgnoresUnknownIndex) {
    OptionModel model;
    model.SetFamily(0);
    model.SetVolume(100);
    // 100 * 100 / 256 = 39.06, truncated to 39.
    EXPECT_EQ(model.VolumeLabel(), "Vol:39%");
    model.SetVolume(768);
    EXPECT_EQ(model.VolumeLabel(), "Vol:300%");
    model.SetFamily(4);
    EXPECT_EQ(model.Volume(), 256);
    EXPECT_EQ(model.VolumeLabel(), "Vol:100%");
    // 9 is one past the last of the nine entries (0..8), so it is ignored like -1, and family 5
    // stays.
    model.SetFamily(9);
    model.SetFamily(-1);
    EXPECT_EQ(model.FormatFamily(), 5);
}

// The label truncates rather than rounds: 255 gives 99.6, shown as 99, and 767 gives 299.6, shown
// as 299.
TEST(OptionModelTest, VolumeLabelTruncates) {
    const struct {
        int position;
        const char* label;
    } cases[] = {{0, "Vol:0%"}, {1, "Vol:0%"}, {100, "Vol:39%"}, {255, "Vol:99%"},
                 {256, "Vol:100%"}, {767, "Vol:299%"}, {768, "Vol:300%"}};
    for (const auto& c : cases) EXPECT_EQ(VolumeLabelFor(c.position), c.label);
}

// Family 9 (index 8) has two video codecs and two audio codecs; audio entry 1 is AMR, which pins
// mono, 8000 Hz and 12.2 and greys those three lists, whichever video codec is chosen.
TEST(OptionModelTest, AmrDisablesTheAudioDetailsAndAacRestoresThem) {
    for (const char* videoCodec : {"mpeg4", "h263"}) {
        SCOPED_TRACE(videoCodec);
        OptionModel model;
        model.SetFamily(8);
        // Entry 1 is h263 and entry 0 is mpeg4 in family 9's two-entry list.
        model.SetVideoCodecIndex(std::string(videoCodec) == "h263" ? 1 : 0);
        model.SetAudioCodecIndex(1);
        ExpectSelections(model, {{OptionList::AudioCodec, "amr_nb"},
                                 {OptionList::Channels, "Mono"},
                                 {OptionList::SampleRate, "8000"},
                                 {OptionList::AudioBitrate, "12.2"}});
        for (OptionList list :
             {OptionList::Channels, OptionList::SampleRate, OptionList::AudioBitrate})
            EXPECT_FALSE(model.IsEnabled(list));
        EXPECT_TRUE(model.IsEnabled(OptionList::FrameRate));

        // Going back to audio entry 0 enables the three lists again, and their values then depend
        // on the video codec: with h263 they are 44100, 80 and 176 X 144, and with mpeg4 11025, 56
        // and 192 X 144.
        model.SetAudioCodecIndex(0);
        for (OptionList list :
             {OptionList::Channels, OptionList::SampleRate, OptionList::AudioBitrate})
            EXPECT_TRUE(model.IsEnabled(list));
        bool h263 = std::string(videoCodec) == "h263";
        ExpectSelections(model, {{OptionList::Channels, "Stereo"},
                                 {OptionList::SampleRate, h263 ? "44100" : "11025"},
                                 {OptionList::AudioBitrate, h263 ? "80" : "56"},
                                 {OptionList::FrameSize, h263 ? "176 X 144" : "192 X 144"}});
    }
}

// A family change enables the lists that the AMR rule greyed, even though no AAC was picked first.
TEST(OptionModelTest, AnotherFamilyEnablesListsThatAmrDisabled) {
    OptionModel model;
    model.SetFamily(8);
    model.SetAudioCodecIndex(1);
    model.SetFamily(0);
    EXPECT_TRUE(model.IsEnabled(OptionList::Channels));
    EXPECT_TRUE(model.IsEnabled(OptionList::SampleRate));
    EXPECT_TRUE(model.IsEnabled(OptionList::AudioBitrate));
}

// The AMR rule depends on the codec's text, not its position: in family 1 the same entry index is
// another codec and greys nothing.
TEST(OptionModelTest, AmrOnlyCountsInTheCellPhoneFamily) {
    OptionModel model;
    model.SetFamily(0);                 // family 1: "mp2" is audio entry 1
    model.SetAudioCodecIndex(1);
    EXPECT_TRUE(model.IsEnabled(OptionList::Channels));
    EXPECT_EQ(model.SelectedText(OptionList::Channels), "Stereo");
}

// A disc target rewrites the stream values after the lists' own on the command line: the
// lists show what it writes and are greyed; the aspect and the audio codec stay the user's.
TEST(OptionModelTest, DiscTargetsShowAndFixWhatTheyWrite) {
    // Family 3's six video codec entries: per the expected values, even indexes show the PAL
    // height and 25.00, odd ones the NTSC height and 29.97; VCD and SVCD pair with mp2 at 224, DVD
    // with ac3 at 448 and 48000.
    const struct {
        int codec;
        const char* values[7];   // video bitrate, size, frame rate, audio codec, audio bitrate, sample rate, channels
    } cases[] = {
        {0, {"1150", "352 X 288", "25.00", "mp2", "224", "44100", "Stereo"}},
        {1, {"1150", "352 X 240", "29.97", "mp2", "224", "44100", "Stereo"}},
        {2, {"2040", "480 X 576", "25.00", "mp2", "224", "44100", "Stereo"}},
        {3, {"2040", "480 X 480", "29.97", "mp2", "224", "44100", "Stereo"}},
        {4, {"6000", "720 X 576", "25.00", "ac3", "448", "48000", "Stereo"}},
        {5, {"6000", "720 X 480", "29.97", "ac3", "448", "48000", "Stereo"}},
    };
    // The six lists a disc target writes; the video codec, audio codec and aspect lists stay
    // enabled.
    constexpr OptionList kFixed[] = {OptionList::VideoBitrate, OptionList::FrameSize,   OptionList::FrameRate,
                                     OptionList::AudioBitrate, OptionList::SampleRate, OptionList::Channels};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codec);
        OptionModel model;
        model.SetFamily(2);
        model.SetVideoCodecIndex(c.codec);
        ExpectSelections(model, {{OptionList::VideoBitrate, c.values[0]},
                                 {OptionList::FrameSize, c.values[1]},
                                 {OptionList::FrameRate, c.values[2]},
                                 {OptionList::AudioCodec, c.values[3]},
                                 {OptionList::AudioBitrate, c.values[4]},
                                 {OptionList::SampleRate, c.values[5]},
                                 {OptionList::Channels, c.values[6]}});
        for (OptionList list : kFixed) EXPECT_FALSE(model.IsEnabled(list)) << ControlId(list);
        for (OptionList list : {OptionList::VideoCodec, OptionList::AudioCodec, OptionList::Aspect})
            EXPECT_TRUE(model.IsEnabled(list)) << ControlId(list);

        // Another audio codec enables the sound lists for a moment; the target greys them again.
        model.SetAudioCodecIndex(0);
        for (OptionList list : kFixed) EXPECT_FALSE(model.IsEnabled(list)) << ControlId(list);
        // The audio codec pick does not hold either: the target's audio codec comes back.
        EXPECT_EQ(model.SelectedText(OptionList::AudioCodec), c.values[3]);

        // Family 1 names no disc target, so each of the six lists is enabled again.
        model.SetFamily(0);
        for (OptionList list : kFixed) EXPECT_TRUE(model.IsEnabled(list)) << ControlId(list);
    }
}

TEST(OptionModelTest, DiscFamilyShowsItsTargetFromTheStart) {
    OptionModel model;
    // Family index 2 with video codec 0 (pal-vcd); even though Restore otherwise runs no rule, the
    // target's 25.00, 44100, 224 and 352 X 288 replace the saved values, and the frame rate list
    // is greyed.
    model.Restore({2, 0, 3, 8, 10, 0, 0, 1, 7, 3, 256});   // pal-vcd saved with 23.97 and 24000 Hz
    ExpectSelections(model, {{OptionList::FrameRate, "25.00"},
                             {OptionList::SampleRate, "44100"},
                             {OptionList::AudioBitrate, "224"},
                             {OptionList::FrameSize, "352 X 288"}});
    EXPECT_FALSE(model.IsEnabled(OptionList::FrameRate));
}

// The aspect follows the frame size until the user picks one; a family change starts over.
TEST(OptionModelTest, AspectFollowsTheSizeUnlessPicked) {
    const auto indexOf = [](const OptionModel& model, const char* size) {
        return model.IndexOf(OptionList::FrameSize, size);
    };
    const struct {
        const char* size;
        const char* aspect;
    } cases[] = {{"1280 X 720", "16:9"}, {"1920 X 1080", "16:9"}, {"3840 X 2160", "16:9"},
                 {"720 X 576", "4:3"},   {"480 X 480", "4:3"},    {" 80 X 60", "4:3"}};
    // In family 5, each picked size brings its own aspect, and AspectForFrameSize gives the same
    // text the model shows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        OptionModel model;
        model.SetFamily(4);
        model.Pick(OptionList::FrameSize, indexOf(model, c.size));
        EXPECT_EQ(model.SelectedText(OptionList::FrameSize), c.size);
        EXPECT_EQ(model.SelectedText(OptionList::Aspect), c.aspect);
        EXPECT_EQ(AspectForFrameSize(c.size), std::string(c.aspect));
    }

    OptionModel model;
    model.SetFamily(4);
    model.Pick(OptionList::FrameSize, indexOf(model, "1920 X 1080"));
    model.SetVideoCodecIndex(0);   // h264: the rule's 192 X 144 takes 4:3 along
    EXPECT_EQ(model.SelectedText(OptionList::Aspect), "4:3");

    // After an explicit aspect pick, neither a later size pick nor a codec rule that sets the size
    // moves the aspect.
    model.Pick(OptionList::Aspect, model.IndexOf(OptionList::Aspect, "1:1"));
    model.Pick(OptionList::FrameSize, indexOf(model, "1920 X 1080"));
    EXPECT_EQ(model.SelectedText(OptionList::Aspect), "1:1");
    model.SetVideoCodecIndex(2);
    EXPECT_EQ(model.SelectedText(OptionList::Aspect), "1:1");

    // Switching to family 7 clears the picked aspect: the defaults bring 4:3, and size picks drive
    // the aspect again.
    model.SetFamily(6);
    EXPECT_EQ(model.SelectedText(OptionList::Aspect), "4:3");
    model.Pick(OptionList::FrameSize, indexOf(model, "1280 X 720"));
    EXPECT_EQ(model.SelectedText(OptionList::Aspect), "16:9");
}

// Only the sixth saved value differs between the two restores; per the trailing comments, an
// aspect equal to the size's own keeps following the size, and one that differs counts as the
// user's pick.
TEST(OptionModelTest, RestoredAspectStaysWhenItDiffersFromTheSize) {
    OptionModel model;
    model.Restore({4, 0, 3, 12, 19, 2, 0, 1, 7, 4, 256});   // 1920 X 1080 at 16:9: follows
    model.Pick(OptionList::FrameSize, model.IndexOf(OptionList::FrameSize, "640 X 480"));
    EXPECT_EQ(model.SelectedText(OptionList::Aspect), "4:3");

    model.Restore({4, 0, 3, 12, 19, 0, 0, 1, 7, 4, 256});   // 1920 X 1080 at 4:3: the user's
    model.Pick(OptionList::FrameSize, model.IndexOf(OptionList::FrameSize, "1280 X 720"));
    EXPECT_EQ(model.SelectedText(OptionList::Aspect), "4:3");
}

// Picking an audio codec runs the video codec rule again after the audio rule, so a disc target
// overrides the pick: VCD turns ac3 back into mp2, and DVD turns mp2 back into ac3.
TEST(OptionModelTest, PickingAnotherAudioCodecReRunsTheVideoCodecRule) {
    OptionModel model;
    model.SetFamily(2);
    model.SetVideoCodecIndex(0);   // pal-vcd
    model.SetAudioCodecIndex(0);   // ac3, refused by the VCD rule
    EXPECT_EQ(model.SelectedText(OptionList::AudioCodec), "mp2");
    model.SetVideoCodecIndex(4);   // pal-dvd
    model.SetAudioCodecIndex(1);   // mp2, snaps back to ac3
    EXPECT_EQ(model.SelectedText(OptionList::AudioCodec), "ac3");
}

// A video codec rule sets only the lists it names; values set earlier stay, even one set with
// Select, which runs no rule.
TEST(OptionModelTest, VideoCodecRulesLeaveOtherListsAlone) {
    OptionModel model;
    model.SetFamily(0);
    // Select runs no rule, so the first video bitrate entry ("128") stays until some rule rewrites
    // it, and the divx rule does not.
    model.Select(OptionList::VideoBitrate, 0);
    model.SetVideoCodecIndex(1);   // divx
    EXPECT_EQ(model.SelectedText(OptionList::FrameSize), "480 X 480");
    EXPECT_EQ(model.SelectedText(OptionList::VideoBitrate), "128");
    // Entry 3 has no rule of its own, so the fallback case sets 352 X 240.
    model.SetVideoCodecIndex(3);   // mjpeg: any other
    EXPECT_EQ(model.SelectedText(OptionList::FrameSize), "352 X 240");

    model.SetFamily(4);
    model.SetVideoCodecIndex(1);   // family 5 xvid
    ExpectSelections(model, {{OptionList::SampleRate, "24000"},
                             {OptionList::VideoBitrate, "900"},
                             {OptionList::FrameSize, "352 X 240"}});
    model.SetFamily(7);
    model.SetVideoCodecIndex(1);   // family 8 mpeg4
    ExpectSelections(model, {{OptionList::VideoBitrate, "512"}, {OptionList::SampleRate, "22050"}});
}

TEST(OptionModelTest, RestoreSelectsSavedIndexesWithoutRunningRules) {
    OptionModel model;
    SlideShowOptions saved{4, 5, 3, 12, 19, 0, 0, 1, 7, 4, 256};
    model.Restore(saved);
    // Saved family index 4 is family 5, whose video codec list has three entries.
    EXPECT_EQ(model.FormatFamily(), 5);
    EXPECT_EQ(model.List(OptionList::VideoCodec).entries.size(), 3u);
    // The first start's video codec 5 does not exist in a 3-entry list: the first entry, so a
    // Make never gets an empty codec.
    EXPECT_EQ(model.SelectedText(OptionList::VideoCodec), "h264");
    EXPECT_EQ(model.SelectedText(OptionList::FrameSize), "1920 X 1080");
    EXPECT_EQ(model.SelectedText(OptionList::VideoBitrate), "6000");
    EXPECT_EQ(model.VolumeLabel(), "Vol:100%");
    // Selections reports the fallback, so saving writes video codec 0, not the saved 5.
    SlideShowOptions back = model.Selections();
    EXPECT_EQ(back.vCodec, 0);
    EXPECT_EQ(back.outFmt, 4);
    EXPECT_EQ(back.size, 19);
    EXPECT_EQ(back.vol, 256);

    // Family index 8 with audio codec 1 (amr_nb): because Restore skips the AMR rule, the channel
    // list stays enabled; a saved volume of 100 gives 39%.
    model.Restore({8, 1, 1, 4, 5, 2, 1, 0, 0, 0, 100});
    EXPECT_EQ(model.SelectedText(OptionList::AudioCodec), "amr_nb");
    EXPECT_TRUE(model.IsEnabled(OptionList::Channels));   // the AMR rule did not run
    EXPECT_EQ(model.VolumeLabel(), "Vol:39%");

    // Hand-edited or damaged files: no list is left empty, the family falls back to MP4 Player.
    model.Restore({42, -1, 99, -1, 99, -1, 7, -1, 99, -1, 256});
    EXPECT_EQ(model.FormatFamily(), 5);
    EXPECT_EQ(model.SelectedIndex(OptionList::Family), 4);
    for (OptionList list : kAllOptionLists) {
        if (list != OptionList::Family) {
            EXPECT_EQ(model.SelectedIndex(list), 0) << ControlId(list);
        }
    }
}

}  // namespace
}  // namespace velora
