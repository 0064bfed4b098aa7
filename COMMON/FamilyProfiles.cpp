#include "COMMON/FamilyProfiles.h"

#include <cstring>
#include <span>

namespace velora {

namespace {

struct VariantText {
    int32_t variant;
    const char* text;
};

// The iPod family's one rate control.
constexpr const char* kIPodRateControl = " -qmin 10 -qmax 51 -maxrate 768k -bufsize 10M ";

// The PSP family's one tuning.
constexpr const char* kPspTuning = " -maxrate 1500k -g 250 -coder 1 ";

// The MP4 player and the phone share one set of containers, picked by the variant.
constexpr VariantText kHandheldExtensions[] = {
    {VariantNumber(HandheldVariant::ThreeGp), ".3gp"},
    {VariantNumber(HandheldVariant::Avi), ".avi"},
    {VariantNumber(HandheldVariant::Mp4), ".mp4"},
};

constexpr VariantText kAviVideoCodecs[] = {
    {VariantNumber(AviVariant::Xvid), " libxvid -vtag xvid "},
    {VariantNumber(AviVariant::Divx), " mpeg4 -vtag divx "},
};

constexpr VariantText kFlashExtensions[] = {
    {VariantNumber(FlashVariant::Swf), ".swf"},
    {VariantNumber(FlashVariant::Flv), ".flv"},
};

// A text by variant, or fallback when the table has no row for it.
const char* ByVariant(std::span<const VariantText> table, int32_t variant, const char* fallback = "") {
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
    if (job.variant == VariantNumber(AviVariant::MsMpeg4)) {
        arguments += job.videoCodec;
        arguments += " -vtag MP43 ";
    } else {
        arguments += ByVariant(kAviVideoCodecs, job.variant, job.videoCodec);
    }
    arguments += " -acodec ";
    arguments += job.audioCodec;
}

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

void AppendIPod(std::string& arguments, const MakeJob& job) {
    AppendCodecPair(arguments, job);
    arguments += " -profile aac_low ";
    arguments += kIPodRateControl;
}

void AppendHandheld(std::string& arguments, const MakeJob& job) {
    AppendCodecPair(arguments, job);
    if (Is(job.audioCodec, "libfaac")) arguments += " -profile aac_low ";
    // MP4 and AVI are known by the file's extension; 3GP has to be asked for.
    if (job.variant == VariantNumber(HandheldVariant::ThreeGp)) arguments += " -f 3gp ";
}

void AppendFlash(std::string& arguments, const MakeJob& job) {
    const bool swf = job.variant == VariantNumber(FlashVariant::Swf);
    if (!swf && job.variant != VariantNumber(FlashVariant::Flv)) return;
    arguments += swf ? " -f " : " -vcodec ";
    arguments += job.videoCodec;
    arguments += " -acodec ";
    arguments += job.audioCodec;
}

void AppendQuickTime(std::string& arguments, const MakeJob& job) {
    arguments += " -vcodec ";
    // The divx entry is an MPEG-4 part 2 stream; QuickTime knows it only by that name.
    arguments += job.variant == VariantNumber(QuickTimeVariant::Divx) ? " mpeg4 " : job.videoCodec;
    arguments += " -acodec ";
    arguments += job.audioCodec;
}

void AppendPsp(std::string& arguments, const MakeJob& job) {
    AppendCodecPair(arguments, job);
    arguments += " -profile aac_low ";
    arguments += " -f psp ";
    arguments += " -bufsize 10M ";
    arguments += kPspTuning;
}

const char* AviExtension(const MakeJob&) { return ".avi"; }
const char* WindowsMediaExtension(const MakeJob& job) {
    return Is(job.videoCodec, "wmv2") || Is(job.videoCodec, "wmv1") ? ".wmv" : ".asf";
}
const char* DiscExtension(const MakeJob&) { return ".mpg"; }
const char* IPodExtension(const MakeJob&) { return ".mp4"; }
const char* HandheldExtension(const MakeJob& job) { return ByVariant(kHandheldExtensions, job.variant); }
const char* FlashExtension(const MakeJob& job) { return ByVariant(kFlashExtensions, job.variant, nullptr); }
const char* QuickTimeExtension(const MakeJob&) { return ".mov"; }
const char* PspExtension(const MakeJob&) { return ".mp4"; }

struct ArgumentBuilder {
    ArgumentStyle style;
    void (*appendCodecArguments)(std::string&, const MakeJob&);
    const char* (*extension)(const MakeJob&);
};

// One row per argument style; the family table says which style each family writes.
constexpr ArgumentBuilder kBuilders[] = {
    {ArgumentStyle::Avi, AppendAvi, AviExtension},
    {ArgumentStyle::WindowsMedia, AppendCodecPair, WindowsMediaExtension},
    {ArgumentStyle::DiscTarget, AppendDisc, DiscExtension},
    {ArgumentStyle::IPod, AppendIPod, IPodExtension},
    {ArgumentStyle::Handheld, AppendHandheld, HandheldExtension},
    {ArgumentStyle::Flash, AppendFlash, FlashExtension},
    {ArgumentStyle::QuickTime, AppendQuickTime, QuickTimeExtension},
    {ArgumentStyle::Psp, AppendPsp, PspExtension},
};

const ArgumentBuilder* BuilderOf(int family) {
    const FamilyRow* row = FindFamily(family);
    if (!row) return nullptr;
    for (const ArgumentBuilder& builder : kBuilders)
        if (builder.style == row->arguments) return &builder;
    return nullptr;
}

}  // namespace

int AppendFamilyCodecArguments(std::string& arguments, const MakeJob& job) {
    const ArgumentBuilder* builder = BuilderOf(job.formatFamily);
    if (!builder) return 0;
    builder->appendCodecArguments(arguments, job);
    return 1;
}

const char* OutputExtension(const MakeJob& job) {
    const ArgumentBuilder* builder = BuilderOf(job.formatFamily);
    return builder ? builder->extension(job) : nullptr;
}

}  // namespace velora
