/*
 * Checks the family argument table three ways. Jobs built by hand pin the exact text appended for
 * a family, a variant and core codec names. Every listed codec pair of every family row goes
 * through BuildMakeJob, so the names the lists show must reach the expected arguments and
 * extension. The last tests cover unknown families and every extension rule. Expected strings keep
 * the double spaces that come from joining pieces that each carry their own padding, so any change
 * to a piece's spacing shows up here.
 */
#include "COMMON/FamilyProfiles.h"

#include <gtest/gtest.h>

#include <fstream>

#include "COMMON/TestFolder_test_support.h"
#include "model/BuildMakeJob.h"

namespace velora {
namespace {

// Bypasses the job building, so a case can set a variant and codec names the lists would never
// produce, such as empty codecs or a Flash variant 2; fields not set keep their MakeJob{} value.
MakeJob FamilyJob(int family, int variant, const char* videoCodec, const char* audioCodec) {
    MakeJob job{};
    job.formatFamily = family;
    job.variant = variant;
    CopyField(job.videoCodec, videoCodec);
    CopyField(job.audioCodec, audioCodec);
    return job;
}

// Starts from an empty string and expects a return of 1, so every case also asserts that its
// family is known; EXPECT rather than ASSERT lets the loop go on to the remaining cases.
std::string CodecArguments(const MakeJob& job) {
    std::string arguments;
    EXPECT_EQ(AppendFamilyCodecArguments(arguments, job), 1);
    return arguments;
}

// Each case fixes the whole appended text, so the padding of every piece is part of what is
// checked.
TEST(AppendFamilyCodecArguments, EveryFamilyWritesItsCodecsAndContainer) {
    struct Case {
        MakeJob job;
        const char* expected;
    };
    // Traced examples: family 1 variant 2 takes the msmpeg4 branch, which keeps the job's codec
    // and adds " -vtag MP43 ". Variant 3 has no row in the AVI table, so ByVariant falls back to
    // the job's own "mjpeg" and writes no tag. Family 3 with "mpeg2video" gets " -vcodec " instead
    // of " -target ". Family 6 variant 2 writes nothing but still returns 1, because the family
    // itself is known. Empty codec names still write both flags.
    const Case cases[] = {
        {FamilyJob(1, 0, "libxvid", "libmp3lame"), " -vcodec  libxvid -vtag xvid  -acodec libmp3lame"},
        {FamilyJob(1, 1, "divx", "libmp3lame"), " -vcodec  mpeg4 -vtag divx  -acodec libmp3lame"},
        {FamilyJob(1, 2, "msmpeg4", "mp2"), " -vcodec msmpeg4 -vtag MP43  -acodec mp2"},
        {FamilyJob(1, 3, "mjpeg", "pcm_s16be"), " -vcodec mjpeg -acodec pcm_s16be"},
        {FamilyJob(2, 0, "wmv2", "wmav2"), " -vcodec wmv2 -acodec wmav2"},
        {FamilyJob(3, 0, "ntsc-dvd", "ac3"), " -target ntsc-dvd -acodec ac3 -mbd 2 -qmin 2 "},
        {FamilyJob(3, 0, "pal-vcd", "mp2"), " -target pal-vcd -acodec mp2 -mbd 2 -qmin 2 "},
        {FamilyJob(3, 0, "mpeg2video", "mp2"), " -vcodec mpeg2video -acodec mp2 -mbd 2 -qmin 2 "},
        {FamilyJob(4, 7, "libx264", "libfaac"),
         " -vcodec libx264 -acodec libfaac -profile aac_low  -qmin 10 -qmax 51 -maxrate 768k -bufsize 10M "},
        {FamilyJob(5, 5, "mpeg4", "libmp3lame"), " -vcodec mpeg4 -acodec libmp3lame"},
        {FamilyJob(5, 5, "libx264", "libfaac"), " -vcodec libx264 -acodec libfaac -profile aac_low "},
        {FamilyJob(5, 3, "libxvid", "mp2"), " -vcodec libxvid -acodec mp2"},
        {FamilyJob(9, 0, "mpeg4", "libfaac"), " -vcodec mpeg4 -acodec libfaac -profile aac_low  -f 3gp "},
        {FamilyJob(9, 0, "h263", "libamr_nb"), " -vcodec h263 -acodec libamr_nb -f 3gp "},
        {FamilyJob(6, 0, "swf", "libmp3lame"), " -f swf -acodec libmp3lame"},
        {FamilyJob(6, 1, "flv", "libmp3lame"), " -vcodec flv -acodec libmp3lame"},
        {FamilyJob(6, 2, "flv", "libmp3lame"), ""},
        {FamilyJob(7, 0, "libxvid", "libfaac"), " -vcodec libxvid -acodec libfaac"},
        {FamilyJob(7, 1, "divx", "pcm_alaw"), " -vcodec  mpeg4  -acodec pcm_alaw"},
        {FamilyJob(7, 3, "h263p", "pcm_s16le"), " -vcodec h263p -acodec pcm_s16le"},
        {FamilyJob(8, 1, "libx264", "libfaac"),
         " -vcodec libx264 -acodec libfaac -profile aac_low  -f psp  -bufsize 10M  -maxrate 1500k -g 250 -coder 1 "},
        {FamilyJob(2, 0, "", ""), " -vcodec  -acodec "},
    };
    // The message names family and variant, because several cases share a family.
    for (const Case& c : cases)
        EXPECT_EQ(CodecArguments(c.job), c.expected) << "family " << c.job.formatFamily << " variant " << c.job.variant;
}

// Every pair of listed codecs, through the job building (codec names for the core, variant)
// to the codec arguments and the extension: what the window and the batch mode can ask for.
TEST(AppendFamilyCodecArguments, EveryListedCodecPairThroughTheJobBuilding) {
    // Codecs are given as the lists name them ("xvid", "mp3"). The expected arguments carry the
    // core names the job building turns them into, such as libxvid and libmp3lame.
    struct Case {
        int family;
        const char* videoCodec;
        const char* audioCodec;
        const char* arguments;
        const char* extension;
    };
    // The table must hold exactly one row per listed pair. A missing row fails the lookup
    // assertion below. An extra or duplicated row makes the final count differ from the table
    // size. Adding or removing a codec in a list therefore means changing rows here. Family 5's
    // extension follows the chosen video codec: xvid gives ".avi", while h264 and mpeg4 give
    // ".mp4". Family 2 gives ".wmv" only for wmv1 and wmv2.
    const Case cases[] = {
        {1, "xvid", "mp3", " -vcodec  libxvid -vtag xvid  -acodec libmp3lame", ".avi"},
        {1, "xvid", "mp2", " -vcodec  libxvid -vtag xvid  -acodec mp2", ".avi"},
        {1, "xvid", "pcm_s16le", " -vcodec  libxvid -vtag xvid  -acodec pcm_s16le", ".avi"},
        {1, "xvid", "pcm_s16be", " -vcodec  libxvid -vtag xvid  -acodec pcm_s16be", ".avi"},
        {1, "divx", "mp3", " -vcodec  mpeg4 -vtag divx  -acodec libmp3lame", ".avi"},
        {1, "divx", "mp2", " -vcodec  mpeg4 -vtag divx  -acodec mp2", ".avi"},
        {1, "divx", "pcm_s16le", " -vcodec  mpeg4 -vtag divx  -acodec pcm_s16le", ".avi"},
        {1, "divx", "pcm_s16be", " -vcodec  mpeg4 -vtag divx  -acodec pcm_s16be", ".avi"},
        {1, "msmpeg4", "mp3", " -vcodec msmpeg4 -vtag MP43  -acodec libmp3lame", ".avi"},
        {1, "msmpeg4", "mp2", " -vcodec msmpeg4 -vtag MP43  -acodec mp2", ".avi"},
        {1, "msmpeg4", "pcm_s16le", " -vcodec msmpeg4 -vtag MP43  -acodec pcm_s16le", ".avi"},
        {1, "msmpeg4", "pcm_s16be", " -vcodec msmpeg4 -vtag MP43  -acodec pcm_s16be", ".avi"},
        {1, "mjpeg", "mp3", " -vcodec mjpeg -acodec libmp3lame", ".avi"},
        {1, "mjpeg", "mp2", " -vcodec mjpeg -acodec mp2", ".avi"},
        {1, "mjpeg", "pcm_s16le", " -vcodec mjpeg -acodec pcm_s16le", ".avi"},
        {1, "mjpeg", "pcm_s16be", " -vcodec mjpeg -acodec pcm_s16be", ".avi"},
        {2, "wmv2", "wmav2", " -vcodec wmv2 -acodec wmav2", ".wmv"},
        {2, "wmv2", "wmav1", " -vcodec wmv2 -acodec wmav1", ".wmv"},
        {2, "wmv1", "wmav2", " -vcodec wmv1 -acodec wmav2", ".wmv"},
        {2, "wmv1", "wmav1", " -vcodec wmv1 -acodec wmav1", ".wmv"},
        {2, "msmpeg4", "wmav2", " -vcodec msmpeg4 -acodec wmav2", ".asf"},
        {2, "msmpeg4", "wmav1", " -vcodec msmpeg4 -acodec wmav1", ".asf"},
        {2, "msmpeg4v2", "wmav2", " -vcodec msmpeg4v2 -acodec wmav2", ".asf"},
        {2, "msmpeg4v2", "wmav1", " -vcodec msmpeg4v2 -acodec wmav1", ".asf"},
        {3, "pal-vcd", "ac3", " -target pal-vcd -acodec ac3 -mbd 2 -qmin 2 ", ".mpg"},
        {3, "pal-vcd", "mp2", " -target pal-vcd -acodec mp2 -mbd 2 -qmin 2 ", ".mpg"},
        {3, "ntsc-vcd", "ac3", " -target ntsc-vcd -acodec ac3 -mbd 2 -qmin 2 ", ".mpg"},
        {3, "ntsc-vcd", "mp2", " -target ntsc-vcd -acodec mp2 -mbd 2 -qmin 2 ", ".mpg"},
        {3, "pal-svcd", "ac3", " -target pal-svcd -acodec ac3 -mbd 2 -qmin 2 ", ".mpg"},
        {3, "pal-svcd", "mp2", " -target pal-svcd -acodec mp2 -mbd 2 -qmin 2 ", ".mpg"},
        {3, "ntsc-svcd", "ac3", " -target ntsc-svcd -acodec ac3 -mbd 2 -qmin 2 ", ".mpg"},
        {3, "ntsc-svcd", "mp2", " -target ntsc-svcd -acodec mp2 -mbd 2 -qmin 2 ", ".mpg"},
        {3, "pal-dvd", "ac3", " -target pal-dvd -acodec ac3 -mbd 2 -qmin 2 ", ".mpg"},
        {3, "pal-dvd", "mp2", " -target pal-dvd -acodec mp2 -mbd 2 -qmin 2 ", ".mpg"},
        {3, "ntsc-dvd", "ac3", " -target ntsc-dvd -acodec ac3 -mbd 2 -qmin 2 ", ".mpg"},
        {3, "ntsc-dvd", "mp2", " -target ntsc-dvd -acodec mp2 -mbd 2 -qmin 2 ", ".mpg"},
        {4, "h264", "aac", " -vcodec libx264 -acodec libfaac -profile aac_low  -qmin 10 -qmax 51 -maxrate 768k -bufsize 10M ", ".mp4"},
        {4, "mpeg4", "aac", " -vcodec mpeg4 -acodec libfaac -profile aac_low  -qmin 10 -qmax 51 -maxrate 768k -bufsize 10M ", ".mp4"},
        {5, "h264", "aac", " -vcodec libx264 -acodec libfaac -profile aac_low ", ".mp4"},
        {5, "h264", "mp3", " -vcodec libx264 -acodec libmp3lame", ".mp4"},
        {5, "h264", "mp2", " -vcodec libx264 -acodec mp2", ".mp4"},
        {5, "xvid", "aac", " -vcodec libxvid -acodec libfaac -profile aac_low ", ".avi"},
        {5, "xvid", "mp3", " -vcodec libxvid -acodec libmp3lame", ".avi"},
        {5, "xvid", "mp2", " -vcodec libxvid -acodec mp2", ".avi"},
        {5, "mpeg4", "aac", " -vcodec mpeg4 -acodec libfaac -profile aac_low ", ".mp4"},
        {5, "mpeg4", "mp3", " -vcodec mpeg4 -acodec libmp3lame", ".mp4"},
        {5, "mpeg4", "mp2", " -vcodec mpeg4 -acodec mp2", ".mp4"},
        {6, "swf", "mp3", " -f swf -acodec libmp3lame", ".swf"},
        {6, "flv", "mp3", " -vcodec flv -acodec libmp3lame", ".flv"},
        {7, "xvid", "aac", " -vcodec libxvid -acodec libfaac", ".mov"},
        {7, "xvid", "pcm_alaw", " -vcodec libxvid -acodec pcm_alaw", ".mov"},
        {7, "xvid", "pcm_s16le", " -vcodec libxvid -acodec pcm_s16le", ".mov"},
        {7, "xvid", "pcm_s16be", " -vcodec libxvid -acodec pcm_s16be", ".mov"},
        {7, "divx", "aac", " -vcodec  mpeg4  -acodec libfaac", ".mov"},
        {7, "divx", "pcm_alaw", " -vcodec  mpeg4  -acodec pcm_alaw", ".mov"},
        {7, "divx", "pcm_s16le", " -vcodec  mpeg4  -acodec pcm_s16le", ".mov"},
        {7, "divx", "pcm_s16be", " -vcodec  mpeg4  -acodec pcm_s16be", ".mov"},
        {7, "h264", "aac", " -vcodec libx264 -acodec libfaac", ".mov"},
        {7, "h264", "pcm_alaw", " -vcodec libx264 -acodec pcm_alaw", ".mov"},
        {7, "h264", "pcm_s16le", " -vcodec libx264 -acodec pcm_s16le", ".mov"},
        {7, "h264", "pcm_s16be", " -vcodec libx264 -acodec pcm_s16be", ".mov"},
        {7, "h263p", "aac", " -vcodec h263p -acodec libfaac", ".mov"},
        {7, "h263p", "pcm_alaw", " -vcodec h263p -acodec pcm_alaw", ".mov"},
        {7, "h263p", "pcm_s16le", " -vcodec h263p -acodec pcm_s16le", ".mov"},
        {7, "h263p", "pcm_s16be", " -vcodec h263p -acodec pcm_s16be", ".mov"},
        {8, "h264", "aac", " -vcodec libx264 -acodec libfaac -profile aac_low  -f psp  -bufsize 10M  -maxrate 1500k -g 250 -coder 1 ", ".mp4"},
        {8, "mpeg4", "aac", " -vcodec mpeg4 -acodec libfaac -profile aac_low  -f psp  -bufsize 10M  -maxrate 1500k -g 250 -coder 1 ", ".mp4"},
        {9, "mpeg4", "aac", " -vcodec mpeg4 -acodec libfaac -profile aac_low  -f 3gp ", ".3gp"},
        {9, "mpeg4", "amr_nb", " -vcodec mpeg4 -acodec libamr_nb -f 3gp ", ".3gp"},
        {9, "h263", "aac", " -vcodec h263 -acodec libfaac -profile aac_low  -f 3gp ", ".3gp"},
        {9, "h263", "amr_nb", " -vcodec h263 -acodec libamr_nb -f 3gp ", ".3gp"},
    };
    // Writes one slide file so BuildMakeJob is given an existing slide path; its contents are
    // plain text.
    const auto folder = testing::FreshTestFolder("common");
    std::ofstream(folder / "a.jpg") << "picture";
    size_t checked = 0;
    // Walks the family table itself rather than the case list, so the pairs tested are the ones
    // the lists offer.
    for (const FamilyRow& row : FamilyTable()) {
        for (size_t v = 0; v < row.videoCodecs.size(); ++v) {
            for (size_t a = 0; a < row.audioCodecs.size(); ++a) {
                const std::string& videoCodec = row.videoCodecs[v];
                const std::string& audioCodec = row.audioCodecs[a];
                // Names the row and both codecs in any failure inside this iteration.
                SCOPED_TRACE(row.name + (" " + videoCodec) + " " + audioCodec);
                const Case* expected = nullptr;
                // Linear search over all cases; with duplicate rows the last one would win, which
                // the count check below catches.
                for (const Case& c : cases)
                    if (c.family == NumberOf(row.family) && videoCodec == c.videoCodec && audioCodec == c.audioCodec)
                        expected = &c;
                // A listed pair with no case row stops the test here instead of comparing against
                // nothing.
                ASSERT_NE(expected, nullptr);
                MakeJobInputs in;
                in.slides = {{(folder / "a.jpg").string(), "5", "2", ""}};
                // Each codec is handed over as its list index and its name, the form in which the
                // lists give a choice.
                in.videoCodec = {static_cast<int>(v), videoCodec};
                in.audioCodec = {static_cast<int>(a), audioCodec};
                // Frame size and rate are fixed valid choices; neither reaches the codec arguments
                // or the extension.
                in.frameSize = {0, "352 X 240"};
                in.frameRate = {3, "23.97"};
                in.outputFolder = folder.string();
                in.formatFamily = NumberOf(row.family);
                MakeJob job{};
                // The job must build successfully before its arguments mean anything.
                ASSERT_EQ(BuildMakeJob(in, job).outcome, BuildOutcome::Built);
                EXPECT_EQ(CodecArguments(job), expected->arguments);
                // A null extension is turned into the text "(null)" so the comparison reports it
                // readably; no case here expects null.
                const char* extension = OutputExtension(job);
                EXPECT_STREQ(extension ? extension : "(null)", expected->extension);
                // Releases the slides held by the built job before the next pair is built.
                ReleaseSlides(job);
                ++checked;
            }
        }
    }
    // Ties the number of listed pairs to the number of case rows.
    EXPECT_EQ(checked, std::size(cases));
}

// 0, 10 and -1 lie outside the family table; the preset "x" shows that nothing is appended.
TEST(AppendFamilyCodecArguments, UnknownFamilyWritesNothing) {
    for (int family : {0, 10, -1}) {
        std::string arguments = "x";
        EXPECT_EQ(AppendFamilyCodecArguments(arguments, FamilyJob(family, 0, "V", "A")), 0);
        EXPECT_EQ(arguments, "x");
    }
}

TEST(OutputExtension, EveryFamilyAndVariant) {
    struct Case {
        int family;
        int variant;
        const char* videoCodec;
        const char* extension;  // null: the family cannot be made
    };
    // Family 5 variant 0 gives ".3gp", just as family 9 does, because both read the shared
    // container table. Variants 9 and -1 hit ByVariant's default fallback, an empty string rather
    // than null, while Flash passes nullptr as its fallback, so Flash variants 2 and -1 give null.
    // "WMV2" gives ".asf" because strcmp is case-sensitive.
    const Case cases[] = {
        {1, 0, "libxvid", ".avi"},   {1, 3, "mjpeg", ".avi"},      {2, 0, "wmv2", ".wmv"},
        {2, 0, "wmv1", ".wmv"},      {2, 0, "msmpeg4", ".asf"},    {2, 0, "msmpeg4v2", ".asf"},
        {2, 0, "WMV2", ".asf"},      {3, 0, "pal-dvd", ".mpg"},    {4, 7, "libx264", ".mp4"},
        {5, 0, "", ".3gp"},          {5, 3, "libxvid", ".avi"},    {5, 5, "mpeg4", ".mp4"},
        {5, 9, "", ""},              {5, -1, "", ""},
        {9, 0, "mpeg4", ".3gp"},     {9, 5, "", ".mp4"},           {6, 0, "swf", ".swf"},
        {6, 1, "flv", ".flv"},       {6, 2, "flv", nullptr},       {6, -1, "swf", nullptr},
        {7, 2, "libx264", ".mov"},   {8, 1, "libx264", ".mp4"},    {0, 0, "", nullptr},
        {10, 0, "", nullptr},
    };
    for (const Case& c : cases) {
        const char* extension = OutputExtension(FamilyJob(c.family, c.variant, c.videoCodec, ""));
        if (!c.extension) {
            EXPECT_EQ(extension, nullptr) << "family " << c.family << " variant " << c.variant;
        } else {
            // A null where text is expected ends the test here, naming the family and variant,
            // before the string comparison.
            ASSERT_NE(extension, nullptr) << "family " << c.family << " variant " << c.variant;
            EXPECT_STREQ(extension, c.extension) << "family " << c.family << " variant " << c.variant;
        }
    }
}

}  // namespace
}  // namespace velora
