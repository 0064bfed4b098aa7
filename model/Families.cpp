/*
 * Holds the nine output families as rows in family-list order, each with its codec lists, the
 * selections a family change makes, its codec-pick rules, the encoder names that replace listed
 * entries, and a function that chooses the job's variant. Families are numbered from 1, while list
 * positions count from 0. The lookups convert between the two, and the row of a family is found by
 * its list index, so the rows must stay in the enum's order. The common defaults are kept apart so
 * that every family change can apply them before the family's own.
 */
#include "model/Families.h"

namespace velora {

namespace {

// Short local names for the option lists, used throughout the rows below.
constexpr OptionList kVideoCodec = OptionList::VideoCodec;
constexpr OptionList kAudioCodec = OptionList::AudioCodec;
constexpr OptionList kFrameRate = OptionList::FrameRate;
constexpr OptionList kFrameSize = OptionList::FrameSize;
constexpr OptionList kVideoBitrate = OptionList::VideoBitrate;
constexpr OptionList kAudioBitrate = OptionList::AudioBitrate;
constexpr OptionList kSampleRate = OptionList::SampleRate;
constexpr OptionList kChannels = OptionList::Channels;

// Used by Windows Media and Disc. It returns the job's current variant, which is 0 after the build
// zeroes the job.
int32_t KeepVariant(int, int32_t current) { return current; }
// Used by AVI, Flash and QuickTime. Their variant enums number the flavours in the same order as
// the video lists, for example AVI's xvid, divx, msmpeg4 and mjpeg are 0 to 3.
int32_t VariantIsVideoEntry(int videoEntry, int32_t) { return videoEntry; }
// iPod, PSP and phone ignore the entry: their variant is always 7, 1 and 0 respectively.
int32_t IPodVariantOf(int, int32_t) { return VariantNumber(IPodVariant::Standard); }
int32_t PspVariantOf(int, int32_t) { return VariantNumber(PspVariant::Standard); }
int32_t PhoneVariantOf(int, int32_t) { return VariantNumber(HandheldVariant::ThreeGp); }
int32_t Mp4PlayerVariantOf(int videoEntry, int32_t current) {
    // h264 and mpeg4 go into an MP4 container, xvid into AVI.
    switch (videoEntry) {
        case 0:
        case 2: return VariantNumber(HandheldVariant::Mp4);
        case 1: return VariantNumber(HandheldVariant::Avi);
        // Any other entry, such as -1 when nothing is selected, leaves the job's variant as it
        // was.
        default: return current;
    }
}

// A disc standard's -target comes after the stream arguments on the command line and sets
// every one of them again, so the lists show what it writes and cannot be changed: its size,
// its video bitrate, 25 frames a second for PAL and 29.97 for NTSC, and its sound (MPEG audio
// at 224 kbit/s and 44100 Hz for VCD and SVCD, AC-3 at 448 kbit/s and 48000 Hz for DVD), in
// stereo. The audio codec stays a rule of its own: -acodec follows -target and would win.
CodecRule DiscRule(const char* codec, const char* size, const char* videoBitrate, const char* frameRate,
                   const char* audioCodec, const char* audioBitrate, const char* sampleRate) {
    // Only the audio codec goes into the rule's plain settings, so it is selected without greying
    // its list. The six values after it are exactly the lists in kFixableLists, and those are
    // selected and greyed.
    return {codec,
            {{kAudioCodec, audioCodec}},
            {{kVideoBitrate, videoBitrate},
             {kFrameSize, size},
             {kFrameRate, frameRate},
             {kAudioBitrate, audioBitrate},
             {kSampleRate, sampleRate},
             {kChannels, "Stereo"}}};
}

// These are applied on every family change before the family's own defaults, which override them.
// For example, Disc replaces 352 X 240 and 1150 with 720 X 576 and 6000.
const ListSettings kCommonDefaults{
    {OptionList::Aspect, "4:3"},  {kFrameRate, "23.97"},   {kChannels, "Stereo"},
    {kFrameSize, "352 X 240"},    {kVideoBitrate, "1150"}, {kAudioBitrate, "112"},
    {kSampleRate, "44100"}};

// Rows in family-list order; the option texts are the program's vocabulary: the make job
// carries them to the converter as they stand, so the spellings are fixed.
const std::vector<FamilyRow> kFamilyRows{
    {Family::Avi,
     "Windows Movie (AVI/DivX/Xvid)",
     {"xvid", "divx", "msmpeg4", "mjpeg"},
     {"mp3", "mp2", "pcm_s16le", "pcm_s16be"},
     {{kFrameSize, "352 X 240"}, {kVideoCodec, "divx"}},
     {{"divx", {{kFrameSize, "480 X 480"}}}, {nullptr, {{kFrameSize, "352 X 240"}}}},
     {},
     {{0, "libxvid"}},
     {{0, "libmp3lame"}},
     VariantIsVideoEntry,
     ArgumentStyle::Avi},
    {Family::WindowsMedia,
     "Window Media Player(WMV/ASF/ZUNE)",
     {"wmv2", "wmv1", "msmpeg4", "msmpeg4v2"},
     {"wmav2", "wmav1"},
     {},
     {},
     {},
     {},
     {},
     KeepVariant,
     ArgumentStyle::WindowsMedia},
    {Family::Disc,
     "DVD/VCD/SVCD",
     {"pal-vcd", "ntsc-vcd", "pal-svcd", "ntsc-svcd", "pal-dvd", "ntsc-dvd"},
     {"ac3", "mp2"},
     {{kVideoCodec, "pal-dvd"}, {kVideoBitrate, "6000"}, {kFrameSize, "720 X 576"}, {kAudioCodec, "ac3"}},
     {DiscRule("pal-vcd", "352 X 288", "1150", "25.00", "mp2", "224", "44100"),
      DiscRule("ntsc-vcd", "352 X 240", "1150", "29.97", "mp2", "224", "44100"),
      DiscRule("pal-svcd", "480 X 576", "2040", "25.00", "mp2", "224", "44100"),
      DiscRule("ntsc-svcd", "480 X 480", "2040", "29.97", "mp2", "224", "44100"),
      DiscRule("pal-dvd", "720 X 576", "6000", "25.00", "ac3", "448", "48000"),
      DiscRule("ntsc-dvd", "720 X 480", "6000", "29.97", "ac3", "448", "48000")},
     {},
     {},
     {},
     KeepVariant,
     ArgumentStyle::DiscTarget},
    {Family::IPod,
     "iPod/iPhone/AppleTV/iPad",
     {"h264", "mpeg4"},
     {"aac"},
     {{kVideoCodec, "mpeg4"}, {kAudioCodec, "aac"}, {kVideoBitrate, "384"}, {kAudioBitrate, "56"}},
     {{"h264", {{kVideoBitrate, "192"}, {kAudioBitrate, "64"}}},
      {"mpeg4", {{kVideoBitrate, "384"}, {kAudioBitrate, "56"}}}},
     {},
     {{0, "libx264"}},
     {{0, "libfaac"}},
     IPodVariantOf,
     ArgumentStyle::IPod},
    {Family::Mp4Player,
     "MP4 Player",
     {"h264", "xvid", "mpeg4"},
     {"aac", "mp3", "mp2"},
     {{kVideoCodec, "mpeg4"}, {kFrameRate, "29.97"}, {kAudioBitrate, "112"}, {kSampleRate, "44100"},
      {kVideoBitrate, "256"}, {kFrameSize, "192 X 144"}},
     {{"h264", {{kFrameRate, "29.97"}, {kAudioBitrate, "56"}, {kSampleRate, "44100"}, {kVideoBitrate, "256"},
                {kFrameSize, "192 X 144"}}},
      {"xvid", {{kFrameRate, "29.97"}, {kAudioBitrate, "112"}, {kSampleRate, "24000"}, {kVideoBitrate, "900"},
                {kFrameSize, "352 X 240"}}},
      {"mpeg4", {{kFrameRate, "29.97"}, {kAudioBitrate, "112"}, {kSampleRate, "44100"}, {kVideoBitrate, "256"},
                 {kFrameSize, "192 X 144"}}}},
     {},
     {{0, "libx264"}, {1, "libxvid"}},
     {{0, "libfaac"}, {1, "libmp3lame"}},
     Mp4PlayerVariantOf,
     ArgumentStyle::Handheld},
    {Family::Flash,
     "Flash Player",
     {"swf", "flv"},
     {"mp3"},
     {{kSampleRate, "44100"}, {kFrameSize, "480 X 480"}},
     {{nullptr, {{kSampleRate, "44100"}}}},
     {},
     {},
     // Flash takes only MP3 sound, whatever the list shows.
     {{kEveryEntry, "libmp3lame"}},
     VariantIsVideoEntry,
     ArgumentStyle::Flash},
    {Family::QuickTime,
     "QuickTime Player",
     {"xvid", "divx", "h264", "h263p"},
     {"aac", "pcm_alaw", "pcm_s16le", "pcm_s16be"},
     {},
     {{"h264", {{kFrameSize, "480 X 480"}}}, {nullptr, {{kFrameSize, "352 X 240"}}}},
     {},
     {{0, "libxvid"}, {2, "libx264"}},
     {{0, "libfaac"}},
     VariantIsVideoEntry,
     ArgumentStyle::QuickTime},
    {Family::Psp,
     "PSP",
     {"h264", "mpeg4"},
     {"aac"},
     {{kVideoCodec, "mpeg4"}, {kVideoBitrate, "384"}, {kFrameRate, "29.97"}, {kAudioBitrate, "56"},
      {kSampleRate, "44100"}},
     {{"h264", {{kVideoBitrate, "384"}, {kFrameRate, "29.97"}, {kAudioBitrate, "56"}, {kSampleRate, "44100"}}},
      {"mpeg4", {{kVideoBitrate, "512"}, {kFrameRate, "29.97"}, {kAudioBitrate, "56"}, {kSampleRate, "22050"}}}},
     {},
     {{0, "libx264"}},
     {{0, "libfaac"}},
     PspVariantOf,
     ArgumentStyle::Psp},
    {Family::CellPhone,
     "Cell Phone(BlackBerry/Gphone/Palm)",
     {"mpeg4", "h263"},
     {"aac", "amr_nb"},
     {{kFrameSize, "192 X 144"}, {kVideoBitrate, "512"}, {kFrameRate, "15.00"}, {kAudioBitrate, "56"},
      {kSampleRate, "11025"}},
     {{"mpeg4", {{kFrameSize, "192 X 144"}, {kVideoBitrate, "512"}, {kFrameRate, "15.00"}, {kAudioBitrate, "56"},
                 {kSampleRate, "11025"}}},
      {"h263", {{kFrameSize, "176 X 144"}, {kVideoBitrate, "512"}, {kFrameRate, "15.00"}, {kAudioBitrate, "80"},
                {kSampleRate, "44100"}}}},
     // AMR-NB is narrow-band speech: one channel at 8000 Hz and 12.2 kbit/s, nothing else.
     {{"amr_nb", {}, {{kChannels, "Mono"}, {kSampleRate, "8000"}, {kAudioBitrate, "12.2"}}}},
     {},
     {{0, "libfaac"}, {1, "libamr_nb"}},
     PhoneVariantOf,
     ArgumentStyle::Handheld},
};

}  // namespace

// List entries 0 to 8 map to families 1 to 9. A negative index, or one of 9 or more, gives none.
std::optional<Family> FamilyAtListIndex(int index) {
    if (index < 0 || index >= kFamilyCount) return std::nullopt;
    return static_cast<Family>(index + 1);
}

// The family number minus one, for example the MP4 player, number 5, sits at entry 4.
int ListIndexOf(Family family) { return NumberOf(family) - 1; }

// This goes through the list index, so a number of 0 or of 10 and above gives none.
std::optional<Family> FamilyFromNumber(int number) { return FamilyAtListIndex(number - 1); }

// The span views the static row vector, so it stays valid for the whole program.
std::span<const FamilyRow> FamilyTable() { return kFamilyRows; }

// This indexes the rows by list position without a check. It expects one of the nine families and
// relies on the rows being listed in enum order.
const FamilyRow& RowOf(Family family) { return kFamilyRows[static_cast<size_t>(ListIndexOf(family))]; }

const FamilyRow* FindFamily(int number) {
    const std::optional<Family> family = FamilyFromNumber(number);
    // This is the checked path for a number a job carries. A null result makes the build skip the
    // codec substitution.
    return family ? &RowOf(*family) : nullptr;
}

// This returns the one static settings table and does not make a copy.
const ListSettings& CommonFamilyDefaults() { return kCommonDefaults; }

}  // namespace velora
