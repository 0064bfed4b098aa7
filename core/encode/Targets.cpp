/*
 * Maps a -target name such as "pal-dvd" onto the encode settings. An optional "pal-", "ntsc-" or
 * "film-" prefix picks the norm, which sets the frame rate, the GOP size and which of two heights
 * applies. The rest of the name must match one disc standard, whose fixed codecs, container, size,
 * bitrates, buffer, packet and mux values overwrite the settings. Without a prefix, the norm is
 * read from the frame rate already in the settings, so only the rate asked before the call counts.
 */
#include "core/encode/Targets.h"

#include "core/avs/Clip.h"

#include <cmath>

namespace vcore {

namespace {

// Only Pal picks a standard's palHeight; Ntsc and Film both take ntscHeight.
enum class Norm { Pal, Ntsc, Film };

struct NormValues {
    Norm norm;
    const char* prefix;
    Rational rate;
    int gopSize;
};

// normFromRate returns these by index, so the order must stay PAL, NTSC, film.
const NormValues kNorms[] = {
    {Norm::Pal, "pal-", {25, 1}, 15},
    {Norm::Ntsc, "ntsc-", {30000, 1001}, 18},
    {Norm::Film, "film-", {24000, 1001}, 18},
};

// What a disc standard fixes; the size has a PAL and an NTSC/film variant.
struct DiscStandard {
    const char* name;
    const char* videoCodec;
    const char* audioCodec;
    const char* format;
    int width, palHeight, ntscHeight;
    int64_t videoBitrate, maxRate, minRate, bufferSize;
    int64_t audioBitrate;
    int sampleRate;
    int packetSize;
    int64_t muxRate;    // 0: the muxer computes it
    double muxPreload;  // < 0: the muxer's default
    bool scanOffset;
};

const DiscStandard kDiscStandards[] = {
    {"vcd", "mpeg1video", "mp2", "vcd", 352, 288, 240, 1150000, 1150000, 1150000, 327680, 224000, 44100, 2324, 1411200,
     0.44, false},
    {"svcd", "mpeg2video", "mp2", "svcd", 480, 576, 480, 2040000, 2516000, 0, 1835008, 224000, 44100, 2324, 0, -1, true},
    {"dvd", "mpeg2video", "ac3", "dvd", 720, 576, 480, 6000000, 9000000, 0, 1835008, 448000, 48000, 2048, 10080000, -1,
     false},
};

// Rates within 0.01 are matched: unset or 25 gives PAL, 23.976 gives film, 29.97 or 30 gives NTSC,
// and any other rate (50, for example) falls back to PAL.
const NormValues& normFromRate(const Rational& rate) {
    if (!rate.isSet() || std::fabs(rate.value() - 25.0) < 0.01) return kNorms[0];
    if (std::fabs(rate.value() - 24000.0 / 1001) < 0.01) return kNorms[2];
    return std::fabs(rate.value() - 30000.0 / 1001) < 0.01 || std::fabs(rate.value() - 30.0) < 0.01 ? kNorms[1]
                                                                                                    : kNorms[0];
}

}  // namespace

void ApplyTarget(EncodeSettings& s, const std::string& name) {
    const NormValues* norm = nullptr;
    std::string standardName = name;
    // rfind at position 0 is a starts-with test, and no prefix starts another, so at most one norm
    // matches.
    for (const auto& n : kNorms)
        if (name.rfind(n.prefix, 0) == 0) {
            norm = &n;
            standardName = name.substr(std::string(n.prefix).size());
        }
    // With no prefix, "dvd" under a frame rate of 24000/1001 takes the film norm: 720x480, GOP 18.
    if (!norm) norm = &normFromRate(s.frameRate);

    const DiscStandard* standard = nullptr;
    for (const auto& d : kDiscStandards)
        if (standardName == d.name) standard = &d;
    // The message quotes the full name, prefix included.
    if (!standard) throw Error("-target: unknown standard '" + name + "'");

    s.videoCodec = standard->videoCodec;
    s.audioCodec = standard->audioCodec;
    s.format = standard->format;
    s.width = standard->width;
    s.height = norm->norm == Norm::Pal ? standard->palHeight : standard->ntscHeight;
    s.frameRate = norm->rate;
    s.gopSize = norm->gopSize;
    s.pixelFormat = "yuv420p";
    s.videoBitrate = standard->videoBitrate;
    s.maxRate = standard->maxRate;
    s.minRate = standard->minRate;
    s.bufferSize = standard->bufferSize;
    s.audioBitrate = standard->audioBitrate;
    s.sampleRate = standard->sampleRate;
    s.channels = 2;
    s.packetSize = standard->packetSize;
    s.muxRate = standard->muxRate;
    s.muxPreload = standard->muxPreload;
    // This appends, so applying an SVCD target twice leaves two scan_offset entries.
    if (standard->scanOffset) s.videoTuning.push_back({"scan_offset", "1"});
}

}  // namespace vcore
