/*
 * Writes a container into a hidden temporary file beside the final path and renames it to that
 * path only after the trailer is written, flushed and closed. The calls go in order: construct,
 * writeHeader, writePacket for each packet, then finish. Without a completed finish, the
 * destructor discards the temporary file, and the global path copy lets the handler from
 * RemovePartialOutputOnSignals unlink it on SIGINT, SIGTERM or SIGHUP.
 */
#include "core/encode/OutputFile.h"
#include "core/avs/LibavError.h"

#include "core/avs/Clip.h"

extern "C" {
#include <libavutil/error.h>
}

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace vcore {

namespace {

// The one temporary file of this process, for the signal handler (which may only unlink).
char gPartialPath[4096];
// Set only after gPartialPath holds a complete path, so the handler never unlinks a half-copied
// name.
std::atomic<bool> gPartialPathSet{false};

// After unlinking, the default action is restored and the signal raised again, so the process
// still ends by that signal.
void removePartialAndExit(int signal) {
    if (gPartialPathSet.load()) unlink(gPartialPath);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

void RemovePartialOutputOnSignals() {
    for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, removePartialAndExit);
}

OutputFile::OutputFile(const std::string& path, const AVOutputFormat* format, bool overwrite) : path_(path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // With an error_code, exists does not throw; a failed check counts as absent.
    if (!overwrite && fs::exists(path, ec)) throw Error("output file '" + path + "' already exists (give -y to replace it)");
    fs::path target(path);
    fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // Hidden, in the same folder, so that the final rename stays on one file system.
    std::string pattern = (folder / ("." + target.filename().string() + ".partial-XXXXXX")).string();
    // mkstemp fills in the XXXXXX part of pattern in place and opens a new file with owner-only
    // permissions.
    int fd = mkstemp(pattern.data());
    if (fd < 0) throw Error("cannot create a file in '" + folder.string() + "': " + std::strerror(errno));
    // mkstemp makes the file private; the finished video gets the usual permissions.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    temporaryPath_ = pattern;
    // A path that does not fit the buffer is not registered, so a signal leaves it behind.
    if (temporaryPath_.size() < sizeof gPartialPath) {
        std::memcpy(gPartialPath, temporaryPath_.c_str(), temporaryPath_.size() + 1);
        gPartialPathSet = true;
    }

    int rc = avformat_alloc_output_context2(&context_, format, nullptr, path.c_str());
    if (rc < 0 || !context_) {
        discard();
        throw Error("cannot set up the " + std::string(format->name) + " container (" + LibavErrorText(rc) + ")");
    }
    // AVFMT_NOFILE formats do their own I/O, so no pb is opened for them; the others write to the
    // temporary path, not to path.
    if (!(format->flags & AVFMT_NOFILE) && (rc = avio_open(&context_->pb, temporaryPath_.c_str(), AVIO_FLAG_WRITE)) < 0) {
        discard();
        throw Error("cannot write '" + temporaryPath_ + "' (" + LibavErrorText(rc) + ")");
    }
}

OutputFile::~OutputFile() {
    if (!finished_) discard();
}

void OutputFile::discard() {
    if (context_) {
        if (context_->pb) avio_closep(&context_->pb);
        avformat_free_context(context_);
        context_ = nullptr;
    }
    if (!temporaryPath_.empty()) std::remove(temporaryPath_.c_str());
    gPartialPathSet = false;
}

void OutputFile::writeHeader(AVDictionary** options) {
    int rc = avformat_write_header(context_, options);
    if (rc < 0) throw Error("cannot start the " + std::string(context_->oformat->name) + " container (" + LibavErrorText(rc) + ")");
    headerWritten_ = true;
}

// Timestamps are rescaled from the encoder's time base to the stream's; a pts of 3 at 1/25 becomes
// 10800 at 1/90000.
void OutputFile::writePacket(AVPacket* packet, AVStream* stream, AVRational codecTimeBase) {
    packet->stream_index = stream->index;
    av_packet_rescale_ts(packet, codecTimeBase, stream->time_base);
    int rc = av_interleaved_write_frame(context_, packet);
    if (rc < 0) throw Error("cannot write to '" + path_ + "' (" + LibavErrorText(rc) + ")");
}

// Trailer, flush, error check and close all come before the rename, so the final name only ever
// appears for a complete file; the rename stays within one folder.
void OutputFile::finish() {
    int rc = av_write_trailer(context_);
    if (rc < 0) throw Error("cannot finish '" + path_ + "' (" + LibavErrorText(rc) + ")");
    if (context_->pb) {
        avio_flush(context_->pb);
        if (context_->pb->error < 0) throw Error("cannot write to '" + path_ + "' (" + LibavErrorText(context_->pb->error) + ")");
        if ((rc = avio_closep(&context_->pb)) < 0) throw Error("cannot close '" + path_ + "' (" + LibavErrorText(rc) + ")");
    }
    if (std::rename(temporaryPath_.c_str(), path_.c_str()) != 0)
        throw Error("cannot rename the finished output to '" + path_ + "': " + std::strerror(errno));
    finished_ = true;
    gPartialPathSet = false;
    avformat_free_context(context_);
    context_ = nullptr;
}

}  // namespace vcore
