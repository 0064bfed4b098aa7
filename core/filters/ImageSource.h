// ImageSource: pictures as a clip. One picture repeated, or a numbered sequence ("%06d").
// Photos are read upright. A picture that will only be shown fitted to a smaller size (the
// LanczosResize right after it) is decoded at a reduced scale and fitted on the decode-ahead
// threads, so the frame pass pays for each photo once and on both cores.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "core/avs/DecodeAhead.h"
#include "core/filters/ClipSupport.h"
#include "core/filters/PictureDecoder.h"

namespace vcore {

class ImageSource : public FilterClip {
public:
    ImageSource(const std::string& file, int start, int end, double fps, PixelType rgbType,
                const std::shared_ptr<DecodeAhead>& decodeAhead);

    FrameRef getFrame(int n) override;

    // LanczosResize announces, when it is created, that it will fit this source's whole picture
    // into width x height; the picture is then prepared that way ahead of time.
    void announceFit(int width, int height, int taps);
    // Frame n fitted to width x height with the whole picture as the source window.
    FrameRef getFittedFrame(int n, int width, int height, int taps);

private:
    struct Still;  // the one picture of a non-sequence source, shared with the decode-ahead job
    std::shared_ptr<Frame> readSequenceFrame(int n);
    FrameRef takePrepared();  // the decode-ahead's result, once

    std::string file_;
    int start_;
    bool sequence_;
    bool ebmp_;
    std::shared_ptr<Still> still_;
    std::weak_ptr<DecodeAhead> decodeAhead_;
    int ticket_ = -1;
    std::atomic<bool> ticketUsed_{false};
    std::mutex mutex_;
    FrameRef kept_;  // the full picture of a still shown for several frames
};

}  // namespace vcore
