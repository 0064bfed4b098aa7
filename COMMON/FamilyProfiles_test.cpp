#include "COMMON/FamilyProfiles.h"

#include <gtest/gtest.h>

namespace velora {
namespace {

MakeJob FamilyJob(int family, int variant, const char* videoCodec, const char* audioCodec) {
    MakeJob job{};
    job.formatFamily = family;
    job.variant = variant;
    CopyField(job.videoCodec, videoCodec);
    CopyField(job.audioCodec, audioCodec);
    return job;
}

std::string CodecArguments(const MakeJob& job) {
    std::string arguments;
    EXPECT_EQ(AppendFamilyCodecArguments(arguments, job), 1);
    return arguments;
}

TEST(AppendFamilyCodecArguments, EveryFamilyWritesItsCodecsAndContainer) {
    struct Case {
        MakeJob job;
        const char* expected;
    };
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
        {FamilyJob(9, 1, "h263", "libamr_nb"), " -vcodec h263 -acodec libamr_nb -f 3g2 "},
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
    for (const Case& c : cases)
        EXPECT_EQ(CodecArguments(c.job), c.expected) << "family " << c.job.formatFamily << " variant " << c.job.variant;
}

const char* const kPieceA =
    " -flags +loop -cmp +chroma -partitions +parti4x4+partp4x4+partp8x8+partb8x8 -me umh -subq 7 -trellis 2 "
    "-refs 1 -g 300 -coder 0 -me_range 16  -keyint_min 25 -sc_threshold 40 -i_qfactor 0.71 -maxrate 10M "
    "-bufsize 10M -rc_eq \"blurCplx^(1-qComp)\" -qcomp 0.6 -qmin 10 -qmax 51 -qdiff 4 -level 30 ";
const char* const kPieceB =
    " -flags +loop -cmp +chroma -partitions +parti4x4+partp8x8+partb8x8 -flags2 +mixed_refs+brdo -me umh "
    "-subq 7 -trellis 2 -bidir_refine 1 -refs 2 -bf 1 -b_strategy 1 -g 300 -coder 1 -me_range 16  -keyint_min 25 "
    "-sc_threshold 40 -i_qfactor 0.71 -bt 48k -maxrate 768k -bufsize 10M -rc_eq \"blurCplx^(1-qComp)\" "
    "-qcomp 0.6 -qmin 10 -qmax 51 -qdiff 4 -level 21 ";

TEST(AppendFamilyCodecArguments, MovieFamilyRateControlByVariant) {
    const std::string low = " -qmin 10 -qmax 31 -maxrate 768k -bufsize 10M ";
    const std::string fine = " -qmin 2 -qmax 31 -maxrate 768k -bufsize 10M ";
    const std::string wide = " -qmin 10 -qmax 51 -maxrate 768k -bufsize 10M ";
    const std::pair<int, std::string> cases[] = {
        {0, low},   {1, low},   {12, low},  {2, fine},  {3, fine},  {4, wide},    {5, wide}, {6, wide},
        {7, wide},  {9, wide},  {8, " -g 250 -coder 0  -vlevel 13 -qmin 10 -qmax 51 -maxrate 768k -bufsize 10M "},
        {10, kPieceA}, {11, " -flags +aic+mv4+trell -mbd 2 -cmp 2 -subcmp 2 -g 250 -qmin 10 -qmax 51"},
        {13, ""},   {-1, ""},
    };
    for (const auto& [variant, piece] : cases)
        EXPECT_EQ(CodecArguments(FamilyJob(4, variant, "V", "A")), " -vcodec V -acodec A -profile aac_low " + piece)
            << "variant " << variant;
}

TEST(AppendFamilyCodecArguments, PspTuningByVariant) {
    const std::pair<int, std::string> cases[] = {
        {1, " -maxrate 1500k -g 250 -coder 1 "},
        {2, kPieceB},
        {4, " -qscale 4 -bitexact "},
        {5, " -qscale 7 -bitexact "},
        {6, " -qscale 10 -bitexact "},
        {7, " -maxrate 1500k -coder 1 -g 250  -coder 1 -qscale 25 -bitexact "},
        {0, ""},
        {3, ""},
        {8, ""},
    };
    for (const auto& [variant, piece] : cases)
        EXPECT_EQ(CodecArguments(FamilyJob(8, variant, "V", "A")),
                  " -vcodec V -acodec A -profile aac_low  -f psp  -bufsize 10M " + piece)
            << "variant " << variant;
}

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
    const Case cases[] = {
        {1, 0, "libxvid", ".avi"},   {1, 3, "mjpeg", ".avi"},      {2, 0, "wmv2", ".wmv"},
        {2, 0, "wmv1", ".wmv"},      {2, 0, "msmpeg4", ".asf"},    {2, 0, "msmpeg4v2", ".asf"},
        {2, 0, "WMV2", ".asf"},      {3, 0, "pal-dvd", ".mpg"},    {4, 7, "libx264", ".mp4"},
        {4, 12, "libx264", ".mov"},  {5, 0, "", ".3gp"},           {5, 1, "", ".3g2"},
        {5, 2, "", ".avi"},          {5, 3, "libxvid", ".avi"},    {5, 4, "", ".wmv"},
        {5, 5, "mpeg4", ".mp4"},     {5, 6, "", ".mp4"},           {5, 7, "", ".mpg"},
        {5, 8, "", ".mov"},          {5, 9, "", ""},               {5, -1, "", ""},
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
            ASSERT_NE(extension, nullptr) << "family " << c.family << " variant " << c.variant;
            EXPECT_STREQ(extension, c.extension) << "family " << c.family << " variant " << c.variant;
        }
    }
}

}  // namespace
}  // namespace velora
