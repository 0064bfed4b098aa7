#include "core/filters/PictureDecoder.h"
#include "core/avs/LibavError.h"
#include "core/avs/LocalMedia.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <set>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "core/filters/DecodeMemory.h"
#include "core/filters/JpegHeader.h"
#include "core/filters/PngReduced.h"

namespace vcore {

namespace {

// The most pixels a picture may have once decoded: 256 MB as RGBA. Larger pictures are refused
// with a message rather than taking the machine's memory; JPEG and large PNG pictures are
// decoded reduced, so only their reduced size counts.
constexpr int64_t kMaxDecodedPixels = int64_t(64) << 20;
// PNG pictures above this size are decoded row by row, reduced on the way.
constexpr int64_t kLargePngPixels = int64_t(16) << 20;

struct FormatCloser { void operator()(AVFormatContext* c) const { avformat_close_input(&c); } };
struct CodecCloser { void operator()(AVCodecContext* c) const { avcodec_free_context(&c); } };
struct FrameFreer { void operator()(AVFrame* f) const { av_frame_free(&f); } };
struct PacketFreer { void operator()(AVPacket* p) const { av_packet_free(&p); } };
struct SwsFreer { void operator()(SwsContext* s) const { sws_freeContext(s); } };

[[noreturn]] void Fail(const std::string& path, const std::string& why) {
    throw Error("ImageSource: cannot read \"" + path + "\": " + why);
}

void CheckDecodedSize(const std::string& path, int64_t width, int64_t height) {
    if (width * height > kMaxDecodedPixels)
        Fail(path, "the picture is " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels, more than this program can decode (" + std::to_string(kMaxDecodedPixels >> 20) +
                       " megapixels)");
}

// What decoding a JPEG at 1 / 2^reduction takes: the whole-picture coefficients where the
// decoder keeps them (at full size, whatever the scale), the decoded picture (at most three
// bytes a pixel) and its RGB copy.
int64_t JpegDecodeBytes(const JpegHeader& header, int reduction) {
    const int divisor = 1 << reduction;
    const int64_t pixels = int64_t((header.width + divisor - 1) / divisor) * ((header.height + divisor - 1) / divisor);
    return header.wholeImageBytes + pixels * 7;
}

// FFmpeg decodes other pictures whole: up to eight bytes a pixel (16-bit RGBA) and the RGB copy.
// A PNG header may claim up to 2^31 - 1 pixels each way: such sizes count as too many.
int64_t WholeDecodeBytes(int width, int height) {
    const int64_t pixels = int64_t(std::max(width, 0)) * std::max(height, 0);
    return pixels > (int64_t(1) << 40) ? INT64_MAX : pixels * 12;
}

bool IsLargePng(const std::string& path, PngSize& size) {
    return ReadPngSize(path, size) && !size.interlaced && int64_t(size.width) * size.height > kLargePngPixels;
}

// A decoder that meets damaged data mostly goes on and hands back a picture with the damaged
// part filled in, complaining only through the library log. While this thread decodes a
// picture, that complaint is counted here, so the picture can be reported as decoded in part.
thread_local int* tDecoderComplaints = nullptr;

void CountDecoderComplaints(void* context, int level, const char* format, va_list arguments) {
    if (level <= AV_LOG_ERROR && tDecoderComplaints) ++*tDecoderComplaints;
    av_log_default_callback(context, level, format, arguments);
}

class DecoderComplaints {
public:
    DecoderComplaints() : outer_(tDecoderComplaints) { tDecoderComplaints = &count_; }
    ~DecoderComplaints() { tDecoderComplaints = outer_; }
    DecoderComplaints(const DecoderComplaints&) = delete;
    DecoderComplaints& operator=(const DecoderComplaints&) = delete;
    int count() const { return count_; }

private:
    int count_ = 0;
    int* outer_;
};

// Once per picture, however often it is decoded: the frame pass goes on with what could be
// decoded, and the making tells the user which picture shows damage.
void WarnDecodedInPart(const std::string& path) {
    static std::mutex lock;
    static std::set<std::string> warned;
    std::lock_guard guard(lock);
    if (!warned.insert(path).second) return;
    std::cerr << "vcore: warning: ImageSource: \"" << path
              << "\" is damaged: only part of the picture could be decoded\n" << std::flush;
}

void QuietLibraries() {
    static std::once_flag once;
    // The libraries' own chatter (deprecated pixel formats, EXIF notes) is not for our users.
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_ERROR);
        av_log_set_callback(CountDecoderComplaints);
    });
}

// JPEG's full-range YUV formats: read as their plain counterparts with the range set explicitly.
AVPixelFormat PlainFormat(AVPixelFormat f, bool& fullRange) {
    switch (f) {
    case AV_PIX_FMT_YUVJ420P: fullRange = true; return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: fullRange = true; return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: fullRange = true; return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: fullRange = true; return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P: fullRange = true; return AV_PIX_FMT_YUV411P;
    default: return f;
    }
}

std::shared_ptr<Frame> ToRgb(const AVFrame& picture, PixelType type, const std::string& path) {
    bool fullRange = picture.color_range == AVCOL_RANGE_JPEG;
    AVPixelFormat source = PlainFormat(AVPixelFormat(picture.format), fullRange);
    AVPixelFormat target = type == PixelType::RGB32 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24;
    std::unique_ptr<SwsContext, SwsFreer> sws(sws_getContext(picture.width, picture.height, source, picture.width,
                                                             picture.height, target,
                                                             SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT,
                                                             nullptr, nullptr, nullptr));
    if (!sws) Fail(path, "unsupported pixel format");
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
    sws_setColorspaceDetails(sws.get(), coefficients, fullRange ? 1 : 0, coefficients, 1, 0, 1 << 16, 1 << 16);
    auto frame = std::make_shared<Frame>(picture.width, picture.height, type);
    uint8_t* dst[4] = {frame->data(0), nullptr, nullptr, nullptr};
    int dstPitch[4] = {frame->pitch(0), 0, 0, 0};
    sws_scale(sws.get(), picture.data, picture.linesize, 0, picture.height, dst, dstPitch);
    if (type == PixelType::RGB32 && !(av_pix_fmt_desc_get(source)->flags & AV_PIX_FMT_FLAG_ALPHA)) {
        // Opaque pictures are fully opaque; some conversions leave the alpha byte unset.
        for (int y = 0; y < frame->height(); ++y) {
            uint8_t* row = frame->data(0) + size_t(y) * frame->pitch(0);
            for (int x = 0; x < frame->width(); ++x) row[4 * x + 3] = 255;
        }
    }
    return frame;
}

struct Decoded {
    std::unique_ptr<AVFrame, FrameFreer> frame;
    int orientationFromMetadata = 1;
};

// A decoder refuses a picture above max_pixels with EINVAL.
std::string Reason(int code) {
    if (code == AVERROR(EINVAL))
        return "damaged, or larger than this program can decode (" + std::to_string(kMaxDecodedPixels >> 20) +
               " megapixels)";
    return LibavErrorText(code);
}

Decoded DecodeFirstFrame(const std::string& path, int reduction) {
    QuietLibraries();
    DecoderComplaints complaints;
    AVDictionary* options = nullptr;
    // A '%' in a file name is not a sequence pattern here.
    av_dict_set(&options, "pattern_type", "none", 0);
    AVFormatContext* rawFormat = nullptr;
    std::string why = OpenLocalMedia(&rawFormat, path, &options);
    av_dict_free(&options);
    if (!why.empty()) Fail(path, why);
    int rc = 0;
    std::unique_ptr<AVFormatContext, FormatCloser> format(rawFormat);
    int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) Fail(path, "no picture in the file");
    const AVCodecParameters* par = format->streams[stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec) Fail(path, "no decoder for this picture format");
    std::unique_ptr<AVCodecContext, CodecCloser> ctx(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(ctx.get(), par);
    // Pictures are decoded in parallel, one per thread.
    ctx->thread_count = 1;
    if (reduction > 0 && codec->max_lowres > 0) ctx->lowres = std::min(reduction, int(codec->max_lowres));
    ctx->max_pixels = kMaxDecodedPixels;
    if ((rc = avcodec_open2(ctx.get(), codec, nullptr)) < 0) Fail(path, LibavErrorText(rc));

    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    Decoded result;
    result.frame.reset(av_frame_alloc());
    bool flushed = false;
    while (true) {
        rc = avcodec_receive_frame(ctx.get(), result.frame.get());
        if (rc == 0) break;
        if (rc != AVERROR(EAGAIN) || flushed) Fail(path, rc == AVERROR_EOF ? "the file holds no complete picture" : Reason(rc));
        rc = av_read_frame(format.get(), packet.get());
        if (rc < 0) {
            avcodec_send_packet(ctx.get(), nullptr);
            flushed = true;
            continue;
        }
        if (packet->stream_index == stream) {
            int sent = avcodec_send_packet(ctx.get(), packet.get());
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                av_packet_unref(packet.get());
                Fail(path, Reason(sent));
            }
        }
        av_packet_unref(packet.get());
    }
    if (const AVDictionaryEntry* e = av_dict_get(result.frame->metadata, "Orientation", nullptr, 0)) {
        int value = std::atoi(e->value);
        if (value >= 1 && value <= 8) result.orientationFromMetadata = value;
    }
    if (complaints.count() > 0 || result.frame->decode_error_flags || (result.frame->flags & AV_FRAME_FLAG_CORRUPT))
        WarnDecodedInPart(path);
    return result;
}

// JPEG through libjpeg-turbo: its scaled decode of a 4000x3000 photo to 1/4 takes about 36 ms
// of CPU against 50 ms for FFmpeg's lowres, and entropy decoding is most of a photo's cost.
// Returns nullptr for what it cannot do (CMYK, broken files), which FFmpeg then tries.
std::shared_ptr<Frame> DecodeJpegScaled(const std::string& path, PixelType type, int reduction) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return nullptr;
    std::vector<unsigned char> data(size_t(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(data.data()), std::streamsize(data.size()))) return nullptr;
    std::unique_ptr<void, int (*)(tjhandle)> tj(tjInitDecompress(), tjDestroy);
    if (!tj || data.empty()) return nullptr;
    int width, height, subsampling, colorspace;
    if (tjDecompressHeader3(tj.get(), data.data(), (unsigned long)data.size(), &width, &height, &subsampling, &colorspace) != 0)
        return nullptr;
    if (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK) return nullptr;
    const int divisor = 1 << reduction;
    const int scaledWidth = (width + divisor - 1) / divisor, scaledHeight = (height + divisor - 1) / divisor;
    CheckDecodedSize(path, scaledWidth, scaledHeight);
    auto frame = std::make_shared<Frame>(scaledWidth, scaledHeight, type);
    int format = type == PixelType::RGB32 ? TJPF_BGRA : TJPF_BGR;
    if (tjDecompress2(tj.get(), data.data(), (unsigned long)data.size(), frame->data(0), scaledWidth, frame->pitch(0),
                      scaledHeight, format, 0) != 0) {
        // A warning (a file cut short, a damaged stretch of data) still leaves the picture with
        // its damaged part grey; anything worse goes to the general decoder.
        if (tjGetErrorCode(tj.get()) != TJERR_WARNING) return nullptr;
        WarnDecodedInPart(path);
    }
    if (type == PixelType::RGB32) {
        for (int y = 0; y < scaledHeight; ++y) {
            uint8_t* row = frame->data(0) + size_t(y) * frame->pitch(0);
            for (int x = 0; x < scaledWidth; ++x) row[4 * x + 3] = 255;
        }
    }
    return frame;
}

}  // namespace

std::shared_ptr<Frame> ApplyOrientation(std::shared_ptr<Frame> frame, int orientation) {
    if (orientation <= 1 || orientation > 8) return frame;
    const int w = frame->width(), h = frame->height();
    const int bpp = frame->pixelType() == PixelType::RGB32 ? 4 : 3;
    bool swap = orientation >= 5;
    auto out = std::make_shared<Frame>(swap ? h : w, swap ? w : h, frame->pixelType());
    for (int y = 0; y < out->height(); ++y) {
        uint8_t* dst = out->data(0) + size_t(y) * out->pitch(0);
        for (int x = 0; x < out->width(); ++x) {
            int sx, sy;
            switch (orientation) {
            case 2: sx = w - 1 - x; sy = y; break;
            case 3: sx = w - 1 - x; sy = h - 1 - y; break;
            case 4: sx = x; sy = h - 1 - y; break;
            case 5: sx = y; sy = x; break;
            case 6: sx = y; sy = h - 1 - x; break;
            case 7: sx = w - 1 - y; sy = h - 1 - x; break;
            default: sx = w - 1 - y; sy = x; break;  // 8
            }
            std::memcpy(dst + x * bpp, frame->data(0) + size_t(sy) * frame->pitch(0) + sx * bpp, bpp);
        }
    }
    return out;
}

PictureFacts ProbePicture(const std::string& path, PixelType type, std::shared_ptr<Frame>* decoded) {
    PictureFacts facts;
    JpegHeader jpeg;
    if (ReadJpegHeader(path, jpeg)) {
        facts.storedWidth = jpeg.width;
        facts.storedHeight = jpeg.height;
        facts.orientation = jpeg.orientation;
        facts.reducible = true;
    } else if (PngSize png; IsLargePng(path, png)) {
        facts.storedWidth = png.width;
        facts.storedHeight = png.height;
        facts.reducible = true;
    } else {
        int64_t need = 0;
        if (PngSize png; ReadPngSize(path, png)) {
            need = WholeDecodeBytes(png.width, png.height);
            CheckPictureDecodeBytes(path, png.width, png.height, need);
        }
        DecodeMemoryReservation reserve(need);
        Decoded d = DecodeFirstFrame(path, 0);
        facts.storedWidth = d.frame->width;
        facts.storedHeight = d.frame->height;
        facts.orientation = d.orientationFromMetadata;
        if (decoded) *decoded = ApplyOrientation(ToRgb(*d.frame, type, path), facts.orientation);
    }
    bool swap = facts.orientation >= 5;
    facts.width = swap ? facts.storedHeight : facts.storedWidth;
    facts.height = swap ? facts.storedWidth : facts.storedHeight;
    return facts;
}

std::shared_ptr<Frame> DecodePicture(const std::string& path, PixelType type, int reduction, int orientation) {
    // The memory a picture needs is known from its headers: too much is refused before any
    // decoding, and large pictures wait for each other rather than decode side by side.
    int64_t need = 0;
    if (JpegHeader header; ReadJpegHeader(path, header)) {
        need = JpegDecodeBytes(header, reduction);
        CheckPictureDecodeBytes(path, header.width, header.height, need);
        DecodeMemoryReservation reserve(need);
        if (auto frame = DecodeJpegScaled(path, type, reduction)) return ApplyOrientation(frame, orientation);
        Decoded d = DecodeFirstFrame(path, reduction);
        return ApplyOrientation(ToRgb(*d.frame, type, path), orientation);
    }
    if (PngSize png; ReadPngSize(path, png)) {
        if (reduction > 0 && IsLargePng(path, png)) {
            const int divisor = 1 << reduction;
            const int width = (png.width + divisor - 1) / divisor, height = (png.height + divisor - 1) / divisor;
            CheckDecodedSize(path, width, height);
            // Row by row: the reduced picture and a few rows of the full one.
            DecodeMemoryReservation reserve(int64_t(width) * height * 4 + int64_t(png.width) * 8 * divisor);
            if (auto frame = DecodePngReduced(path, type, reduction)) return frame;
        }
        need = WholeDecodeBytes(png.width, png.height);
        CheckPictureDecodeBytes(path, png.width, png.height, need);
    }
    DecodeMemoryReservation reserve(need);
    Decoded d = DecodeFirstFrame(path, reduction);
    return ApplyOrientation(ToRgb(*d.frame, type, path), orientation);
}

int ReductionFor(const PictureFacts& facts, int width, int height) {
    if (!facts.reducible) return 0;
    int reduction = 0;
    for (int k = 1; k <= 3; ++k) {
        int w = (facts.width + (1 << k) - 1) >> k;
        int h = (facts.height + (1 << k) - 1) >> k;
        if (w < width || h < height) break;
        reduction = k;
    }
    return reduction;
}

}  // namespace vcore
