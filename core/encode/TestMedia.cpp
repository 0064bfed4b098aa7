/*
 * Builds clips in code and checks files produced by running ffprobe and ffmpeg through the shell.
 * TestClip takes its VideoInfo from a TestClipShape, draws a grey frame with a moving bar, and
 * answers audio with a 440 Hz sine or silence. Each getFrame call records the frame number under a
 * mutex, so a test can read back the request order through requestedFrames after encoding. The
 * check helpers start command lines with popen, read their text, and parse the values they need,
 * such as ffprobe's sectioned key=value output or volumedetect's mean volume.
 */
#include "core/encode/TestMedia.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <sys/wait.h>

namespace vcore::test {

TestClip::TestClip(const TestClipShape& shape) : shape_(shape) {
    info_.width = shape.width;
    info_.height = shape.height;
    info_.pixelType = shape.pixelType;
    info_.fpsNum = shape.fpsNum;
    info_.fpsDen = shape.fpsDen;
    info_.numFrames = shape.frames;
    if (shape.audioRate > 0) {
        info_.audioRate = shape.audioRate;
        info_.channels = shape.channels;
        info_.sampleType = shape.sampleType;
        // The cast to 64 bits comes before the multiply so that it cannot overflow int. The
        // division truncates: 10 frames at 25/1 and 44100 Hz give 10*44100*1/25 = 17640 samples.
        info_.numAudioSamples = int64_t(shape.frames) * shape.audioRate * shape.fpsDen / shape.fpsNum;
    }
}

// A grey picture with a white bar that moves with the frame number.
FrameRef TestClip::getFrame(int n) {
    {
        // Frames can be asked for from several threads, so appends to requested_ are locked, and
        // the vector keeps the order the calls arrived in.
        std::lock_guard lock(mutex_);
        requested_.push_back(n);
    }
    auto frame = std::make_shared<Frame>(shape_.width, shape_.height, shape_.pixelType);
    // The bar starts at column n*8 and wraps at the width: at width 160, frame 25 starts it at 200
    // % 160 = 40. The min below clips it at the right edge.
    int bar = (n * 8) % shape_.width;
    for (int p = 0; p < frame->planeCount(); ++p) {
        bool chroma = p > 0;
        for (int y = 0; y < frame->planeHeight(p); ++y) {
            uint8_t* row = frame->data(p) + size_t(y) * frame->pitch(p);
            // Plane 0 is filled with 90 and later planes with 128. A single-plane packed format
            // gets 90 in every byte, and its bar is drawn the same way.
            std::memset(row, chroma ? 128 : 90, frame->rowSize(p));
            if (!chroma) {
                // For YV12 this is 1; for a 4-byte packed pixel it is 4, so all bytes of each bar
                // pixel are set to 235.
                int scale = frame->rowSize(0) / shape_.width;  // bytes per pixel of plane 0
                for (int x = bar; x < std::min(shape_.width, bar + 8); ++x)
                    std::memset(row + x * scale, 235, scale);
            }
        }
    }
    return frame;
}

void TestClip::getAudio(void* buffer, int64_t start, int64_t count) {
    int ch = info_.channels;
    for (int64_t k = 0; k < count; ++k) {
        int64_t t = start + k;
        double v = 0;
        // Samples before 0 or past numAudioSamples stay silent, so reads over either edge give
        // zeros.
        if (shape_.toneAmplitude > 0 && t >= 0 && t < info_.numAudioSamples)
            v = shape_.toneAmplitude * std::sin(2 * M_PI * 440.0 * double(t) / info_.audioRate);
        for (int c = 0; c < ch; ++c) {
            // Samples are interleaved, with channel c of sample k at k*ch+c. Int16 scales full
            // scale to 32767, so an amplitude of 0.5 peaks at 16384.
            if (info_.sampleType == SampleType::Float)
                static_cast<float*>(buffer)[k * ch + c] = float(v);
            else
                static_cast<int16_t*>(buffer)[k * ch + c] = int16_t(std::lround(v * 32767));
        }
    }
}

std::vector<int> TestClip::requestedFrames() const {
    std::lock_guard lock(mutex_);
    // The copy is taken under the lock, so the caller gets a snapshot that later getFrame calls do
    // not change.
    return requested_;
}

// Redirecting standard error into the pipe makes ffmpeg's and ffprobe's diagnostics part of
// *output.
int RunCommand(const std::string& command, std::string* output) { return RunForOutput(command + " 2>&1", output); }

std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    // Each single quote becomes '\'' (close the quote, an escaped quote, reopen it), so it's
    // becomes 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

int RunForOutput(const std::string& command, std::string* output) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    std::array<char, 4096> chunk;
    std::string text;
    size_t n;
    while ((n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0) text.append(chunk.data(), n);
    int status = pclose(pipe);
    if (output) *output = text;
    // The result is -1 when the command ended by a signal as well as when popen failed.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// This returns the first stream of that type ("video", "audio"), or nullptr when there is none.
const ProbedStream* ProbedFile::stream(const std::string& type) const {
    for (const auto& s : streams)
        if (s.codecType == type) return &s;
    return nullptr;
}

ProbedFile Probe(const std::string& path) {
    ProbedFile file;
    std::string text;
    // On a non-zero exit the result has ok false and every field empty.
    if (RunCommand("ffprobe -v error -show_entries format=format_name,duration:format_tags=major_brand:stream=codec_type,codec_name,"
                   "codec_tag_string,width,height,sample_rate,channels,avg_frame_rate,duration -of default '" + path + "'",
                   &text) != 0)
        return file;
    file.ok = true;
    std::istringstream lines(text);
    std::string line;
    ProbedStream* current = nullptr;
    bool inFormat = false;
    // ffprobe's default writer prints [STREAM] or [FORMAT], then key=value lines, then a closing
    // [/...] line. Lines outside a section are ignored.
    while (std::getline(lines, line)) {
        if (line == "[STREAM]") {
            file.streams.emplace_back();
            // current is taken again after each emplace_back, because growing streams can move the
            // earlier elements.
            current = &file.streams.back();
            continue;
        }
        if (line == "[FORMAT]") { inFormat = true; current = nullptr; continue; }
        if (line.rfind("[/", 0) == 0) { inFormat = false; current = nullptr; continue; }
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (inFormat) {
            if (key == "format_name") file.formatName = value;
            if (key == "duration") file.duration = std::atof(value.c_str());
            // Format tags come as "TAG:name" lines inside [FORMAT].
            if (key == "TAG:major_brand") file.majorBrand = value;
        } else if (current) {
            // Keys not listed are skipped. A non-numeric value such as "N/A" reads as 0 through
            // atoi and atof.
            if (key == "codec_type") current->codecType = value;
            else if (key == "codec_name") current->codecName = value;
            else if (key == "codec_tag_string") current->codecTag = value;
            else if (key == "width") current->width = std::atoi(value.c_str());
            else if (key == "height") current->height = std::atoi(value.c_str());
            else if (key == "sample_rate") current->sampleRate = std::atoi(value.c_str());
            else if (key == "channels") current->channels = std::atoi(value.c_str());
            else if (key == "avg_frame_rate") current->frameRate = value;
            else if (key == "duration") current->duration = std::atof(value.c_str());
        }
    }
    return file;
}

std::string DecodeErrors(const std::string& path) {
    std::string text;
    int rc = RunCommand("ffmpeg -nostdin -v error -i '" + path + "' -f null -", &text);
    // A failing exit without text still gives a non-empty result, so "" means only a clean run.
    if (rc != 0 && text.empty()) text = "ffmpeg exit " + std::to_string(rc);
    return text;
}

double MeanVolumeDb(const std::string& path) {
    std::string text;
    RunCommand("ffmpeg -nostdin -i '" + path + "' -vn -af volumedetect -f null -", &text);
    const std::string label = "mean_volume: ";
    size_t at = text.find(label);
    // -1000 is returned when volumedetect printed nothing, for example when there is no sound.
    // "mean_volume: -20.5 dB" reads as -20.5, because atof stops at the space.
    return at == std::string::npos ? -1000 : std::atof(text.c_str() + at + label.size());
}

std::vector<double> WindowLevelsDb(const std::string& path, double windowSeconds, double fromSeconds) {
    constexpr int kRate = 48000;
    std::vector<double> levels;
    const std::string trim = fromSeconds > 0 ? " -af atrim=start=" + std::to_string(fromSeconds) : "";
    // The sound is decoded to one channel of 32-bit little-endian floats at 48 kHz on standard
    // output, with ffmpeg's messages discarded.
    FILE* pipe = popen(("ffmpeg -nostdin -v error -i '" + path + "' -vn -ac 1 -ar 48000" + trim + " -f f32le - 2>/dev/null").c_str(), "r");
    if (!pipe) return levels;
    // 0.1 s gives 4800 samples. A window that rounds to 0 yields no levels, and a trailing partial
    // window is dropped because fread must return a full window.
    const size_t window = size_t(std::llround(windowSeconds * kRate));
    std::vector<float> samples(window);
    while (window > 0 && fread(samples.data(), sizeof(float), window, pipe) == window) {
        double sum = 0;
        for (float v : samples) sum += double(v) * v;
        double rms = std::sqrt(sum / double(window));
        // An RMS of 0.5 gives 20*log10(0.5), about -6.02 dB.
        levels.push_back(rms > 1e-10 ? 20 * std::log10(rms) : -200);
    }
    pclose(pipe);
    return levels;
}

std::string FreshFolder(const std::string& name) {
    std::filesystem::path folder = std::filesystem::path(VELORA_TEST_TMP) / "encode" / name;
    // Removing the folder first leaves no files from earlier runs. create_directories also makes
    // the missing parents.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

}  // namespace vcore::test
