/*
 * Maps the command line's tuning words onto an encoder context's options, choosing option names by
 * the encoder family: the mpegvideo codecs, libx264, libxvid or any other. ApplyTuningWords makes
 * one Tuner for the context and passes it each word in turn. The Tuner finds the word's row in
 * kTuningRules and takes that family's column. It then sets the option through av_opt_set, or
 * first rewrites the value for flag strings, partition lists, qscale and quantisers. A word that
 * cannot be applied is only reported through the NoteSink, so later words still go through.
 */
#include "core/encode/EncoderTuning.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vcore {

namespace {

// Chosen once per context by familyOf; it selects which column of the rule tables is read.
enum class EncoderFamily { MpegVideo, X264, Xvid, Other };

// How a word's value is turned into options; most words are one option taking the value as is.
enum class ValueKind { Plain, Flags, Partitions, Qscale, Quantiser };

// Option names per encoder family; nullptr: that encoder has no equivalent.
struct TuningRule {
    // The word as typed, without its leading dash; messages put the dash back.
    const char* word;
    // Selects the branch of Tuner::apply, and so how the value is rewritten before it is set.
    ValueKind kind;
    const char* mpegVideo;
    const char* x264;
    const char* xvid;
};

// Looked up linearly, and the last matching row wins. Since every column of "rc_eq" is null, that
// word is always ignored with a note.
const TuningRule kTuningRules[] = {
    {"mbd", ValueKind::Plain, "mbd", nullptr, "mbd"},
    {"qmin", ValueKind::Quantiser, "qmin", "qmin", "qmin"},
    {"qmax", ValueKind::Quantiser, "qmax", "qmax", "qmax"},
    {"qscale", ValueKind::Qscale, "qscale", nullptr, "qscale"},
    {"coder", ValueKind::Plain, nullptr, "coder", nullptr},
    {"vlevel", ValueKind::Plain, nullptr, "level", nullptr},
    {"level", ValueKind::Plain, nullptr, "level", nullptr},
    {"profile", ValueKind::Plain, nullptr, "profile", nullptr},
    {"flags", ValueKind::Flags, "flags", "flags", "flags"},
    {"flags2", ValueKind::Flags, "flags2", "flags2", "flags2"},
    {"cmp", ValueKind::Plain, "cmp", nullptr, nullptr},
    {"subcmp", ValueKind::Plain, "subcmp", nullptr, nullptr},
    {"partitions", ValueKind::Partitions, nullptr, "partitions", nullptr},
    // Today's MPEG encoders search with EPZS only (beside zero/xone); the old names are x264's.
    {"me", ValueKind::Plain, nullptr, "motion-est", nullptr},
    {"me_method", ValueKind::Plain, nullptr, "motion-est", nullptr},
    {"subq", ValueKind::Plain, nullptr, "subq", nullptr},
    {"trellis", ValueKind::Plain, "trellis", "trellis", "trellis"},
    {"refs", ValueKind::Plain, nullptr, "refs", nullptr},
    {"me_range", ValueKind::Plain, "me_range", "me_range", nullptr},
    {"keyint_min", ValueKind::Plain, "keyint_min", "keyint_min", nullptr},
    {"sc_threshold", ValueKind::Plain, "sc_threshold", "sc_threshold", nullptr},
    {"i_qfactor", ValueKind::Plain, "i_qfactor", "i_qfactor", nullptr},
    // The classic "blurCplx^(1-qComp)" names a variable the rate control no longer has; its
    // default equation is that same blurred-complexity rule.
    {"rc_eq", ValueKind::Plain, nullptr, nullptr, nullptr},
    {"qcomp", ValueKind::Plain, "qcomp", "qcomp", nullptr},
    {"qdiff", ValueKind::Plain, "qdiff", "qdiff", nullptr},
    {"bidir_refine", ValueKind::Plain, "bidir_refine", nullptr, nullptr},
    {"bf", ValueKind::Plain, "bf", "bf", "bf"},
    {"b_strategy", ValueKind::Plain, "b_strategy", "b_strategy", nullptr},
    {"bt", ValueKind::Plain, "bt", "bt", nullptr},
    {"scan_offset", ValueKind::Plain, "scan_offset", nullptr, nullptr},
};

// One flag of -flags/-flags2. "flag": set the flag of the same name; "name=value": set that
// option instead (flags that became options); "default": what the encoder does anyway;
// nullptr: no equivalent.
struct FlagRule {
    // The flag name without its leading '+' or '-'.
    const char* token;
    const char* mpegVideo;
    const char* x264;
    const char* xvid;
};

// A token with no row here is passed on as a plain flag, so the encoder's own flag list decides
// whether it exists.
const FlagRule kFlagRules[] = {
    {"trell", "trellis=1", "trellis=1", "trellis=1"},
    {"mv4", "flag", nullptr, "flag"},
    {"aic", "flag", nullptr, "flag"},
    {"qpel", "flag", nullptr, "flag"},
    {"gmc", nullptr, nullptr, "gmc=1"},
    {"loop", "flag", "default", nullptr},  // x264 always deblocks unless told otherwise
    {"mixed_refs", nullptr, "mixed-refs=1", nullptr},
    {"brdo", nullptr, nullptr, nullptr},
    {"cgop", "flag", "flag", "flag"},
    {"bitexact", "flag", "flag", "flag"},
    {"gray", "flag", nullptr, "flag"},
    {"psnr", "flag", "flag", "flag"},
};

// Flags the mpegvideo encoders accept only for some codecs; anywhere else they refuse to open.
struct FlagCodecLimit {
    const char* token;
    // Padded with AV_CODEC_ID_NONE, which never matches, because every mpegvideo codec id in
    // kMpegVideoCodecs is a real codec.
    AVCodecID codecs[4];
};

const FlagCodecLimit kFlagCodecLimits[] = {
    {"mv4", {AV_CODEC_ID_MPEG4, AV_CODEC_ID_H263, AV_CODEC_ID_H263P, AV_CODEC_ID_FLV1}},
    {"aic", {AV_CODEC_ID_H263P, AV_CODEC_ID_MPEG4, AV_CODEC_ID_NONE, AV_CODEC_ID_NONE}},
    {"loop", {AV_CODEC_ID_H263P, AV_CODEC_ID_NONE, AV_CODEC_ID_NONE, AV_CODEC_ID_NONE}},
    {"qpel", {AV_CODEC_ID_MPEG4, AV_CODEC_ID_NONE, AV_CODEC_ID_NONE, AV_CODEC_ID_NONE}},
};

// Membership here makes a context MpegVideo, but only once the libx264 and libxvid names have been
// ruled out.
const AVCodecID kMpegVideoCodecs[] = {AV_CODEC_ID_MPEG1VIDEO, AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_MPEG4,
                                      AV_CODEC_ID_MSMPEG4V2,  AV_CODEC_ID_MSMPEG4V3,  AV_CODEC_ID_WMV1,
                                      AV_CODEC_ID_WMV2,       AV_CODEC_ID_H263,       AV_CODEC_ID_H263P,
                                      AV_CODEC_ID_FLV1,       AV_CODEC_ID_MJPEG};

// The largest quantiser of MPEG-1/2/4 and H.263 syntax.
constexpr int kMpegMaxQuantiser = 31;

// Needs ctx->codec to be set, since the encoder's name is read.
EncoderFamily familyOf(const AVCodecContext* ctx) {
    if (!std::strcmp(ctx->codec->name, "libx264")) return EncoderFamily::X264;
    // Checked before the codec-id list, so libxvid, whose id is MPEG-4, counts as Xvid rather than
    // MpegVideo.
    if (!std::strcmp(ctx->codec->name, "libxvid")) return EncoderFamily::Xvid;
    if (std::find(std::begin(kMpegVideoCodecs), std::end(kMpegVideoCodecs), ctx->codec_id) != std::end(kMpegVideoCodecs))
        return EncoderFamily::MpegVideo;
    return EncoderFamily::Other;
}

// Works for both TuningRule and FlagRule, because both carry the same three per-family fields.
template <typename Row>
const char* column(const Row& row, EncoderFamily family) {
    switch (family) {
    case EncoderFamily::MpegVideo: return row.mpegVideo;
    case EncoderFamily::X264: return row.x264;
    case EncoderFamily::Xvid: return row.xvid;
    case EncoderFamily::Other: return nullptr;
    }
    // Unreachable for a valid family; it only keeps every path returning a value.
    return nullptr;
}

class Tuner {
public:
    // The NoteSink is held by reference, so it must outlive the Tuner; ApplyTuningWords keeps both
    // in the same scope.
    Tuner(AVCodecContext* ctx, const NoteSink& note) : ctx_(ctx), family_(familyOf(ctx)), note_(note) {}

    // Example: "-me_range 16" with libx264 finds the me_range row, takes its x264 column
    // "me_range", and sets me_range=16 as a Plain option.
    void apply(const TuningWord& w) {
        const TuningRule* rule = nullptr;
        for (const auto& r : kTuningRules)
            if (w.word == r.word) rule = &r;
        const char* option = rule ? column(*rule, family_) : nullptr;
        // Covers both an unknown word and a family without an equivalent; the Other family always
        // lands here.
        if (!option) return ignore("-" + w.word + " " + w.value);
        switch (rule->kind) {
        case ValueKind::Plain: return set(option, w.value, "-" + w.word);
        case ValueKind::Flags: return applyFlags(option, w.value);
        case ValueKind::Partitions: return set(option, x264Partitions(w.value), "-" + w.word);
        case ValueKind::Qscale: return applyQscale(w.value);
        case ValueKind::Quantiser: return applyQuantiser(option, w.value);
        }
    }

private:
    void ignore(const std::string& what) {
        note_(what + " ignored: " + ctx_->codec->name + " has no equivalent");
    }

    // AV_OPT_SEARCH_CHILDREN lets the name match the encoder's private options as well as the
    // generic context ones. A refusal is only noted.
    void set(const char* option, const std::string& value, const std::string& word) {
        if (av_opt_set(ctx_, option, value.c_str(), AV_OPT_SEARCH_CHILDREN) < 0)
            note_(word + " " + value + " ignored: " + ctx_->codec->name + " does not take it");
    }

    // Limits apply only to the mpegvideo family. For instance, "+qpel" with MPEG-2 is not in the
    // qpel list and is refused.
    bool flagAllowed(const std::string& token) const {
        if (family_ != EncoderFamily::MpegVideo) return true;
        for (const auto& limit : kFlagCodecLimits)
            if (token == limit.token)
                return std::find(std::begin(limit.codecs), std::end(limit.codecs), ctx_->codec_id) != std::end(limit.codecs);
        return true;
    }

    // "+aic+mv4+trell" -> one option per flag, so one unknown flag does not lose the others.
    void applyFlags(const char* option, const std::string& value) {
        // Trace "+aic+mv4+trell" on MPEG-4: "aic" and "mv4" each set flags to "+aic" and "+mv4",
        // and "trell" becomes the option trellis=1.
        size_t k = 0;
        while (k < value.size()) {
            // A token without a sign is taken as '+'.
            char sign = (value[k] == '+' || value[k] == '-') ? value[k++] : '+';
            size_t end = value.find_first_of("+-", k);
            std::string token = value.substr(k, end == std::string::npos ? std::string::npos : end - k);
            k = end == std::string::npos ? value.size() : end;
            // Skips empty pieces, such as those left by "++mv4" or a trailing '+'.
            if (token.empty()) continue;
            const FlagRule* rule = nullptr;
            for (const auto& r : kFlagRules)
                if (token == r.token) rule = &r;
            // Unknown tokens default to "flag", so set() reports them if the encoder refuses them.
            const char* action = rule ? column(*rule, family_) : "flag";
            std::string word = std::string("-") + option + " " + sign + token;
            if (!action || !flagAllowed(token)) {
                ignore(word);
            } else if (!std::strcmp(action, "default")) {
                // The note is written only for '+'; '-' produces no action and no note.
                if (sign == '+') note_(word + ": " + ctx_->codec->name + " does this by default");
            } else if (!std::strcmp(action, "flag")) {
                set(option, std::string(1, sign) + token, "-" + std::string(option));
            } else if (sign == '+') {
                // An action of the form "name=value" is split at '=' into an option name and its
                // value.
                std::string pair = action;
                auto eq = pair.find('=');
                set(pair.substr(0, eq).c_str(), pair.substr(eq + 1), word);
            }
        }
    }

    // The old "+parti4x4+partp8x8" flags are x264's "i4x4,p8x8" list.
    static std::string x264Partitions(const std::string& value) {
        std::string list;
        size_t k = 0;
        while (k < value.size()) {
            char sign = (value[k] == '+' || value[k] == '-') ? value[k++] : '+';
            size_t end = value.find_first_of("+-", k);
            std::string token = value.substr(k, end == std::string::npos ? std::string::npos : end - k);
            k = end == std::string::npos ? value.size() : end;
            if (token.rfind("part", 0) == 0) token = token.substr(4);
            if (sign == '+' && !token.empty()) list += (list.empty() ? "" : ",") + token;
        }
        // With no '+' tokens left, x264 is given "none".
        return list.empty() ? "none" : list;
    }

    // Reached only for the mpegvideo and xvid families, since x264's qscale column is null.
    void applyQscale(const std::string& value) {
        double q = std::atof(value.c_str());
        // Catches zero, negative and non-numeric values, because atof returns 0 for text.
        if (q <= 0) return ignore("-qscale " + value);
        ctx_->flags |= AV_CODEC_FLAG_QSCALE;
        // Fixed quality is expressed as a lambda. Example: "-qscale 40" is clamped to 31 and
        // stored as FF_QP2LAMBDA times 31.
        ctx_->global_quality = int(FF_QP2LAMBDA * std::min(q, double(kMpegMaxQuantiser)));
    }

    // Used for qmin and qmax. Only non-x264 encoders are clamped: "-qmax 51" on libxvid is noted
    // and set to 31, while x264 receives 51.
    void applyQuantiser(const char* option, const std::string& value) {
        // A non-numeric value becomes 0 and is passed on as is.
        int q = std::atoi(value.c_str());
        if (family_ != EncoderFamily::X264 && q > kMpegMaxQuantiser) {
            note_(std::string("-") + option + " " + value + " is beyond " + ctx_->codec->name + "'s quantisers; using 31");
            q = kMpegMaxQuantiser;
        }
        set(option, std::to_string(q), std::string("-") + option);
    }

    AVCodecContext* ctx_;
    EncoderFamily family_;
    const NoteSink& note_;
};

}  // namespace

// Words are applied in the order given, so a later word that sets the same option overrides an
// earlier one.
void ApplyTuningWords(AVCodecContext* ctx, const std::vector<TuningWord>& words, const NoteSink& note) {
    Tuner tuner(ctx, note);
    for (const auto& w : words) tuner.apply(w);
}

}  // namespace vcore
