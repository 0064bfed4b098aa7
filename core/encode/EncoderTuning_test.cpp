/*
 * Exercises ApplyTuningWords by allocating a context for a named encoder, passing it tuning words
 * and then reading the result back, either from the context's fields or through av_opt_get, and
 * checking which notes it reported. Tuned owns the context and collects the notes, and tune fills
 * in both, so each Tuned is tuned once.
 */
#include "core/encode/EncoderTuning.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/opt.h>
}

namespace vcore {
namespace {

struct Tuned {
    AVCodecContext* ctx = nullptr;
    std::vector<std::string> notes;
    ~Tuned() { avcodec_free_context(&ctx); }
    std::string option(const char* name) const {
        uint8_t* value = nullptr;
        if (av_opt_get(ctx, name, AV_OPT_SEARCH_CHILDREN, &value) < 0) return "<none>";
        std::string text = reinterpret_cast<char*>(value);
        av_free(value);
        return text;
    }
    // rfind(start, 0) == 0 holds only when a note begins with start, so a test matches the opening
    // of a note and not its whole wording.
    bool noted(const std::string& start) const {
        for (const auto& n : notes)
            if (n.rfind(start, 0) == 0) return true;
        return false;
    }
};

// The lambda appends every note to t.notes in the order ApplyTuningWords reports them.
void tune(Tuned& t, const char* encoder, const std::vector<TuningWord>& words) {
    t.ctx = avcodec_alloc_context3(avcodec_find_encoder_by_name(encoder));
    ApplyTuningWords(t.ctx, words, [&](const std::string& n) { t.notes.push_back(n); });
}

TEST(EncoderTuning, X264WordsReachTheirPrivateOptions) {
    Tuned t;
    tune(t, "libx264",
         {{"partitions", "+parti4x4+partp8x8+partb8x8"}, {"coder", "0"}, {"vlevel", "13"}, {"flags2", "+mixed_refs+brdo"},
          {"me", "umh"}, {"subq", "7"}, {"qmax", "51"}, {"flags", "+loop"}, {"cmp", "+chroma"}, {"rc_eq", "blurCplx^(1-qComp)"}});
    // The +-joined partition flags read back in the option's own comma-separated form.
    EXPECT_EQ(t.option("partitions"), "i4x4,p8x8,b8x8");
    EXPECT_EQ(t.option("coder"), "0");
    EXPECT_EQ(t.option("level"), "13");
    EXPECT_EQ(t.option("mixed-refs"), "true");
    EXPECT_EQ(t.option("motion-est"), "2");  // X264_ME_UMH
    EXPECT_EQ(t.ctx->me_subpel_quality, 7);
    // For this encoder a qmax of 51 is kept as given, while the mpeg4 case below lowers it.
    EXPECT_EQ(t.ctx->qmax, 51);  // x264's quantisers go to 51
    EXPECT_TRUE(t.noted("-flags2 +brdo ignored"));
    EXPECT_TRUE(t.noted("-cmp +chroma ignored"));
    EXPECT_TRUE(t.noted("-rc_eq blurCplx^(1-qComp) ignored"));
    EXPECT_TRUE(t.noted("-flags +loop: libx264 does this by default"));
}

// One -flags value carries three old flags here: +aic becomes AC_PRED, +mv4 becomes 4MV and +trell
// becomes trellis 1. A numeric -cmp goes to me_cmp, and -coder has no meaning for this encoder.
TEST(EncoderTuning, MpegVideoWordsAndOldFlagsBecomeTodaysOptions) {
    Tuned t;
    tune(t, "mpeg4", {{"flags", "+aic+mv4+trell"}, {"mbd", "2"}, {"qmax", "51"}, {"qscale", "4"}, {"coder", "1"}, {"cmp", "2"}});
    EXPECT_TRUE(t.ctx->flags & AV_CODEC_FLAG_4MV);
    EXPECT_TRUE(t.ctx->flags & AV_CODEC_FLAG_AC_PRED);
    EXPECT_EQ(t.ctx->trellis, 1);
    EXPECT_EQ(t.ctx->mb_decision, 2);
    EXPECT_EQ(t.ctx->qmax, 31);
    EXPECT_TRUE(t.noted("-qmax 51 is beyond"));
    EXPECT_TRUE(t.ctx->flags & AV_CODEC_FLAG_QSCALE);
    // -qscale 4 turns on fixed-quantiser mode with a lambda of 4 × FF_QP2LAMBDA, which is 4 × 118
    // = 472.
    EXPECT_EQ(t.ctx->global_quality, 4 * FF_QP2LAMBDA);
    EXPECT_EQ(t.ctx->me_cmp, 2);
    EXPECT_TRUE(t.noted("-coder 1 ignored"));

    // Four motion vectors per macroblock exist only in MPEG-4 and H.263; the Microsoft variant
    // would refuse to open with the flag.
    Tuned ms;
    tune(ms, "msmpeg4", {{"flags", "+mv4"}});
    EXPECT_FALSE(ms.ctx->flags & AV_CODEC_FLAG_4MV);
    EXPECT_TRUE(ms.noted("-flags +mv4 ignored"));
}

}  // namespace
}  // namespace vcore
