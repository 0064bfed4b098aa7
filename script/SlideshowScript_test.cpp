/*
 * Tests the text of the slideshow composition script. One three-slide job is compared byte for
 * byte against a complete expected script. The other tests pick rows out by their leading text
 * with LinesStartingWith and check their counts or exact values. Jobs come from TestJob, built
 * either from per-slide plans (picture, exposition frames, transition frames, subtitle, optional
 * transition name) or from TestJob::Uniform for n like slides at an optional frame rate. Only the
 * last test touches the disk: it writes velora.avs under VELORA_TEST_TMP and removes that folder
 * again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "script/ScriptBuilders.h"
#include "script/ScriptJobs_test_support.h"
#include "script/ScriptWriters.h"

namespace velora {
namespace {

using testing::LinesStartingWith;
using testing::SplitLines;
using testing::TestJob;

// The program folder ends with a slash, so the plugin import rows show a double slash
// ("/opt/velora//plugin/InCenter.avs"). TransitionNames and the expected rows depend on that exact
// form.
const std::string kProgram = "/opt/velora/";
const std::string kWork = "/out/velora";

// The three-slide show of 125, 100 and 75 frames with transitions of 50, 25 and 25 frames.
// Trailing blanks are part of the text: "SFH = 576 ", "SFW = 720 ", the two SSRC rows of the
// transition stills, "d.trim(2,d.framecount) " and the smpte line.
const char* const kThreeSlideScript = R"SCRIPT(SetMemoryMax(100000000)
loadplugin("/opt/velora/TransAll.dll")
loadplugin("/opt/velora/vsfilter.dll")
loadplugin("/opt/velora/zoom.dll")
SFH = 462
SFW = 576
overimg=blankclip()
SfAH = mlif(462)
SfAW = mlif(576)
bgname = "/opt/velora/bg.jpg"
SafebH = 576
SafebW = 720
rate = 25.000000
bgname = LanczosResize(imagesource(bgname,1,1,rate),SafeBW,safeBH)
a = bgname
at = bgname
b = bgname
bt = bgname
imgout=ImageSource("/out/velora/velora%06d.ebmp",0,3,rate)
SFH = 576 
SFW = 720 
ssa = ""
writefilestart(blankclip(),"/out/velora/velora"+".ssa","ssa",append = false)
ssafile = "/out/velora/velora.ssa"
ssa = ssa + "[Script Info]"+ chr(10)
ssa = ssa + "ScriptType: v4.00+"+ chr(10)
ssa = ssa + "Collisions: Normal"+ chr(10)
ssa = ssa + "PlayResX: 384"+ chr(10)
ssa = ssa + "PlayResY: 180"+ chr(10)
ssa = ssa + "Timer: 100.0000"+ chr(10)
ssa = ssa + chr(10)
ssa = ssa + "[V4+ Styles]"
writefilestart(BlankClip(),"/out/velora/velora"+".ssa","ssa",append = true)
ssa = ""
ssa = ssa + "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
ssa = ssa + "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding"
writefilestart(BlankClip(),"/out/velora/velora"+".ssa","ssa",append = true)
ssa = ""
ssa = ssa + "Style: Default,Times New Roman,20,&H00FFFFFF,&H0000FFFF,&H00000000,&H00000000,0,0,0,0,50,50,0,0.00,1,2,0,2,20,20,20,1"
writefilestart(BlankClip(),"/out/velora/velora"+".ssa","ssa",append = true)
ssa = ""+ chr(10)
ssa = ssa + "[Events]"+ chr(10)
ssa = ssa + "Format: Layer, Start, End, Style, Actor, MarginL, MarginR, MarginV, Effect, Text"+ chr(10)
writefilestart(BlankClip(),"/out/velora/velora"+".ssa","ssa",append = true)
ssa = ""
inpoint = 1
a = (trim(imgout,000001,000001))
a = loop(a,125)
at = (trim(imgout,000001,000001))
at = TransPrep(at,50)
a = audiodub(a,BlankClip(length=a.framecount, fps = rate, audio_rate=48000, stereo = true))
at = audiodub(at,BlankClip(length=at.framecount, fps = rate, audio_rate=48000, stereo = true))
outpoint = a.framecount+at.framecount
bt = (trim(imgout,000002,000002))
bt = loop(bt,50)
bt = audiodub(bt,BlankClip(length=bt.framecount, fps = rate, audio_rate=48000, stereo = true))
at=at.SSRC(48000,fast=true)
bt=bt.SSRC(48000,fast=true) 
ft=50
c = (import("/opt/velora//plugin/InCenter.avs"))
c = audiodub(c,BlankClip(length=c.framecount, fps = rate, audio_rate=48000, stereo = true))
d = a + c
ssa = ssa + "Dialogue: 0,"+ convert2hhmmscff(0, rate)+ ","+ convert2hhmmscff(124, rate)+",Default,NTP,0000,0000,0000,!Effect,{pos(360,504)}First" + chr(10)
writefilestart(BlankClip(),"/out/velora/velora"+".ssa","ssa",append = true)
ssa = ""
a = (trim(imgout,000002,000002))
a = loop(a,100)
at = (trim(imgout,000002,000002))
at = loop(at,25)
a = audiodub(a,BlankClip(length=a.framecount, fps = rate, audio_rate=48000, stereo = true))
at = audiodub(at,BlankClip(length=at.framecount, fps = rate, audio_rate=48000, stereo = true))
outpoint = d.framecount+a.framecount+at.framecount
bt = (trim(imgout,000003,000003))
bt = loop(bt,25)
bt = audiodub(bt,BlankClip(length=bt.framecount, fps = rate, audio_rate=48000, stereo = true))
at=at.SSRC(48000,fast=true)
bt=bt.SSRC(48000,fast=true) 
ft=25
c = (import("/opt/velora//plugin/OutCenter.avs"))
c = audiodub(c,bt).eqaudio()
d = d + a + c
ssa = ssa + "Dialogue: 0,"+ convert2hhmmscff(d.framecount-c.framecount-a.framecount-1, rate)+ ","+ convert2hhmmscff(d.framecount-c.framecount-1, rate)+",Default,NTP,0000,0000,0000,!Effect,{pos(360,504)}Second"+ chr(10)
writefilestart(d,"/out/velora/velora"+".ssa","ssa",append = true)
ssa = ""
a = (trim(imgout,000003,000003))
a = loop(a,75)
at = (trim(imgout,000003,000003))
at = loop(at,25)
a = audiodub(a,BlankClip(length=a.framecount, fps = rate, audio_rate=48000, stereo = true))
at = audiodub(at,BlankClip(length=at.framecount, fps = rate, audio_rate=48000, stereo = true))
outpoint = d.framecount+a.framecount+at.framecount
b = (trim(imgout,000003,000003))
b = loop(b,95)
outpoint = d.framecount+b.framecount
b = audiodub(b,BlankClip(length=b.framecount, fps = rate, audio_rate=48000, stereo = true))
d = d+b
d = pointchk(inpoint, outpoint) ? d : d.trim(0,inpoint)+audiodub(d.trim(inpoint,outpoint),BlankClip(length = (outpoint-inpoint), fps = rate, audio_rate=48000)).eqaudio()
ssa = ssa + "Dialogue: 0,"+ convert2hhmmscff(outpoint-b.framecount-1, rate)+ ","+ convert2hhmmscff(outpoint-1, rate)+",Default,NTP,0000,0000,0000,!Effect,{pos(360,504)}Third"+ chr(10)
writefilestart(d,"/out/velora/velora"+".ssa","ssa",append = true)
ssa = ""
last=0
d.trim(2,d.framecount) 
function TransPrep( clip TpClip, int TPLength)
{
TpFrames = TpClip.framecount()
TpClip= (TpFrames-abs(TpLength)<0) ? TpClip+loop(trim(TpClip, TpFrames, TpFrames),(abs(TpLength+TpFrames))) : trim (TpClip, TpFrames-abs(TpLength), TpFrames)
Tpclip= (TpLength>0) ? loop(trim(TpClip, TpFrames, TpFrames),abs(TPLength)) : TpClip
Return TpClip
}
function pointchk (inval, outval)
{
return inval>outval
}
function convert2hhmmscff(int cf,float fr)
{
hh=cf*100/round(fr*100)/3600
mm=cf*100/round(fr*100)/60-hh*60
ss=cf*100/round(fr*100)-hh*3600-mm*60
ff=(cf*100-cf*100/round(fr*100)*round(fr*100))*100/round(fr*100)
smpte=string(hh,"%02.0f")+":"+string(mm,"%02.0f")+":"+string(ss,"%02.0f")+"."+string(ff,"%02.0f")  return smpte 
}
function HasAudio(clip chkaud)
{
return chkaud.AudioRate() != 0
}
function HasMono (clip mon)
{
return audiochannels(mon)!=2
}
function mlif (val mfour)
{
return (int(mfour/4))*4
}
function eqaudio(clip eqaud)
{
eqaud = eqaud.HasAudio() ? eqaud : audiodub(eqaud,BlankClip(eqaud.framecount, fps = 25, audio_rate=48000))
eqaud = HasMono(eqaud) ? MergeChannels(eqaud.GetChannel(1), eqaud.GetChannel(1)) : eqaud
return eqaud.SSRC(48000)
}
function importavs(string impavs)
{
import(impavs)
}
SSRC(48000)
AssumeFPS(25, 1, true)
textsub("/out/velora/velora.ssa"))SCRIPT";

// The figures trace into the expected script. Exposition 125 gives loop(a,125). The first
// transition of 50 gives TransPrep(at,50) and loop(bt,50). The last still is 75 + 20 = 95 frames,
// so loop(b,95).
TestJob ThreeSlideExample() {
    return TestJob({{"/pics/1.jpg", 125, 50, "First"}, {"/pics/2.jpg", 100, 25, "Second"}, {"/pics/3.jpg", 75, 25, "Third"}});
}

// Compares line by line first, so that a failure names the first line that differs.
void ExpectSameScript(const std::string& actual, const std::string& expected) {
    // The line-by-line asserts only find the first difference. The closing whole-text comparison
    // is the check that decides.
    const auto actualLines = SplitLines(actual);
    const auto expectedLines = SplitLines(expected);
    for (std::size_t i = 0; i < std::min(actualLines.size(), expectedLines.size()); ++i)
        ASSERT_EQ(actualLines[i], expectedLines[i]) << "line " << i + 1;
    // The counts are compared only after the shared lines all matched, so an extra or missing
    // trailing line is reported as a count mismatch.
    ASSERT_EQ(actualLines.size(), expectedLines.size());
    EXPECT_EQ(actual, expected);
}

TEST(SlideshowScript, ThreeSlideExampleMatchesEveryByte) {
    const TestJob example = ThreeSlideExample();
    ExpectSameScript(BuildSlideshowScript(*example.job, kProgram, kWork), kThreeSlideScript);
}

// The text after the last '\n' must be exactly the textsub row, with no line end after it. Tests
// that rebuild a script from lines rely on this.
TEST(SlideshowScript, EndsWithTextsubWithoutLineEnd) {
    for (int n : {1, 2, 3}) {
        const std::string script = BuildSlideshowScript(*TestJob::Uniform(n).job, kProgram, kWork);
        EXPECT_EQ(script.substr(script.rfind('\n') + 1), "textsub(\"/out/velora/velora.ssa\")") << n;
    }
}

// With two slides, WriteMiddleSlides' loop runs from k = 2 to n() - 1 = 1, so it runs no times.
// The only import is the opening transition, and no "d = d + a + c" row appears.
TEST(SlideshowScript, TwoSlidesHaveNoMiddleSlidesAndEndOnFrameTwo) {
    const TestJob two({{"/p/1.jpg", 125, 50, "One"}, {"/p/2.jpg", 100, 25, "Two"}});
    const std::string script = BuildSlideshowScript(*two.job, kProgram, kWork);
    EXPECT_EQ(LinesStartingWith(script, "c = (import("),
              std::vector<std::string>{"c = (import(\"/opt/velora//plugin/InCenter.avs\"))"});
    EXPECT_TRUE(LinesStartingWith(script, "d = d + a + c").empty());
    // The last still is slide 1, which is frame file 2 because slide k trims frame k + 1. It runs
    // 100 + 20 = 120 frames.
    EXPECT_EQ(LinesStartingWith(script, "b = (trim"), std::vector<std::string>{"b = (trim(imgout,000002,000002))"});
    EXPECT_EQ(LinesStartingWith(script, "b = loop"), std::vector<std::string>{"b = loop(b,120)"});
    // ImageSource's last frame number equals the slide count here: 2 for two slides, 3 in the
    // three-slide script.
    EXPECT_EQ(LinesStartingWith(script, "imgout="),
              std::vector<std::string>{"imgout=ImageSource(\"/out/velora/velora%06d.ebmp\",0,2,rate)"});
    // Both subtitles: the first over still 0, the second over the last still.
    EXPECT_EQ(LinesStartingWith(script, "ssa = ssa + \"Dialogue").size(), 2u);
}

// Strips each plugin import row down to its file name. It keeps what follows the last '/' and
// drops the three closing characters "\"))", so `c = (import("/opt/velora//plugin/InCenter.avs"))`
// gives "InCenter.avs".
std::vector<std::string> TransitionNames(const std::string& script) {
    std::vector<std::string> names;
    for (const std::string& row : LinesStartingWith(script, "c = (import(\"/opt/velora//plugin/")) {
        const auto start = row.rfind('/') + 1;
        names.push_back(row.substr(start, row.size() - start - 3));
    }
    return names;
}

TEST(SlideshowScript, TransitionCursorWalksUpAndDownAndEndsOnOutCenter) {
    const std::string table[] = {"InCenter.avs", "OutCenter.avs", "OutEast.avs", "InEast.avs",  "InNE.avs",
                                 "OutNE.avs",    "OutNorth.avs",  "InNorth.avs", "InSouth.avs", "OutSouth.avs",
                                 "OutWest.avs",  "InWest.avs",    "InSW.avs",    "OutSE.avs"};
    // The first name always comes from the opening transition, not the cursor. Three slides have
    // one middle transition, and it is at k = 2 = n - 1, so it takes the fixed OutCenter.avs.
    EXPECT_EQ(TransitionNames(BuildSlideshowScript(*TestJob::Uniform(3).job, kProgram, kWork)),
              (std::vector<std::string>{"InCenter.avs", "OutCenter.avs"}));
    // Five slides: k = 2 and 3 take the cursor's first two names, table[1] and table[2], and k = 4
    // is the last one, OutCenter.avs.
    EXPECT_EQ(TransitionNames(BuildSlideshowScript(*TestJob::Uniform(5).job, kProgram, kWork)),
              (std::vector<std::string>{"InCenter.avs", "OutCenter.avs", "OutEast.avs", "OutCenter.avs"}));

    // Thirty slides: indices 1..13, 13..1, 1 for the 27 middle transitions, then the last.
    std::vector<std::string> expected{table[0]};
    for (int j = 1; j <= 13; ++j) expected.push_back(table[j]);
    for (int j = 13; j >= 1; --j) expected.push_back(table[j]);
    // At each turn an end index appears twice in a row: 13 ends the upward walk and starts the
    // downward one, and 1 ends that walk and starts the next.
    expected.push_back(table[1]);
    expected.push_back("OutCenter.avs");
    EXPECT_EQ(TransitionNames(BuildSlideshowScript(*TestJob::Uniform(30).job, kProgram, kWork)), expected);
}

// A slide that names a transition gets it after itself, in the final show and the preview alike;
// the other slides keep what the cycle gives them and no other row changes.
TEST(SlideshowScript, ASlideNamingATransitionGetsItAfterItself) {
    // The expected names for six slides with no names: the opening InCenter, then the cursor's
    // OutCenter, OutEast and InEast, then the fixed OutCenter of the last transition.
    const std::vector<std::string> cycle{"InCenter.avs", "OutCenter.avs", "OutEast.avs", "InEast.avs", "OutCenter.avs"};
    struct Case {
        std::vector<std::string> named;  // per slide, empty for the cycle
        std::vector<std::string> transitions;
    };
    // In the second case the unnamed slides 1 and 3 get OutCenter and InEast, the cursor's first
    // and third names. So the cursor still advances past named slides. Slide 4's name also
    // replaces the fixed last transition. A name keeps its spaces ("My own.avs").
    const Case cases[] = {
        {{"", "", "", "", "", ""}, cycle},
        {{"Dissolve", "", "WipeUp", "", "My own", ""},
         {"Dissolve.avs", "OutCenter.avs", "WipeUp.avs", "InEast.avs", "My own.avs"}},
        {{"", "PushLeft", "", "FadeBlack", "", ""},
         {"InCenter.avs", "PushLeft.avs", "OutEast.avs", "FadeBlack.avs", "OutCenter.avs"}},
    };
    // The last slide's name is always empty here, because no transition follows the last slide.
    for (const Case& c : cases) {
        std::vector<velora::testing::SlidePlan> plans;
        for (size_t k = 0; k < c.named.size(); ++k)
            plans.push_back({"/p/" + std::to_string(k) + ".jpg", 50, 25, "", c.named[k]});
        const TestJob job(plans);
        // Both builders must agree. Each job is built once with its names and once with them
        // cleared, for the final script and the preview alike.
        for (auto build : {BuildSlideshowScript, BuildPreviewScript}) {
            const std::string script = build(*job.job, kProgram, kWork);
            EXPECT_EQ(TransitionNames(script), c.transitions) << c.named[0] << c.named[1];
            std::vector<velora::testing::SlidePlan> cyclePlans = plans;
            for (auto& plan : cyclePlans) plan.transitionName.clear();
            const std::string cycled = build(*TestJob(cyclePlans).job, kProgram, kWork);
            // Drops only the import rows, so the named and cycled scripts must match in every
            // other row. Each kept line gets a '\n', so both sides end alike.
            auto withoutImports = [](const std::string& text) {
                std::string kept;
                for (const std::string& line : velora::testing::SplitLines(text))
                    if (line.rfind("c = (import(", 0) != 0) kept += line + "\n";
                return kept;
            };
            EXPECT_EQ(withoutImports(script), withoutImports(cycled));
        }
    }
}

// A subtitle row is written only when the slide's subtitle is non-empty. The flush rows that write
// ssa to the file come after it either way.
TEST(SlideshowScript, EmptySubtitlesWriteNoDialogueButKeepEveryFlush) {
    const TestJob silent({{"/p/1.jpg", 125, 50, ""}, {"/p/2.jpg", 100, 25, ""}, {"/p/3.jpg", 75, 25, ""}});
    const TestJob spoken = ThreeSlideExample();
    const std::string quiet = BuildSlideshowScript(*silent.job, kProgram, kWork);
    const std::string full = BuildSlideshowScript(*spoken.job, kProgram, kWork);
    EXPECT_TRUE(LinesStartingWith(quiet, "ssa = ssa + \"Dialogue").empty());
    // Removing the three Dialogue rows from the full script gives the quiet one exactly.
    std::string stripped;
    for (const std::string& line : SplitLines(full))
        if (line.rfind("ssa = ssa + \"Dialogue", 0) != 0) stripped += line + "\n";
    // Every kept line got a '\n', but the script ends without one after the textsub row. Dropping
    // the last character makes the two texts comparable.
    stripped.pop_back();
    EXPECT_EQ(quiet, stripped);
}

// AssumeFpsRow rounds rate × 100 and reduces by the gcd. 25 gives 2500/100, with gcd 100, so 25
// and 1. 29.97 gives 2997/100, with gcd 1, so it stays 2997 and 100. The rate row prints the
// double with six decimals.
TEST(SlideshowScript, FrameRateIsWrittenInRateRowAndDeclaredAtTheEnd) {
    struct Case {
        double frameRate;
        const char* rateRow;
        const char* assumeFpsRow;
    };
    const Case cases[] = {
        {25.0, "rate = 25.000000", "AssumeFPS(25, 1, true)"},
        {29.97, "rate = 29.970000", "AssumeFPS(2997, 100, true)"},
        {23.97, "rate = 23.970000", "AssumeFPS(2397, 100, true)"},
        {15.0, "rate = 15.000000", "AssumeFPS(15, 1, true)"},
        {30.0, "rate = 30.000000", "AssumeFPS(30, 1, true)"},
    };
    for (const Case& c : cases) {
        // Two slides are enough: each row is written once, whatever the slide count.
        const std::string script = BuildSlideshowScript(*TestJob::Uniform(2, c.frameRate).job, kProgram, kWork);
        EXPECT_EQ(LinesStartingWith(script, "rate = "), std::vector<std::string>{c.rateRow});
        EXPECT_EQ(LinesStartingWith(script, "AssumeFPS("), std::vector<std::string>{c.assumeFpsRow});
    }
}

// Trim frame numbers are zero-padded to six digits. Slide k reads frame file k + 1.
TEST(SlideshowScript, TrimRowsUseSixDigitFrameNumbers) {
    // Each row must appear exactly once. Slide 9's bt row comes from loop pass k = 9 as the
    // incoming still, and its a and at rows come from the same pass.
    const std::string script = BuildSlideshowScript(*TestJob::Uniform(12).job, kProgram, kWork);
    // Slide 9 is frame 10: its incoming still in group 9, its own still and transition still.
    for (const char* row : {"bt = (trim(imgout,000010,000010))", "a = (trim(imgout,000010,000010))",
                            "at = (trim(imgout,000010,000010))"})
        EXPECT_EQ(LinesStartingWith(script, row).size(), 1u) << row;
    // The last slide, 11, is frame 12. Only WriteLastStill writes b rows.
    EXPECT_EQ(LinesStartingWith(script, "b = (trim(imgout,000012,000012))").size(), 1u);
}

// With one slide, SecondSlide returns slide 0, so the rows meant for slide 1 repeat it.
// WriteLastStill returns before writing anything.
TEST(SlideshowScript, OneSlideNamesOnlyTheOneSlide) {
    const TestJob one({{"/p/only.jpg", 125, 50, "Alone"}});
    const std::string script = BuildSlideshowScript(*one.job, kProgram, kWork);
    // No frame 2, no last still of its own, and the rows for a second slide repeat the one slide.
    EXPECT_EQ(script.find("000002"), std::string::npos);
    EXPECT_TRUE(LinesStartingWith(script, "b = (trim").empty());
    EXPECT_TRUE(LinesStartingWith(script, "d = pointchk").empty());
    // The second "a = loop(a,125)" is the second-slide block showing slide 0 again.
    EXPECT_EQ(LinesStartingWith(script, "a = loop("), (std::vector<std::string>{"a = loop(a,125)", "a = loop(a,125)"}));
    // Only one at row loops. The opening at goes through TransPrep(at,50), while the second-slide
    // at uses loop(at,50).
    EXPECT_EQ(LinesStartingWith(script, "at = loop("), std::vector<std::string>{"at = loop(at,50)"});
    // The one subtitle stays for the whole video: d less the two frames the ending drops.
    EXPECT_EQ(LinesStartingWith(script, "ssa = ssa + \"Dialogue"),
              std::vector<std::string>{"ssa = ssa + \"Dialogue: 0,\"+ convert2hhmmscff(0, rate)+ \",\"+ "
                                       "convert2hhmmscff(d.framecount-2, rate)+\",Default,NTP,0000,0000,0000,!Effect,"
                                       "{pos(360,504)}Alone\" + chr(10)"});
}

// The composition works on the frame files, which have the video's frame size: the size rows,
// the subtitles' script resolution (its height fixed, so the text keeps its share of the
// picture height) and the position override follow the frame.
TEST(SlideshowScript, TheVideosFrameEntersTheSizeSubtitleAndPositionRows) {
    // In each case the expected position is half the width across and seven eighths of the height
    // down. For 1920 × 1080 that is 960 and 1080 × 7 / 8 = 945; for 192 × 144 it is 96 and 126.
    struct FrameCase {
        int width, height;
        const char* aspect;
        std::vector<std::string> rows;
        const char* position;
    };
    const FrameCase cases[] = {
        {1920, 1080, "16:9",
         {"SFH = 866", "SFH = 1080 ", "SFW = 1536", "SFW = 1920 ", "SfAH = mlif(866)", "SfAW = mlif(1536)",
          "SafebH = 1080", "SafebW = 1920", "ssa = ssa + \"PlayResX: 546\"+ chr(10)",
          "ssa = ssa + \"PlayResY: 180\"+ chr(10)"},
         "{pos(960,945)}"},
        {192, 144, "4:3",
         {"SFH = 116", "SFH = 144 ", "SFW = 154", "SFW = 192 ", "SfAH = mlif(116)", "SfAW = mlif(154)",
          "SafebH = 144", "SafebW = 192", "ssa = ssa + \"PlayResX: 410\"+ chr(10)",
          "ssa = ssa + \"PlayResY: 180\"+ chr(10)"},
         "{pos(96,126)}"},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.width);
        TestJob job({{"/p/1.jpg", 125, 50, "First"}, {"/p/2.jpg", 100, 25, "Second"}});
        job.job->formatFamily = 5;
        CopyField(job.job->videoCodec, "libx264");
        job.job->width = c.width;
        job.job->height = c.height;
        CopyField(job.job->aspect, c.aspect);
        const std::string script = BuildSlideshowScript(*job.job, kProgram, kWork);
        // Rows are gathered prefix by prefix. Within a prefix the set-up row ("SFH = 866") comes
        // before the frame-source row, which carries a trailing blank ("SFH = 1080 ").
        std::vector<std::string> rows;  // grouped by prefix: the set-up row, then the frame source row
        for (const char* prefix : {"SFH = ", "SFW = ", "SfAH = ", "SfAW = ", "SafebH = ", "SafebW = ", "ssa = ssa + \"PlayRes"})
            for (const std::string& row : LinesStartingWith(script, prefix)) rows.push_back(row);
        EXPECT_EQ(rows, c.rows);
        for (const std::string& dialogue : LinesStartingWith(script, "ssa = ssa + \"Dialogue"))
            EXPECT_NE(dialogue.find(std::string("!Effect,") + c.position), std::string::npos) << dialogue;
    }
}

// The user's text and both folders contain double quotes. Each quote must come out as `" + chr(34)
// + "`, splitting the script string, rather than ending it.
TEST(SlideshowScript, UserTextCannotLeaveItsString) {
    const TestJob quoted({{"/p/1.jpg", 125, 50, "He said \"yes\" 100% {ok} a\\b \xC3\xA9t\xC3\xA9"},
                          {"/p/2.jpg", 100, 25, "\""}},
                         25.0);
    const std::string script =
        BuildSlideshowScript(*quoted.job, "/opt/My \"Velora\"/", "/out/\"quoted\" 100%/velora");
    const auto dialogues = LinesStartingWith(script, "ssa = ssa + \"Dialogue");
    ASSERT_EQ(dialogues.size(), 2u);
    // Only the quote is replaced. Percent signs, braces, the backslash and non-ASCII bytes pass
    // through unchanged.
    EXPECT_NE(dialogues[0].find("{pos(360,504)}He said \" + chr(34) + \"yes\" + chr(34) + \" 100% {ok} a\\b "
                                "\xC3\xA9t\xC3\xA9\" + chr(10)"),
              std::string::npos);
    // A subtitle that is one quote becomes an empty string, the chr(34) piece and another empty
    // string, followed by the line end.
    EXPECT_NE(dialogues[1].find("{pos(360,504)}\" + chr(34) + \"\"+ chr(10)"), std::string::npos);
    EXPECT_EQ(LinesStartingWith(script, "loadplugin(")[0], "loadplugin(\"/opt/My \" + chr(34) + \"Velora\" + chr(34) + \"/TransAll.dll\")");
    // ImageSource reads a printf pattern: the folder's "%" is doubled there and only there.
    EXPECT_EQ(LinesStartingWith(script, "imgout=")[0],
              "imgout=ImageSource(\"/out/\" + chr(34) + \"quoted\" + chr(34) + \" 100%%/velora/velora%06d.ebmp\",0,2,rate)");
    EXPECT_EQ(LinesStartingWith(script, "bgname = \"")[0], "bgname = \"/opt/My \" + chr(34) + \"Velora\" + chr(34) + \"/bg.jpg\"");
    EXPECT_EQ(LinesStartingWith(script, "ssafile = ")[0],
              "ssafile = \"/out/\" + chr(34) + \"quoted\" + chr(34) + \" 100%/velora/velora.ssa\"");
}

// An older velora.avs is placed first. Finding exactly the built text afterwards shows that the
// file is replaced, not appended to.
TEST(SlideshowScript, WriterReplacesTheScriptInTheWorkFolder) {
    const std::filesystem::path work = std::filesystem::path(VELORA_TEST_TMP) / "slideshow-writer" / "velora";
    std::filesystem::remove_all(work.parent_path());
    std::filesystem::create_directories(work);
    std::ofstream(work / "velora.avs") << "image preparation script";

    const TestJob example = ThreeSlideExample();
    EXPECT_EQ(WriteSlideshowScript(*example.job, kProgram, work.string()), 1);
    std::ifstream file(work / "velora.avs", std::ios::binary);
    std::stringstream written;
    written << file.rdbuf();
    EXPECT_EQ(written.str(), BuildSlideshowScript(*example.job, kProgram, work.string()));

    // A folder that is gone: nothing can be written, and the step still counts as done.
    EXPECT_EQ(WriteSlideshowScript(*example.job, kProgram, (work / "missing").string()), 1);
    // A value-initialised MakeJob has no slides and a count of zero. WriteSlideshowScript returns
    // 0 before building or writing anything.
    MakeJob empty{};
    EXPECT_EQ(WriteSlideshowScript(empty, kProgram, work.string()), 0);
    std::filesystem::remove_all(work.parent_path());
}

}  // namespace
}  // namespace velora
