// The output container. It is written under a temporary name in the output folder and gets
// its real name only after the trailer is written, so a failed, killed or disk-full run never
// leaves a file that looks like a finished video.
#pragma once

#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

namespace vcore {

class OutputFile {
public:
    // Throws vcore::Error when the file exists and overwrite is false, or cannot be created.
    OutputFile(const std::string& path, const AVOutputFormat* format, bool overwrite);
    ~OutputFile();  // removes the temporary file unless finish() succeeded
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    AVFormatContext* context() { return context_; }
    const std::string& temporaryPath() const { return temporaryPath_; }

    // options: muxer options; what the muxer leaves unused is reported by the caller.
    void writeHeader(AVDictionary** options);
    // Takes the packet's contents; its timestamps are in codecTimeBase.
    void writePacket(AVPacket* packet, AVStream* stream, AVRational codecTimeBase);
    // Trailer, close, rename to the real name.
    void finish();

private:
    void discard();

    std::string path_;
    std::string temporaryPath_;
    AVFormatContext* context_ = nullptr;
    bool headerWritten_ = false;
    bool finished_ = false;
};

// A run stopped by SIGINT/SIGTERM/SIGHUP removes the temporary file before it exits.
void RemovePartialOutputOnSignals();

}  // namespace vcore
