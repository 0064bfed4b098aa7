#include "COMMON/FamilyProfiles.h"

#include <cstring>
#include <span>

namespace velora {

namespace {

// H.264 tuning for the high-quality iPod-class variant.
constexpr const char* kHighQualityH264 =
    " -flags +loop -cmp +chroma -partitions +parti4x4+partp4x4+partp8x8+partb8x8 -me umh -subq 7 -trellis 2"
    " -refs 1 -g 300 -coder 0 -me_range 16  -keyint_min 25 -sc_threshold 40 -i_qfactor 0.71 -maxrate 10M"
    " -bufsize 10M -rc_eq \"blurCplx^(1-qComp)\" -qcomp 0.6 -qmin 10 -qmax 51 -qdiff 4 -level 30 ";

// H.264 tuning for the PSP's baseline-level decoder.
constexpr const char* kPspH264 =
    " -flags +loop -cmp +chroma -partitions +parti4x4+partp8x8+partb8x8 -flags2 +mixed_refs+brdo -me umh"
    " -subq 7 -trellis 2 -bidir_refine 1 -refs 2 -bf 1 -b_strategy 1 -g 300 -coder 1 -me_range 16  -keyint_min 25"
    " -sc_threshold 40 -i_qfactor 0.71 -bt 48k -maxrate 768k -bufsize 10M -rc_eq \"blurCplx^(1-qComp)\""
    " -qcomp 0.6 -qmin 10 -qmax 51 -qdiff 4 -level 21 ";

struct VariantText {
    int variant;
    const char* text;
};

constexpr const char* kMovieLowQuantizer = " -qmin 10 -qmax 31 -maxrate 768k -bufsize 10M ";
constexpr const char* kMovieFineQuantizer = " -qmin 2 -qmax 31 -maxrate 768k -bufsize 10M ";
constexpr const char* kMovieWideQuantizer = " -qmin 10 -qmax 51 -maxrate 768k -bufsize 10M ";

constexpr VariantText kMovieRateControl[] = {
    {0, kMovieLowQuantizer},
    {1, kMovieLowQuantizer},
    {12, kMovieLowQuantizer},
    {2, kMovieFineQuantizer},
    {3, kMovieFineQuantizer},
    {4, kMovieWideQuantizer},
    {5, kMovieWideQuantizer},
    {6, kMovieWideQuantizer},
    {7, kMovieWideQuantizer},
    {9, kMovieWideQuantizer},
    {8, " -g 250 -coder 0  -vlevel 13 -qmin 10 -qmax 51 -maxrate 768k -bufsize 10M "},
    {10, kHighQualityH264},
    {11, " -flags +aic+mv4+trell -mbd 2 -cmp 2 -subcmp 2 -g 250 -qmin 10 -qmax 51"},
};

constexpr VariantText kPspTuning[] = {
    {1, " -maxrate 1500k -g 250 -coder 1 "},
    {2, kPspH264},
    {4, " -qscale 4 -bitexact "},
    {5, " -qscale 7 -bitexact "},
    {6, " -qscale 10 -bitexact "},
    {7, " -maxrate 1500k -coder 1 -g 250  -coder 1 -qscale 25 -bitexact "},
};

// The MP4 player and the phone share one set of containers, picked by the variant.
constexpr VariantText kHandheldExtensions[] = {
    {0, ".3gp"}, {1, ".3g2"}, {2, ".avi"}, {3, ".avi"}, {4, ".wmv"},
    {5, ".mp4"}, {6, ".mp4"}, {7, ".mpg"}, {8, ".mov"},
};

constexpr VariantText kHandheldContainers[] = {
    {0, " -f 3gp "},
    {1, " -f 3g2 "},
};

constexpr VariantText kAviVideoCodecs[] = {
    {0, " libxvid -vtag xvid "},
    {1, " mpeg4 -vtag divx "},
};

constexpr VariantText kFlashExtensions[] = {
    {0, ".swf"},
    {1, ".flv"},
};

// A text by variant, or fallback when the table has no row for it.
const char* ByVariant(std::span<const VariantText> table, int variant, const char* fallback = "") {
    for (const VariantText& row : table)
        if (row.variant == variant) return row.text;
    return fallback;
}

bool Is(const char* codec, const char* name) { return std::strcmp(codec, name) == 0; }

void AppendCodecPair(std::string& arguments, const MakeJob& job) {
    arguments += " -vcodec ";
    arguments += job.videoCodec;
    arguments += " -acodec ";
    arguments += job.audioCodec;
}

void AppendAvi(std::string& arguments, const MakeJob& job) {
    arguments += " -vcodec ";
    if (job.variant == 2) {
        arguments += job.videoCodec;
        arguments += " -vtag MP43 ";
    } else {
        arguments += ByVariant(kAviVideoCodecs, job.variant, job.videoCodec);
    }
    arguments += " -acodec ";
    arguments += job.audioCodec;
}

void AppendWindowsMedia(std::string& arguments, const MakeJob& job) { AppendCodecPair(arguments, job); }

void AppendDisc(std::string& arguments, const MakeJob& job) {
    // The lists name disc standards, which set every parameter of their kind; a plain MPEG
    // codec name would be a codec instead.
    const bool plainCodec = Is(job.videoCodec, "mpeg1video") || Is(job.videoCodec, "mpeg2video");
    arguments += plainCodec ? " -vcodec " : " -target ";
    arguments += job.videoCodec;
    arguments += " -acodec ";
    arguments += job.audioCodec;
    arguments += " -mbd 2 -qmin 2 ";
}

void AppendMovie(std::string& arguments, const MakeJob& job) {
    AppendCodecPair(arguments, job);
    arguments += " -profile aac_low ";
    arguments += ByVariant(kMovieRateControl, job.variant);
}

void AppendHandheld(std::string& arguments, const MakeJob& job) {
    AppendCodecPair(arguments, job);
    if (Is(job.audioCodec, "libfaac")) arguments += " -profile aac_low ";
    arguments += ByVariant(kHandheldContainers, job.variant);
}

void AppendFlash(std::string& arguments, const MakeJob& job) {
    if (job.variant != 0 && job.variant != 1) return;
    arguments += job.variant == 0 ? " -f " : " -vcodec ";
    arguments += job.videoCodec;
    arguments += " -acodec ";
    arguments += job.audioCodec;
}

void AppendQuickTime(std::string& arguments, const MakeJob& job) {
    arguments += " -vcodec ";
    // The divx entry is an MPEG-4 part 2 stream; QuickTime knows it only by that name.
    arguments += job.variant == 1 ? " mpeg4 " : job.videoCodec;
    arguments += " -acodec ";
    arguments += job.audioCodec;
}

void AppendPsp(std::string& arguments, const MakeJob& job) {
    AppendCodecPair(arguments, job);
    arguments += " -profile aac_low ";
    arguments += " -f psp ";
    arguments += " -bufsize 10M ";
    arguments += ByVariant(kPspTuning, job.variant);
}

const char* AviExtension(const MakeJob&) { return ".avi"; }
const char* WindowsMediaExtension(const MakeJob& job) {
    return Is(job.videoCodec, "wmv2") || Is(job.videoCodec, "wmv1") ? ".wmv" : ".asf";
}
const char* DiscExtension(const MakeJob&) { return ".mpg"; }
const char* MovieExtension(const MakeJob& job) { return job.variant == 12 ? ".mov" : ".mp4"; }
const char* HandheldExtension(const MakeJob& job) { return ByVariant(kHandheldExtensions, job.variant); }
const char* FlashExtension(const MakeJob& job) { return ByVariant(kFlashExtensions, job.variant, nullptr); }
const char* QuickTimeExtension(const MakeJob&) { return ".mov"; }
const char* PspExtension(const MakeJob&) { return ".mp4"; }

struct FamilyProfile {
    int family;
    void (*appendCodecArguments)(std::string&, const MakeJob&);
    const char* (*extension)(const MakeJob&);
};

constexpr FamilyProfile kFamilies[] = {
    {1, AppendAvi, AviExtension},
    {2, AppendWindowsMedia, WindowsMediaExtension},
    {3, AppendDisc, DiscExtension},
    {4, AppendMovie, MovieExtension},
    {5, AppendHandheld, HandheldExtension},
    {6, AppendFlash, FlashExtension},
    {7, AppendQuickTime, QuickTimeExtension},
    {8, AppendPsp, PspExtension},
    {9, AppendHandheld, HandheldExtension},
};

const FamilyProfile* ProfileOf(int family) {
    for (const FamilyProfile& profile : kFamilies)
        if (profile.family == family) return &profile;
    return nullptr;
}

}  // namespace

int AppendFamilyCodecArguments(std::string& arguments, const MakeJob& job) {
    const FamilyProfile* profile = ProfileOf(job.formatFamily);
    if (!profile) return 0;
    profile->appendCodecArguments(arguments, job);
    return 1;
}

const char* OutputExtension(const MakeJob& job) {
    const FamilyProfile* profile = ProfileOf(job.formatFamily);
    return profile ? profile->extension(job) : nullptr;
}

}  // namespace velora
