/*
 * Tests BuildPreviewScript by building scripts from TestJob shows and checking them against a full
 * expected script or against the lines that start with a given prefix. The three-slide music
 * script is the reference: the music-off test derives its expectation by rewriting that text row
 * by row. The other cases cover the preview frame size, the loop count of the music, two-slide and
 * one-slide shows, quoting inside script strings, and WritePreviewScript putting the same text
 * into the work folder.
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

// The program folder keeps its trailing slash, so transition paths come out as
// "/opt/velora//plugin/…" in the expected text.
const std::string kProgram = "/opt/velora/";
const std::string kWork = "/out/velora";

// Three slides of 125, 100 and 75 frames with transitions of 50, 25 and 25, music on.
const char* const kThreeSlideMusicScript = R"SCRIPT(SetMemoryMax(100000000)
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
rate = 25
bgname = LanczosResize(imagesource(bgname,1,1,rate),SafeBW,safeBH)
a = bgname
at = bgname
b = bgname
bt = bgname
loadplugin("/opt/velora/mpaSource.dll")
audiotrack = mpasource("/music/song one.mp3").eqaudio()
am = bgname
am = loop(am,int(25*(audiotrack.AudioLengthF/audiotrack.AudioRate)))
music = AudioDub(am,audiotrack)
music = Loop(music, int(400/music.Framecount())+1)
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
musicbite = trim(music,1,framecount(a))
a = audiodub(a,musicbite)
musicbite = trim(music,framecount(a),framecount(a+audiodub(at,BlankClip(length=framecount(at), fps = rate, audio_rate=48000, stereo = true))))
at = audiodub(at,musicbite).eqaudio()
outpoint = a.framecount+at.framecount
ssa = ssa + "Dialogue: 0,"+ convert2hhmmscff(0, rate)+ ","+ convert2hhmmscff(100, rate)+",Default,NTP,0000,0000,0000,!Effect,First" + chr(10)
writefilestart(BlankClip(),"/out/velora/velora"+".ssa","ssa",append = true)
ssa = ""
bt = (trim(imgout,000002,000002))
bt = loop(bt,100)
bt = (trim(imgout,000002,000002))
bt = loop(bt,35)
musicbite = trim(music,framecount(a),framecount(a+at))
bt = audiodub(bt,musicbite).eqaudio()
at=at.SSRC(48000)
bt=bt.SSRC(48000) 
ft=25
c = (import("/opt/velora//plugin/InCenter.avs"))
c = audiodub(c,bt).eqaudio()
d = a + c
ssa = ssa + "Dialogue: 0,"+ convert2hhmmscff(d.framecount+1, rate)+ ","+ convert2hhmmscff(d.framecount+100+1, rate)+",Default,NTP,0000,0000,0000,!Effect,Second"+ chr(10)
writefilestart(d,"/out/velora/velora"+".ssa","ssa",append = true)
ssa = ""
a = (trim(imgout,000002,000002))
a = loop(a,100)
at = (trim(imgout,000002,000002))
at = loop(at,25)
musicbite = trim(music,framecount(d),framecount(d+audiodub(a,BlankClip(length=a.framecount, fps = rate, audio_rate=48000, stereo = true))))
a = audiodub(a,musicbite).eqaudio()
musicbite = trim(music,framecount(d+a),framecount(d+a+audiodub(at,BlankClip(length=at.framecount, fps = rate, audio_rate=48000, stereo = true))))
at = audiodub(at,musicbite).eqaudio()
outpoint = d.framecount+a.framecount+at.framecount
bt = (trim(imgout,000003,000003))
bt = loop(bt,75)
bt = (trim(imgout,000003,000003))
bt = loop(bt,25)
musicbite = trim(music,framecount(d+a),framecount(d+a+audiodub(at,BlankClip(length=at.framecount, fps = rate, audio_rate=48000, stereo = true)))) 
bt = audiodub(bt,musicbite).eqaudio()
c = (import("/opt/velora//plugin/OutCenter.avs"))
c = audiodub(c,bt).eqaudio()
d = d + a + c
ssa = ssa + "Dialogue: 0,"+ convert2hhmmscff(d.framecount+1, rate)+ ","+ convert2hhmmscff(d.framecount+100+1, rate)+",Default,NTP,0000,0000,0000,!Effect,Third"+ chr(10)
writefilestart(d,"/out/velora/velora"+".ssa","ssa",append = true)
ssa = ""
a = (trim(imgout,000003,000003))
a = loop(a,85)
at = (trim(imgout,000003,000003))
at = loop(at,25)
musicbite = trim(music,framecount(d),framecount(d+audiodub(a,BlankClip(length=a.framecount, fps = rate, audio_rate=48000, stereo = true))))
a = audiodub(a,musicbite).eqaudio()
musicbite = trim(music,framecount(d+a),framecount(d+a+audiodub(at,BlankClip(length=at.framecount, fps = rate, audio_rate=48000, stereo = true))))
at = audiodub(at,musicbite).eqaudio()
outpoint = d.framecount+a.framecount+at.framecount
d.trim(2,d.framecount) 
function TransPrep( clip TpClip, int TPLength)
{
TpFrames = TpClip.framecount()
TpClip= (TpFrames-abs(TpLength)<0) ? TpClip+loop(trim(TpClip, TpFrames, TpFrames),(abs(TpLength+TpFrames))) : trim (TpClip, TpFrames-abs(TpLength), TpFrames)
Tpclip= (TpLength>0) ? loop(trim(TpClip, TpFrames, TpFrames),abs(TPLength)) : TpClip
Return TpClip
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

// Each entry is picture, exposition frames, transition frames, subtitle. An empty music path turns
// music off.
TestJob ThreeSlides(const std::string& music, const std::string& firstSubtitle = "First") {
    return TestJob({{"/p/1.jpg", 125, 50, firstSubtitle}, {"/p/2.jpg", 100, 25, "Second"}, {"/p/3.jpg", 75, 25, "Third"}},
                   25.0, music);
}

// Compares line by line first so a failure names the first differing line. The whole-string check
// then catches extra or missing lines and line-ending differences.
TEST(PreviewScript, ThreeSlidesWithMusicMatchEveryByte) {
    const std::string script = BuildPreviewScript(*ThreeSlides("/music/song one.mp3").job, kProgram, kWork);
    const auto actual = SplitLines(script);
    const auto expected = SplitLines(kThreeSlideMusicScript);
    for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i)
        ASSERT_EQ(actual[i], expected[i]) << "line " << i + 1;
    EXPECT_EQ(script, kThreeSlideMusicScript);
}

// The preview plays the frame files of its own frame pass: the video's displayed shape in
// square pixels, small enough to play as it is drawn.
TEST(PreviewScript, WorksOnThePreviewsFrame) {
    TestJob job = ThreeSlides("");
    job.job->formatFamily = 3;
    CopyField(job.job->videoCodec, "pal-dvd");
    job.job->width = 720;
    job.job->height = 576;
    CopyField(job.job->aspect, "16:9");
    job.job->preview = 1;
    const std::string script = BuildPreviewScript(*job.job, kProgram, kWork);
    EXPECT_EQ(LinesStartingWith(script, "SFH = "), (std::vector<std::string>{"SFH = 462", "SFH = 576 "}));
    EXPECT_EQ(LinesStartingWith(script, "SFW = "), (std::vector<std::string>{"SFW = 819", "SFW = 1024 "}));
    EXPECT_EQ(LinesStartingWith(script, "SafebW = "), std::vector<std::string>{"SafebW = 1024"});
    EXPECT_EQ(LinesStartingWith(script, "ssa = ssa + \"PlayResX"),
              std::vector<std::string>{"ssa = ssa + \"PlayResX: 546\"+ chr(10)"});
}

TEST(PreviewScript, MusicOffGivesEverySegmentSilenceInstead) {
    const std::string withMusic = BuildPreviewScript(*ThreeSlides("/music/song one.mp3").job, kProgram, kWork);
    const std::string without = BuildPreviewScript(*ThreeSlides("").job, kProgram, kWork);
    // With music off no row names the music clip or its plugin.
    EXPECT_EQ(without.find("music"), std::string::npos);
    EXPECT_EQ(without.find("mpaSource"), std::string::npos);
    // The silent rows take the places of the music rows, one for one or two for four.
    std::string expected;
    // Builds the silent script by rewriting the music script, so the two can differ only in the
    // audio rows.
    const auto lines = SplitLines(withMusic);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // Drops the rows that load and loop the song, which have no silent counterpart.
        if (line.rfind("loadplugin(\"/opt/velora/mpaSource.dll\")", 0) == 0 || line.rfind("audiotrack =", 0) == 0 ||
            line.rfind("am =", 0) == 0 || line.rfind("music =", 0) == 0)
            continue;
        // These musicbite rows open a four-row block (a stretch and dub for a, then for at). The
        // block becomes two silent rows, and i += 3 skips the other three, including the second
        // musicbite row that also starts with "framecount(d+a)".
        if (line.rfind("musicbite = trim(music,1,", 0) == 0 || line.rfind("musicbite = trim(music,framecount(d),", 0) == 0) {
            expected += "a = audiodub(a,BlankClip(length=a.framecount, fps = rate, audio_rate=48000, stereo = true))\n"
                        "at = audiodub(at,BlankClip(length=at.framecount, fps = rate, audio_rate=48000, stereo = true))\n";
            i += 3;
            continue;
        }
        // A bt stretch is two rows, musicbite and its dub, and becomes one silent bt row.
        if (line.rfind("musicbite = trim(music,framecount(a),framecount(a+at))", 0) == 0 ||
            line.rfind("musicbite = trim(music,framecount(d+a),", 0) == 0) {
            expected += "bt = audiodub(bt,BlankClip(length=bt.framecount, fps = rate, audio_rate=48000, stereo = true))\n";
            i += 1;
            continue;
        }
        // Only with music does the first transition take the music of the still after it.
        if (line == "c = audiodub(c,bt).eqaudio()" && i > 0 && lines[i - 1].find("InCenter.avs") != std::string::npos) {
            expected += "c = audiodub(c,BlankClip(length=c.framecount, fps = rate, audio_rate=48000, stereo = true))\n";
            continue;
        }
        expected += line + "\n";
    }
    // Drops the last newline because the built script has none after its final row.
    expected.pop_back();
    EXPECT_EQ(without, expected);
}

TEST(PreviewScript, MusicRepeatsPastTheWholeShow) {
    // Three slides of 125 + 50 frames make 525 show frames, the numerator of the loop count.
    const TestJob five({{"/p/1.jpg", 125, 50, ""}, {"/p/2.jpg", 125, 50, ""}, {"/p/3.jpg", 125, 50, ""}}, 25.0, "/m.mp3");
    EXPECT_EQ(LinesStartingWith(BuildPreviewScript(*five.job, kProgram, kWork), "music = Loop("),
              std::vector<std::string>{"music = Loop(music, int(525/music.Framecount())+1)"});
}

// With two slides the middle loop never runs, so no "d = d + a + c" row appears. The second
// slide's 30-frame transition gives bt loops of 100 and 30 + 10 = 40, one ft=30 and one InCenter
// import.
TEST(PreviewScript, TwoSlidesEndWithTheTransitionIntoTheSecond) {
    const TestJob two({{"/p/1.jpg", 125, 50, "One"}, {"/p/2.jpg", 100, 30, "Two"}});
    const std::string script = BuildPreviewScript(*two.job, kProgram, kWork);
    EXPECT_TRUE(LinesStartingWith(script, "d = d + a + c").empty());
    EXPECT_EQ(LinesStartingWith(script, "bt = loop("), (std::vector<std::string>{"bt = loop(bt,100)", "bt = loop(bt,40)"}));
    EXPECT_EQ(LinesStartingWith(script, "ft="), std::vector<std::string>{"ft=30"});
    EXPECT_EQ(LinesStartingWith(script, "c = (import("),
              std::vector<std::string>{"c = (import(\"/opt/velora//plugin/InCenter.avs\"))"});
}

TEST(PreviewScript, LastGroupKeepsThePreviousTransitionLength) {
    // With five slides, ft and resampling come from the first transition and groups k = 2 and 3,
    // while the last group k = 4 writes none. The imports are that first one plus three groups, 4
    // in all, the last being OutCenter. The last a loop of 135 is the exposition plus the 10 extra
    // frames.
    const std::string script = BuildPreviewScript(*TestJob::Uniform(5).job, kProgram, kWork);
    // ft for the first transition and the two middle groups, none for the last one.
    EXPECT_EQ(LinesStartingWith(script, "ft=").size(), 3u);
    EXPECT_EQ(LinesStartingWith(script, "at=at.SSRC(48000)").size(), 3u);
    EXPECT_EQ(script.find("fast=true"), std::string::npos);
    EXPECT_EQ(LinesStartingWith(script, "c = (import(").size(), 4u);
    EXPECT_EQ(LinesStartingWith(script, "c = (import(").back(), "c = (import(\"/opt/velora//plugin/OutCenter.avs\"))");
    EXPECT_EQ(LinesStartingWith(script, "a = loop(").back(), "a = loop(a,135)");
    EXPECT_TRUE(LinesStartingWith(script, "last=0").empty());
    EXPECT_TRUE(LinesStartingWith(script, "function pointchk").empty());
    EXPECT_TRUE(LinesStartingWith(script, "b = (trim").empty());
}

TEST(PreviewScript, EmptyFirstSubtitleLeavesOutItsFlushButNotTheShowFlushes) {
    // Only the second and third subtitles remain as dialogue rows.
    const std::string script = BuildPreviewScript(*ThreeSlides("", "").job, kProgram, kWork);
    EXPECT_EQ(LinesStartingWith(script, "ssa = ssa + \"Dialogue").size(), 2u);
    // Four header flushes only; the two show flushes stay.
    EXPECT_EQ(LinesStartingWith(script, "writefilestart(BlankClip()").size(), 4u);
    EXPECT_EQ(LinesStartingWith(script, "writefilestart(d,").size(), 2u);
}

TEST(PreviewScript, OneSlideNamesOnlyTheOneSlide) {
    // A one-slide show reuses slide 0 for every second-slide row, so frame 000002 never appears.
    // bt loops 125 and 50 + 10 = 60, and the music covers 125 + 50 = 175 frames.
    const TestJob one({{"/p/only.jpg", 125, 50, "Alone"}}, 25.0, "/m.mp3");
    const std::string script = BuildPreviewScript(*one.job, kProgram, kWork);
    EXPECT_EQ(script.find("000002"), std::string::npos);
    EXPECT_EQ(LinesStartingWith(script, "bt = loop("), (std::vector<std::string>{"bt = loop(bt,125)", "bt = loop(bt,60)"}));
    EXPECT_EQ(LinesStartingWith(script, "ft="), std::vector<std::string>{"ft=50"});
    EXPECT_EQ(LinesStartingWith(script, "ssa = ssa + \"Dialogue").size(), 1u);
    EXPECT_EQ(LinesStartingWith(script, "music = Loop("),
              std::vector<std::string>{"music = Loop(music, int(175/music.Framecount())+1)"});
}

TEST(PreviewScript, MusicPathAndSubtitlesStayInsideTheirStrings) {
    // Double quotes in the music path and subtitle become chr(34) splices, while % and braces pass
    // through as they are.
    const TestJob quoted({{"/p/1.jpg", 125, 50, "\"Hi\" 50% {x}"}}, 25.0, "/m/\"live\".mp3");
    const std::string script = BuildPreviewScript(*quoted.job, kProgram, kWork);
    EXPECT_EQ(LinesStartingWith(script, "audiotrack = ")[0],
              "audiotrack = mpasource(\"/m/\" + chr(34) + \"live\" + chr(34) + \".mp3\").eqaudio()");
    EXPECT_NE(script.find("!Effect,\" + chr(34) + \"Hi\" + chr(34) + \" 50% {x}\" + chr(10)"), std::string::npos);
}

TEST(PreviewScript, WriterPutsTheScriptIntoTheWorkFolder) {
    // The folder is removed before and after the test, so files from another run cannot affect
    // what is read back.
    const std::filesystem::path work = std::filesystem::path(VELORA_TEST_TMP) / "preview-writer" / "velora";
    std::filesystem::remove_all(work.parent_path());
    std::filesystem::create_directories(work);
    const TestJob three = ThreeSlides("/m.mp3");
    // The file must hold exactly the text BuildPreviewScript returns for the same arguments.
    EXPECT_EQ(WritePreviewScript(*three.job, kProgram, work.string()), 1);
    std::ifstream file(work / "velora.avs", std::ios::binary);
    std::stringstream written;
    written << file.rdbuf();
    EXPECT_EQ(written.str(), BuildPreviewScript(*three.job, kProgram, work.string()));
    // A value-initialised MakeJob has no slide array, so no file is written and 0 comes back.
    MakeJob empty{};
    EXPECT_EQ(WritePreviewScript(empty, kProgram, work.string()), 0);
    std::filesystem::remove_all(work.parent_path());
}

}  // namespace
}  // namespace velora
