// MPASource(string filename, bool normalize=false): the sound of any file FFmpeg reads, as a
// clip with audio only (float samples, the file's own rate and channels). Decoding is lazy and
// streaming: only the stretch a caller asks for is decoded, with a seek when the request jumps,
// so that a long music file is never held in memory whole.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/avs/Clip.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace vcore::plugins {

class MpaSourceClip : public Clip {
public:
    // normalize: scale the sound so that its loudest sample reaches full scale (reads the file
    // through once when the clip is made).
    explicit MpaSourceClip(const std::string& path, bool normalize = false);
    ~MpaSourceClip() override;
    MpaSourceClip(const MpaSourceClip&) = delete;
    MpaSourceClip& operator=(const MpaSourceClip&) = delete;

    const VideoInfo& info() const override { return info_; }
    FrameRef getFrame(int n) override;
    void getAudio(void* buffer, int64_t start, int64_t count) override;

    // Decoded samples held in memory right now (per channel).
    int64_t bufferedSamples() const { return int64_t(window_.size()) / info_.channels; }

private:
    void release();
    void seekTo(int64_t sample);
    bool decodeNextFrame();  // appends to the window; false at the end of the stream
    void appendConverted(AVFrame* frame);
    int64_t countSamplesByReading();
    void dropWindowBefore(int64_t sample);
    float measurePeak();

    std::string path_;
    VideoInfo info_;
    std::mutex mutex_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* decoder_ = nullptr;
    SwrContext* converter_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    int stream_ = -1;
    bool endOfStream_ = false;
    bool needPosition_ = false;  // after a seek, the next decoded frame's time places the window
    // Decoded, interleaved float samples [windowStart_, windowStart_ + window_.size() / channels).
    std::vector<float> window_;
    int64_t windowStart_ = 0;
    float gain_ = 1.0f;
};

}  // namespace vcore::plugins
