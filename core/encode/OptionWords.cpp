/*
 * Reads the command-line words into one EncodeSettings: ParseOptionWords walks the arguments in
 * order, looks each dash word up in kOptionWords, takes the next argument as its value when the
 * row says it has one, and calls the row's handler to write the field. Handlers check their value
 * with parseNumber, parseCount or a libavutil parser and throw Error naming the word. Encoder
 * tuning words are only queued in order for later mapping. Each argument that does not start with
 * a dash is the output path.
 */
#include "core/encode/OptionWords.h"

#include "core/avs/Clip.h"
#include "core/encode/Targets.h"

extern "C" {
#include <libavutil/eval.h>
#include <libavutil/parseutils.h>
}

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace vcore {

namespace {

using Handler = void (*)(EncodeSettings&, const std::string& word, const std::string& value);

// A row with takesValue false has its handler called with an empty value.
struct OptionWord {
    const char* word;
    bool takesValue;
    Handler apply;
};

// strtod must consume the whole text. Empty text is rejected on its own, because strtod leaves end
// at the terminating '\0' and the end check alone would pass it. Infinities and NaN are refused.
double parseNumber(const std::string& word, const std::string& text) {
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(v)) throw Error(word + ": '" + text + "' is not a number");
    return v;
}

// The 0 to 1e9 range keeps the int conversion from overflowing, and the value is rounded to the
// nearest whole number, so "2.5" becomes 3.
int parseCount(const std::string& word, const std::string& text) {
    double v = parseNumber(word, text);
    if (v < 0 || v > 1e9) throw Error(word + ": '" + text + "' is out of range");
    return int(std::lround(v));
}

// The last argument 1 makes av_parse_time read a duration, so "14" means 14 seconds, giving
// 14000000 µs and then 14.0. Zero and negative lengths are refused.
void setDuration(EncodeSettings& s, const std::string& word, const std::string& v) {
    int64_t us = 0;
    if (av_parse_time(&us, v.c_str(), 1) < 0 || us <= 0) throw Error(word + ": '" + v + "' is not a duration");
    s.durationLimit = us / 1e6;
}

void setVideoBitrate(EncodeSettings& s, const std::string&, const std::string& v) { s.videoBitrate = ParseBitrate(v); }
void setAudioBitrate(EncodeSettings& s, const std::string&, const std::string& v) { s.audioBitrate = ParseBitrate(v); }
void setMaxRate(EncodeSettings& s, const std::string&, const std::string& v) { s.maxRate = ParseBitrate(v); }
void setMinRate(EncodeSettings& s, const std::string&, const std::string& v) { s.minRate = ParseBitrate(v); }
void setBufferSize(EncodeSettings& s, const std::string&, const std::string& v) { s.bufferSize = ParseBitrate(v); }

// Takes "176x144" and also the size names that av_parse_video_size knows.
void setSize(EncodeSettings& s, const std::string& word, const std::string& v) {
    int w = 0, h = 0;
    if (av_parse_video_size(&w, &h, v.c_str()) < 0) throw Error(word + ": '" + v + "' is not a frame size");
    s.width = w;
    s.height = h;
}

void setFrameRate(EncodeSettings& s, const std::string&, const std::string& v) { s.frameRate = ParseFrameRate(v); }

// "4:3" gives 4/3; a decimal ratio is approximated by a fraction whose terms are at most 255. Zero
// or negative terms are refused.
void setAspect(EncodeSettings& s, const std::string& word, const std::string& v) {
    AVRational q{0, 0};
    if (av_parse_ratio(&q, v.c_str(), 255, 0, nullptr) < 0 || q.num <= 0 || q.den <= 0)
        throw Error(word + ": '" + v + "' is not an aspect ratio");
    s.displayAspect = {q.num, q.den};
}

// The value is rounded first, so "1.4" counts as 1 channel before the 1 to 8 check.
void setChannels(EncodeSettings& s, const std::string& word, const std::string& v) {
    s.channels = parseCount(word, v);
    if (s.channels < 1 || s.channels > 8) throw Error(word + ": " + v + " channels are not supported");
}

// "8000.00" is rounded to 8000, which is then kept within 1000 to 192000 Hz.
void setSampleRate(EncodeSettings& s, const std::string& word, const std::string& v) {
    s.sampleRate = parseCount(word, v);
    if (s.sampleRate < 1000 || s.sampleRate > 192000) throw Error(word + ": " + v + " Hz is out of range");
}

void setVolume(EncodeSettings& s, const std::string& word, const std::string& v) { s.volume = parseCount(word, v); }
// Both fade words share this handler, and the word decides which field gets the seconds.
void setFadeSeconds(EncodeSettings& s, const std::string& word, const std::string& v) {
    double seconds = parseNumber(word, v);
    if (seconds < 0 || seconds > 3600) throw Error(word + ": '" + v + "' seconds are out of range");
    (word == "-afadein" ? s.fadeInSeconds : s.fadeOutSeconds) = seconds;
}

void setLoopSound(EncodeSettings& s, const std::string&, const std::string&) { s.loopSound = true; }
void setSoundEndsWithPicture(EncodeSettings& s, const std::string&, const std::string&) { s.soundEndsWithPicture = true; }
void setVideoCodec(EncodeSettings& s, const std::string&, const std::string& v) { s.videoCodec = v; }
void setAudioCodec(EncodeSettings& s, const std::string&, const std::string& v) { s.audioCodec = v; }
void setVideoTag(EncodeSettings& s, const std::string&, const std::string& v) { s.videoTag = v; }
void setFormat(EncodeSettings& s, const std::string&, const std::string& v) { s.format = v; }
void setPixelFormat(EncodeSettings& s, const std::string&, const std::string& v) { s.pixelFormat = v; }
void setGop(EncodeSettings& s, const std::string& word, const std::string& v) { s.gopSize = parseCount(word, v); }
void setPacketSize(EncodeSettings& s, const std::string& word, const std::string& v) { s.packetSize = parseCount(word, v); }
void setMuxRate(EncodeSettings& s, const std::string&, const std::string& v) { s.muxRate = ParseBitrate(v); }
void setMuxPreload(EncodeSettings& s, const std::string& word, const std::string& v) { s.muxPreload = parseNumber(word, v); }
void setTarget(EncodeSettings& s, const std::string&, const std::string& v) { ApplyTarget(s, v); }
void addInput(EncodeSettings& s, const std::string&, const std::string& v) { s.inputs.push_back(v); }
void setProgressTarget(EncodeSettings& s, const std::string&, const std::string& v) { s.progressTarget = v; }
void setOverwrite(EncodeSettings& s, const std::string&, const std::string&) { s.overwrite = true; }

// bitexact reaches both the muxer, through the settings flag, and the encoder, through a queued
// "+bitexact" flags word.
void setBitexact(EncodeSettings& s, const std::string&, const std::string&) {
    s.bitexact = true;
    s.videoTuning.push_back({"flags", "+bitexact"});
}

// -profile was one codec-context option for both streams; its AAC names can only mean the sound.
void setProfile(EncodeSettings& s, const std::string& word, const std::string& v) {
    // "aac_low" and other aac_ names set the sound's profile; any other profile, such as "main",
    // is queued as the tuning word "profile".
    if (v.rfind("aac_", 0) == 0)
        s.audioProfile = v;
    else
        s.videoTuning.push_back({word.substr(1), v});
}

// The leading dash is dropped. Words keep their command-line order, and a repeated word is queued
// again, not replaced.
void addTuning(EncodeSettings& s, const std::string& word, const std::string& v) {
    s.videoTuning.push_back({word.substr(1), v});
}

// Every other metadata word uses its own name without the dash as the key.
void setMetadataWord(EncodeSettings& s, const std::string& word, const std::string& v) {
    // The old -author filled the field that today's muxers know as "artist".
    std::string key = word == "-author" ? "artist" : word.substr(1);
    s.metadata.emplace_back(key, v);
}

// The split is at the first '=', so "title=a=b" gives key "title" and value "a=b". An empty key is
// refused, but an empty value is kept.
void setMetadataPair(EncodeSettings& s, const std::string& word, const std::string& v) {
    auto eq = v.find('=');
    if (eq == std::string::npos || eq == 0) throw Error(word + ": '" + v + "' is not key=value");
    s.metadata.emplace_back(v.substr(0, eq), v.substr(eq + 1));
}

// Several spellings map to one handler, such as -b, -b:v and -vb. The lookup is an exact,
// case-sensitive match that returns the first row found.
const OptionWord kOptionWords[] = {
    {"-i", true, addInput},
    {"-y", false, setOverwrite},
    {"-t", true, setDuration},
    {"-f", true, setFormat},
    {"-target", true, setTarget},
    {"-progress", true, setProgressTarget},
    // picture
    {"-b", true, setVideoBitrate},
    {"-b:v", true, setVideoBitrate},
    {"-vb", true, setVideoBitrate},
    {"-s", true, setSize},
    {"-r", true, setFrameRate},
    {"-aspect", true, setAspect},
    {"-vcodec", true, setVideoCodec},
    {"-c:v", true, setVideoCodec},
    {"-vtag", true, setVideoTag},
    {"-tag:v", true, setVideoTag},
    {"-pix_fmt", true, setPixelFormat},
    {"-g", true, setGop},
    {"-maxrate", true, setMaxRate},
    {"-minrate", true, setMinRate},
    {"-bufsize", true, setBufferSize},
    // sound
    {"-ab", true, setAudioBitrate},
    {"-b:a", true, setAudioBitrate},
    {"-ac", true, setChannels},
    {"-ar", true, setSampleRate},
    {"-vol", true, setVolume},
    {"-acodec", true, setAudioCodec},
    {"-c:a", true, setAudioCodec},
    {"-profile", true, setProfile},
    {"-afadein", true, setFadeSeconds},
    {"-afadeout", true, setFadeSeconds},
    {"-aloop", false, setLoopSound},
    {"-aend_with_video", false, setSoundEndsWithPicture},
    // container
    {"-packetsize", true, setPacketSize},
    {"-muxrate", true, setMuxRate},
    {"-muxpreload", true, setMuxPreload},
    {"-preload", true, setMuxPreload},
    {"-bitexact", false, setBitexact},
    {"-author", true, setMetadataWord},
    {"-title", true, setMetadataWord},
    {"-album", true, setMetadataWord},
    {"-copyright", true, setMetadataWord},
    {"-comment", true, setMetadataWord},
    {"-metadata", true, setMetadataPair},
    // encoder tuning, mapped to the chosen encoder's options by EncoderTuning
    {"-mbd", true, addTuning},
    {"-qmin", true, addTuning},
    {"-qmax", true, addTuning},
    {"-qscale", true, addTuning},
    {"-coder", true, addTuning},
    {"-vlevel", true, addTuning},
    {"-level", true, addTuning},
    {"-flags", true, addTuning},
    {"-flags2", true, addTuning},
    {"-cmp", true, addTuning},
    {"-subcmp", true, addTuning},
    {"-partitions", true, addTuning},
    {"-me", true, addTuning},
    {"-me_method", true, addTuning},
    {"-subq", true, addTuning},
    {"-trellis", true, addTuning},
    {"-refs", true, addTuning},
    {"-me_range", true, addTuning},
    {"-keyint_min", true, addTuning},
    {"-sc_threshold", true, addTuning},
    {"-i_qfactor", true, addTuning},
    {"-rc_eq", true, addTuning},
    {"-qcomp", true, addTuning},
    {"-qdiff", true, addTuning},
    {"-bidir_refine", true, addTuning},
    {"-bf", true, addTuning},
    {"-b_strategy", true, addTuning},
    {"-bt", true, addTuning},
    {"-scan_offset", true, addTuning},
};

// Returns a pointer into the static table, or null for an unknown word.
const OptionWord* findWord(const std::string& word) {
    for (const auto& row : kOptionWords)
        if (word == row.word) return &row;
    return nullptr;
}

}  // namespace

// av_strtod applies SI suffixes: "768k" gives 768000, "10M" gives 10000000 and "12.20k" gives
// 12200, which llround turns into a whole bit rate. Values above 1e10 are refused.
int64_t ParseBitrate(const std::string& text) {
    char* end = nullptr;
    double v = av_strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(v) || v < 0 || v > 1e10)
        throw Error("'" + text + "' is not a bit rate");
    return int64_t(std::llround(v));
}

// av_parse_video_rate accepts decimals, fractions such as "30000/1001", and rate names, and it
// rejects zero or negative terms.
Rational ParseFrameRate(const std::string& text) {
    AVRational q{0, 0};
    if (av_parse_video_rate(&q, text.c_str()) < 0 || q.num <= 0 || q.den <= 0)
        throw Error("'" + text + "' is not a frame rate");
    // "23.97" and "29.97" in the option lists stand for the NTSC film and video rates; the
    // exact 1001-based rate is what MPEG and H.263 streams can signal and players expect.
    double value = av_q2d(q);
    // The bases give 23.976, 29.97, 47.952 and 59.94. "23.97" is 0.006 from 24000/1001 and snaps
    // to it; "25.00" is near none of them and stays 25/1.
    for (int base : {24, 30, 48, 60}) {
        double ntsc = base * 1000.0 / 1001.0;
        if (std::fabs(value - ntsc) < 0.01) return {base * 1000, 1001};
    }
    return {q.num, q.den};
}

// Handlers run in word order, so a later word overrides an earlier one, and -target overwrites
// whatever its standard sets.
EncodeSettings ParseOptionWords(const std::vector<std::string>& args) {
    EncodeSettings settings;
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string& word = args[k];
        // A lone "-" is shorter than two characters and is therefore taken as the output path.
        if (word.size() < 2 || word[0] != '-') {
            if (!settings.output.empty()) throw Error("more than one output file: '" + settings.output + "' and '" + word + "'");
            settings.output = word;
            continue;
        }
        const OptionWord* row = findWord(word);
        if (!row) throw Error("unrecognised option '" + word + "'");
        std::string value;
        if (row->takesValue) {
            // The value is taken verbatim even when it starts with a dash, so "-t -5" hands "-5"
            // to setDuration, which refuses it.
            if (k + 1 >= args.size()) throw Error("option '" + word + "' needs a value");
            value = args[++k];
        }
        row->apply(settings, word, value);
    }
    // Missing inputs or output are checked only after every word has been read.
    if (settings.inputs.empty()) throw Error("no input file (-i) given");
    if (settings.output.empty()) throw Error("no output file given");
    return settings;
}

}  // namespace vcore
