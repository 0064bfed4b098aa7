// Test helpers: clips made in code (moving bars, tone or silence) and independent checks of
// produced files with Debian's ffprobe and ffmpeg.
#pragma once

#include "core/avs/Clip.h"

#include <mutex>
#include <string>
#include <vector>

namespace vcore::test {

struct TestClipShape {
    int width = 160;
    int height = 120;
    PixelType pixelType = PixelType::YV12;
    int frames = 10;
    uint32_t fpsNum = 25, fpsDen = 1;
    int audioRate = 44100;  // 0: no audio
    int channels = 2;
    SampleType sampleType = SampleType::Int16;
    double toneAmplitude = 0;  // 0: silence; else a 440 Hz sine of this peak (full scale 1)
};

class TestClip : public Clip {
public:
    explicit TestClip(const TestClipShape& shape);
    const VideoInfo& info() const override { return info_; }
    FrameRef getFrame(int n) override;
    void getAudio(void* buffer, int64_t start, int64_t count) override;
    std::vector<int> requestedFrames() const;

private:
    TestClipShape shape_;
    VideoInfo info_;
    mutable std::mutex mutex_;
    std::vector<int> requested_;
};

struct ProbedStream {
    std::string codecType, codecName, codecTag, frameRate;
    int width = 0, height = 0, sampleRate = 0, channels = 0;
    double duration = 0;
};

struct ProbedFile {
    bool ok = false;
    std::string formatName;
    std::string majorBrand;  // ISO and QuickTime files: "isom", "3gp4", "MSNV", "qt  "
    double duration = 0;
    std::vector<ProbedStream> streams;
    const ProbedStream* stream(const std::string& type) const;
};

ProbedFile Probe(const std::string& path);
// ffmpeg decodes every stream to the end; returns its error text ("" when clean).
std::string DecodeErrors(const std::string& path);
// Mean volume in dB of the sound (ffmpeg's volumedetect).
double MeanVolumeDb(const std::string& path);
// The sound decoded by ffmpeg (mixed to one channel), cut into windows of windowSeconds from
// fromSeconds on: the RMS level of each whole window in dB of full scale (-200 for digital silence).
std::vector<double> WindowLevelsDb(const std::string& path, double windowSeconds, double fromSeconds = 0);
// Runs a command line, returns its exit status; its output and error text go to *output when given.
int RunCommand(const std::string& command, std::string* output = nullptr);
// Runs a command line, returns its exit status (-1 when it did not exit); only its standard
// output goes to *output when given.
int RunForOutput(const std::string& command, std::string* output = nullptr);
// text as one word of a shell command line, whatever it holds.
std::string ShellQuoted(const std::string& text);
// A fresh folder under the build's test folder.
std::string FreshFolder(const std::string& name);

}  // namespace vcore::test
