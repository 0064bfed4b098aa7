/*
 * Turns EncodeSettings and the source's shape into an OutputPlan, one stream at a time. PlanOutput
 * picks the container. planVideo and planAudio then resolve the asked codec name through the
 * classic-name tables and move it to a codec the container takes. They fit size, frame rate, pixel
 * format, sample rate, channels and bit rate to what the encoder and container accept. Each
 * fitting step compares its result with what was asked and reports any change through the
 * NoteSink. Error is thrown where no encoder or container can be found.
 */
#include "core/encode/OutputPlan.h"

#include "core/avs/Clip.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vcore {

namespace {

// Library names of older FFmpeg builds and the option-list texts, mapped to today's encoders.
// fallbackEncoder/fallbackTag stand in when the first choice is not built into the libraries.
struct ClassicName {
    // Compared by exact string equality with the name given on the command line.
    const char* asked;
    const char* encoder;
    const char* tag;
    const char* fallbackEncoder;
    const char* fallbackTag;
};

// Rows are searched in order. A row whose encoder is missing and which has no fallback leaves the
// name to the ordinary lookup in findEncoder.
const ClassicName kVideoNames[] = {
    {"libxvid", "libxvid", nullptr, "mpeg4", "XVID"},
    {"xvid", "libxvid", nullptr, "mpeg4", "XVID"},
    {"divx", "mpeg4", "DIVX", nullptr, nullptr},
    {"h264", "libx264", nullptr, nullptr, nullptr},
    {"x264", "libx264", nullptr, nullptr, nullptr},
    {"flv1", "flv", nullptr, nullptr, nullptr},
    {"msmpeg4v3", "msmpeg4", nullptr, nullptr, nullptr},
};

const ClassicName kAudioNames[] = {
    {"libfaac", "aac", nullptr, nullptr, nullptr},
    {"mp3", "libmp3lame", nullptr, nullptr, nullptr},
};

// AMR-NB is not in Debian's libavcodec; opencore-amrnb encodes it.
const char* const kAmrNbNames[] = {"libamr_nb", "amr_nb", "libopencore_amrnb", "amrnb"};

// When a container cannot hold a codec, the nearest codec it can hold before its own default.
const std::pair<AVCodecID, AVCodecID> kContainerSubstitutes[] = {
    {AV_CODEC_ID_PCM_S16BE, AV_CODEC_ID_PCM_S16LE},
    {AV_CODEC_ID_PCM_S16LE, AV_CODEC_ID_PCM_S16BE},
    {AV_CODEC_ID_MP2, AV_CODEC_ID_MP3},
    {AV_CODEC_ID_MP3, AV_CODEC_ID_MP2},
};

// Streams a container has no entry for but holds under the name of the codec they extend:
// H.263+ pictures are H.263 to every H.263 decoder, and keep their custom size that way.
const std::pair<AVCodecID, AVCodecID> kContainerRelabels[] = {
    {AV_CODEC_ID_H263P, AV_CODEC_ID_H263},
};

struct Size {
    int width, height;
};

// H.263 baseline has five picture formats only (sub-QCIF to 16CIF).
const Size kH263Sizes[] = {{128, 96}, {176, 144}, {352, 288}, {704, 576}, {1408, 1152}};

struct SampleRateRule {
    const char* format;  // null: any container
    AVCodecID codec;     // AV_CODEC_ID_NONE: any codec
    std::vector<int> rates;
};

// Flash containers signal only these rates; AMR-NB is 8 kHz narrow band.
const SampleRateRule kSampleRateRules[] = {
    {"flv", AV_CODEC_ID_NONE, {44100, 22050, 11025}},
    {"swf", AV_CODEC_ID_NONE, {44100, 22050, 11025}},
    {nullptr, AV_CODEC_ID_AMR_NB, {8000}},
};

struct BitrateTable {
    AVCodecID codec;
    int maxLowRate;  // the table applies to sample rates up to this value
    std::vector<int> kbps;
};

// Rates a constant-bitrate frame header can carry; the MPEG-2 half rates have their own table.
const BitrateTable kBitrateTables[] = {
    {AV_CODEC_ID_MP2, 24000, {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
    {AV_CODEC_ID_MP2, INT_MAX, {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384}},
    {AV_CODEC_ID_AC3, INT_MAX, {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640}},
};

// Packs up to four characters into a container tag, padding short text with spaces and ignoring
// characters past the fourth: "DX" becomes 'D','X',' ',' '.
uint32_t fourCC(const std::string& text) {
    char c[4] = {' ', ' ', ' ', ' '};
    for (size_t k = 0; k < 4 && k < text.size(); ++k) c[k] = text[k];
    return MKTAG(c[0], c[1], c[2], c[3]);
}

std::string describe(AVRational q) { return std::to_string(q.num) + "/" + std::to_string(q.den); }

// Tries the text as an encoder name first, then as a codec name. A codec name with no encoder of
// the same name yields whichever encoder libavcodec registers for that codec.
const AVCodec* findEncoder(const std::string& name) {
    if (const AVCodec* c = avcodec_find_encoder_by_name(name.c_str())) return c;
    if (const AVCodecDescriptor* d = avcodec_descriptor_get_by_name(name.c_str())) return avcodec_find_encoder(d->id);
    return nullptr;
}

// The first row matching the asked name decides: its encoder if built, else its fallback with a
// note. A row's tag is applied only when no tag was given, so an explicit -vtag is kept. Example:
// "xvid" without libxvid gives mpeg4 tagged XVID. Names absent from the table, and rows without a
// fallback whose encoder is missing, go to findEncoder(asked).
const AVCodec* resolveEncoder(const std::string& asked, const ClassicName* table, size_t rows, std::string& tag,
                              const NoteSink& note) {
    for (size_t k = 0; k < rows; ++k) {
        if (asked != table[k].asked) continue;
        if (const AVCodec* c = avcodec_find_encoder_by_name(table[k].encoder)) {
            if (table[k].tag && tag.empty()) tag = table[k].tag;
            return c;
        }
        if (table[k].fallbackEncoder) {
            note("encoder " + std::string(table[k].encoder) + " is not available; using " + table[k].fallbackEncoder);
            if (table[k].fallbackTag && tag.empty()) tag = table[k].fallbackTag;
            return findEncoder(table[k].fallbackEncoder);
        }
    }
    return findEncoder(asked);
}

bool containerTakes(const AVOutputFormat* format, AVCodecID id) {
    // avformat_query_codec returns 1 for yes, 0 for no and a negative value when the muxer cannot
    // tell. Only a definite 0 counts as refusal, so unknown answers let the codec through.
    return avformat_query_codec(format, id, FF_COMPLIANCE_NORMAL) != 0;  // < 0: the muxer does not say
}

// Tries, in order, the encoder itself, then a built substitute from kContainerSubstitutes that the
// container takes, then the container's default codec. The default is not checked with
// containerTakes. Error is thrown only when there is no default or no encoder for it. Example:
// pcm_s16be in AVI becomes pcm_s16le.
const AVCodec* fitContainer(const AVOutputFormat* format, const AVCodec* encoder, AVCodecID defaultId,
                            const NoteSink& note) {
    if (containerTakes(format, encoder->id)) return encoder;
    for (const auto& [from, to] : kContainerSubstitutes)
        if (from == encoder->id && containerTakes(format, to))
            if (const AVCodec* c = avcodec_find_encoder(to)) {
                note(std::string(format->name) + " cannot hold " + encoder->name + "; using " + c->name);
                return c;
            }
    const AVCodec* c = defaultId != AV_CODEC_ID_NONE ? avcodec_find_encoder(defaultId) : nullptr;
    if (!c) throw Error(std::string("the ") + format->name + " container cannot hold " + encoder->name);
    note(std::string(format->name) + " cannot hold " + encoder->name + "; using " + c->name);
    return c;
}

// Compares whole comma-separated pieces, so "mp4" matches "mov,mp4,m4a" but "mp" does not. On the
// last piece find returns npos and substr reads to the end of the string.
bool sameName(const char* a, const char* list) {
    // AVOutputFormat names may be lists ("mov,mp4,m4a,3gp,3g2,mj2").
    std::string names = list;
    size_t start = 0;
    while (start <= names.size()) {
        size_t end = names.find(',', start);
        if (names.substr(start, end - start) == a) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

// Precondition: choices is not empty. Ties keep the earlier entry, since only a strictly smaller
// distance replaces best; for 33 among {32, 34} the result is 32.
int nearestOf(int value, const std::vector<int>& choices) {
    int best = choices.front();
    for (int c : choices)
        if (std::abs(c - value) < std::abs(best - value)) best = c;
    return best;
}

Size fitSize(const AVCodec* encoder, Size asked, const NoteSink& note) {
    Size size = asked;
    // Picks the baseline size with the smallest sum of width and height differences, earlier sizes
    // winning ties. 192x144 is 16 from 176x144, so it becomes QCIF. 320x240 is 80 from 352x288 but
    // 240 from 176x144, so it becomes CIF.
    if (encoder->id == AV_CODEC_ID_H263) {
        Size best = kH263Sizes[0];
        for (const auto& s : kH263Sizes)
            if (std::abs(s.width - asked.width) + std::abs(s.height - asked.height) <
                std::abs(best.width - asked.width) + std::abs(best.height - asked.height))
                best = s;
        size = best;
    } else if (encoder->id == AV_CODEC_ID_H263P) {
        // Custom picture formats are coded in units of four pixels.
        size = {std::max(4, (asked.width + 2) / 4 * 4), std::max(4, (asked.height + 2) / 4 * 4)};
    } else {
        // Every encoder here stores 4:2:0 or 4:2:2 pictures, whose chroma needs even sizes.
        size = {std::max(2, asked.width & ~1), std::max(2, asked.height & ~1)};
    }
    if (size.width != asked.width || size.height != asked.height)
        note(std::string(encoder->name) + " cannot code " + std::to_string(asked.width) + "x" +
             std::to_string(asked.height) + "; using " + std::to_string(size.width) + "x" + std::to_string(size.height));
    return size;
}

// MPEG-1/2 headers code these eight rates; the encoder's wider list holds rates it refuses
// unless told to write unofficial streams.
const AVRational kMpegFrameRates[] = {{24000, 1001}, {24, 1}, {25, 1}, {30000, 1001}, {30, 1}, {50, 1}, {60000, 1001}, {60, 1}, {0, 0}};

// av_find_nearest_q_idx picks from a list ending in {0, 0}, and encoders with no list keep the
// asked rate. Example: 15 fps for mpeg1video becomes 24000/1001. av_reduce then approximates the
// rate with numerator and denominator no larger than 65535.
AVRational fitFrameRate(const AVCodec* encoder, AVRational asked, const NoteSink& note) {
    AVRational rate = asked;
    bool mpeg12 = encoder->id == AV_CODEC_ID_MPEG1VIDEO || encoder->id == AV_CODEC_ID_MPEG2VIDEO;
    const AVRational* allowed = mpeg12 ? kMpegFrameRates : encoder->supported_framerates;
    if (allowed) rate = allowed[av_find_nearest_q_idx(asked, allowed)];
    // MPEG-4 part 2 and H.263 headers hold the time base in 16 bits.
    int num = 0, den = 0;
    av_reduce(&num, &den, rate.num, rate.den, 65535);
    rate = {num, den};
    // av_cmp_q compares values, so an asked 50/2 and a produced 25/1 count as equal and give no
    // note.
    if (av_cmp_q(rate, asked) != 0) note(std::string(encoder->name) + " cannot code " + describe(asked) + " frames per second; using " + describe(rate));
    return rate;
}

// Unknown names give AV_PIX_FMT_NONE, which never matches the encoder's list, so they fall back to
// the first format with a note. An encoder with no list accepts any known name and falls back to
// yuv420p only for unknown ones.
AVPixelFormat choosePixelFormat(const AVCodec* encoder, const std::string& asked, const NoteSink& note) {
    // Unasked, the encoder's first format is its own choice (full-range yuvj for Motion JPEG).
    AVPixelFormat first = encoder->pix_fmts ? encoder->pix_fmts[0] : AV_PIX_FMT_YUV420P;
    if (asked.empty()) return first;
    AVPixelFormat wanted = av_get_pix_fmt(asked.c_str());
    if (encoder->pix_fmts)
        for (const AVPixelFormat* p = encoder->pix_fmts; *p != AV_PIX_FMT_NONE; ++p)
            if (*p == wanted) return wanted;
    if (!encoder->pix_fmts && wanted != AV_PIX_FMT_NONE) return wanted;
    note(std::string(encoder->name) + " cannot take pixel format " + asked + "; using " + av_get_pix_fmt_name(first));
    return first;
}

VideoPlan planVideo(const EncodeSettings& s, const SourceShape& source, const AVOutputFormat* format,
                    const NoteSink& note) {
    VideoPlan plan;
    std::string tag = s.videoTag;
    const AVCodec* encoder = nullptr;
    // With no codec named, the container's default video codec is taken. An explicit name is
    // resolved and must turn out to be a video encoder.
    if (s.videoCodec.empty()) {
        encoder = avcodec_find_encoder(format->video_codec);
        if (!encoder) throw Error(std::string("no video encoder for the ") + format->name + " container");
    } else {
        encoder = resolveEncoder(s.videoCodec, kVideoNames, std::size(kVideoNames), tag, note);
        if (!encoder || encoder->type != AVMEDIA_TYPE_VIDEO) throw Error("unknown video codec '" + s.videoCodec + "'");
    }
    plan.streamCodecId = encoder->id;
    // A relabel applies only when the container refuses the encoder's own id but takes the older
    // one. fitContainer is then skipped, since it would replace the encoder itself. For example,
    // H.263+ in a container that only takes H.263 keeps the h263p encoder and its custom sizes,
    // while the stream is declared H.263.
    for (const auto& [from, to] : kContainerRelabels)
        if (encoder->id == from && !containerTakes(format, from) && containerTakes(format, to)) plan.streamCodecId = to;
    if (plan.streamCodecId == encoder->id) {
        encoder = fitContainer(format, encoder, format->video_codec, note);
        plan.streamCodecId = encoder->id;
    }
    plan.encoder = encoder;

    // A zero width or height in the settings means the source's value. Size is fitted after the
    // final encoder is known, so its rules are the ones applied.
    Size size = fitSize(encoder, {s.width ? s.width : source.width, s.height ? s.height : source.height}, note);
    plan.width = size.width;
    plan.height = size.height;
    plan.frameRate = fitFrameRate(encoder, s.frameRate.isSet() ? AVRational{s.frameRate.num, s.frameRate.den} : source.frameRate, note);
    plan.pixelFormat = choosePixelFormat(encoder, s.pixelFormat, note);
    // Example: 4:3 at 352x288 gives (4*288)/(3*352) = 1152/1056, reduced to 12/11. 16:9 at 720x576
    // gives 9216/6480 = 64/45. Without -aspect the plan keeps 1/1.
    if (s.displayAspect.isSet()) {
        // Pixel aspect = display aspect / picture aspect; the H.263 family signals it in 8 bits.
        av_reduce(&plan.sampleAspect.num, &plan.sampleAspect.den, int64_t(s.displayAspect.num) * plan.height,
                  int64_t(s.displayAspect.den) * plan.width, 255);
    }
    // 200000 bits per second when no positive video bit rate was given.
    plan.bitrate = s.videoBitrate > 0 ? s.videoBitrate : 200000;

    if (!tag.empty()) {
        uint32_t code = fourCC(tag);
        // The tag is checked against the container's tag tables. If it maps to another codec or to
        // none, it is dropped and the container picks its own; containers without tag tables keep
        // any tag. Example: WXYZ for mpeg4 in AVI is dropped.
        if (format->codec_tag && av_codec_get_id(format->codec_tag, code) != plan.streamCodecId)
            note("the " + std::string(format->name) + " container has no tag '" + tag + "' for " + encoder->name + "; its own tag is used");
        else
            plan.codecTag = code;
    }
    return plan;
}

// Only the first table matching the codec with maxLowRate at or above the sample rate applies, so
// MP2 at 24000 Hz or less uses the half-rate table. The asked rate is truncated to whole kbit/s
// before the nearest entry is chosen. MP2 at 44100 Hz with 12200 asked gives 12, then 32000. AC-3
// with 100000 asked gives 96000, because 96 is 4 away and 112 is 12.
int64_t fitAudioBitrate(AVCodecID codec, int sampleRate, int channels, int64_t asked, const NoteSink& note) {
    int64_t rate = asked;
    for (const auto& table : kBitrateTables) {
        if (table.codec != codec || sampleRate > table.maxLowRate) continue;
        if (!table.kbps.empty()) rate = int64_t(nearestOf(int(asked / 1000), table.kbps)) * 1000;
        break;
    }
    if (codec == AV_CODEC_ID_AAC) {
        // One AAC frame of 1024 samples holds at most 6144 bits per channel.
        int64_t most = int64_t(6144) * sampleRate / 1024 * channels;
        rate = std::min(rate, most);
    }
    if (rate != asked) note("audio bit rate " + std::to_string(asked) + " is not possible here; using " + std::to_string(rate));
    return rate;
}

// The encoder's zero-terminated rate list is applied first. Then every matching rule in
// kSampleRateRules is applied in order, each moving the rate to its nearest entry. Example:
// libmp3lame into FLV at 48000 Hz ends at 44100. AMR-NB, with no encoder here, meets only the 8000
// Hz rule.
int fitSampleRate(const AVOutputFormat* format, const AVCodec* encoder, AVCodecID id, int asked, const NoteSink& note) {
    int rate = asked;
    if (encoder && encoder->supported_samplerates) {
        std::vector<int> rates;
        for (const int* r = encoder->supported_samplerates; *r; ++r) rates.push_back(*r);
        rate = nearestOf(rate, rates);
    }
    for (const auto& rule : kSampleRateRules)
        if ((!rule.format || sameName(rule.format, format->name)) && (rule.codec == AV_CODEC_ID_NONE || rule.codec == id))
            rate = nearestOf(rate, rule.rates);
    if (rate != asked) note(std::to_string(asked) + " Hz is not possible here; using " + std::to_string(rate) + " Hz");
    return rate;
}

// The encoder's layout list ends at an entry with zero channels. The nearest count wins, earlier
// entries winning ties. The clamp keeps every plan mono or stereo, so 6 asked becomes 2 even when
// the encoder offers 6.
int fitChannels(const AVCodec* encoder, int asked, const NoteSink& note) {
    int channels = asked;
    if (encoder && encoder->ch_layouts) {
        int best = 0;
        for (const AVChannelLayout* l = encoder->ch_layouts; l->nb_channels; ++l)
            if (!best || std::abs(l->nb_channels - asked) < std::abs(best - asked)) best = l->nb_channels;
        if (best) channels = best;
    }
    if (!encoder) channels = 1;  // AMR-NB is mono
    channels = std::clamp(channels, 1, 2);
    if (channels != asked) note(std::to_string(asked) + " audio channels are not possible here; using " + std::to_string(channels));
    return channels;
}

AudioPlan planAudio(const EncodeSettings& s, const SourceShape& source, const AVOutputFormat* format,
                    const NoteSink& note) {
    AudioPlan plan;
    const std::string& asked = s.audioCodec;
    // AMR-NB names are caught before any libavcodec lookup, so plan.encoder stays null and only
    // the container's consent is checked.
    bool amr = std::any_of(std::begin(kAmrNbNames), std::end(kAmrNbNames), [&](const char* n) { return asked == n; });
    if (amr) {
        if (!containerTakes(format, AV_CODEC_ID_AMR_NB)) throw Error(std::string("the ") + format->name + " container cannot hold AMR-NB sound");
        plan.amrNb = true;
        plan.codecId = AV_CODEC_ID_AMR_NB;
        plan.sampleFormat = AV_SAMPLE_FMT_S16;
    } else {
        // Tags from the audio table are not used; resolveEncoder only needs a string to write to.
        std::string unusedTag;
        const AVCodec* encoder = asked.empty() ? avcodec_find_encoder(format->audio_codec)
                                               : resolveEncoder(asked, kAudioNames, std::size(kAudioNames), unusedTag, note);
        if (!encoder || encoder->type != AVMEDIA_TYPE_AUDIO) throw Error("unknown audio codec '" + asked + "'");
        encoder = fitContainer(format, encoder, format->audio_codec, note);
        plan.encoder = encoder;
        plan.codecId = encoder->id;
        // The encoder's first sample format is taken as its own choice; S16 is used when it lists
        // none.
        plan.sampleFormat = encoder->sample_fmts ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    }
    plan.sampleRate = fitSampleRate(format, plan.encoder, plan.codecId, s.sampleRate ? s.sampleRate : source.sampleRate, note);
    plan.channels = fitChannels(plan.encoder, s.channels ? s.channels : source.channels, note);
    // The defaults are 12200 bit/s for AMR-NB and 128000 otherwise. Bit rate is fitted after
    // sample rate and channels because the AAC cap depends on both.
    plan.bitrate = fitAudioBitrate(plan.codecId, plan.sampleRate, plan.channels, s.audioBitrate > 0 ? s.audioBitrate : (plan.amrNb ? 12200 : 128000), note);
    // AAC is always planned as low complexity. Any other -profile value is reported and not used,
    // and a -profile for sound that is not AAC is reported as ignored.
    if (plan.codecId == AV_CODEC_ID_AAC) {
        plan.lowComplexityAac = true;
        if (!s.audioProfile.empty() && s.audioProfile != "aac_low")
            note("AAC profile " + s.audioProfile + " is not available; using aac_low");
    } else if (!s.audioProfile.empty()) {
        note("-profile " + s.audioProfile + " ignored: the sound is not AAC");
    }
    return plan;
}

}  // namespace

OutputPlan PlanOutput(const EncodeSettings& s, const SourceShape& source, const NoteSink& note) {
    OutputPlan plan;
    // An explicit -f wins; otherwise av_guess_format works from the output file name.
    plan.format = s.format.empty() ? av_guess_format(nullptr, s.output.c_str(), nullptr) : av_guess_format(s.format.c_str(), nullptr, nullptr);
    if (!plan.format) throw Error(s.format.empty() ? "cannot tell the container from the name '" + s.output + "'" : "unknown container format '" + s.format + "'");
    // A stream is planned only when the source has it and the container has a default codec for it
    // or a codec was named. A source without sound yields a video-only plan.
    if (source.width > 0 && source.height > 0 && (plan.format->video_codec != AV_CODEC_ID_NONE || !s.videoCodec.empty())) {
        plan.video = planVideo(s, source, plan.format, note);
        plan.hasVideo = true;
    }
    if (source.sampleRate > 0 && source.channels > 0 && (plan.format->audio_codec != AV_CODEC_ID_NONE || !s.audioCodec.empty())) {
        plan.audio = planAudio(s, source, plan.format, note);
        plan.hasAudio = true;
    }
    // Also reached when the container has neither default codec and none was named.
    if (!plan.hasVideo && !plan.hasAudio) throw Error("nothing to write: the inputs have neither picture nor sound");
    return plan;
}

}  // namespace vcore
