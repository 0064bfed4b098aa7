#include "core/encode/EncodeJob.h"

#include "core/encode/MusicShaping.h"
#include "core/encode/OutputFile.h"
#include "core/encode/PictureEncoder.h"
#include "core/encode/PicturePump.h"
#include "core/encode/ProgressReport.h"
#include "core/encode/SoundEncoder.h"

extern "C" {
#include <libavutil/dict.h>
}

#include <algorithm>
#include <cmath>
#include <memory>

namespace vcore {

namespace {

// How far the muxer may let one stream run ahead of the other before it writes.
constexpr double kMaxMuxDelaySeconds = 0.7;

SourceShape shapeOf(const EncodeInputs& inputs) {
    SourceShape shape;
    if (inputs.picture) {
        const VideoInfo& vi = inputs.picture->info();
        if (vi.numFrames > 0) {
            shape.width = vi.width;
            shape.height = vi.height;
            shape.frameRate = {int(vi.fpsNum), int(vi.fpsDen)};
        }
    }
    if (inputs.sound) {
        shape.sampleRate = inputs.sound->sampleRate();
        shape.channels = inputs.sound->channels();
    }
    return shape;
}

void setUpContainer(AVFormatContext* oc, const EncodeSettings& s, AVDictionary** muxerOptions) {
    oc->max_delay = int(kMaxMuxDelaySeconds * AV_TIME_BASE);
    if (s.packetSize > 0) oc->packet_size = unsigned(s.packetSize);
    if (s.bitexact) oc->flags |= AVFMT_FLAG_BITEXACT;
    if (s.muxRate > 0) av_dict_set_int(muxerOptions, "muxrate", s.muxRate, 0);
    if (s.muxPreload >= 0) av_dict_set_int(muxerOptions, "preload", int64_t(s.muxPreload * AV_TIME_BASE), 0);
    for (const auto& [key, value] : s.metadata) av_dict_set(&oc->metadata, key.c_str(), value.c_str(), 0);
}

// Where the sound ends, in seconds (< 0: where its source ends): at the duration limit, and
// with the picture's last frame when that was asked.
double SoundEndSeconds(const EncodeSettings& s, double pictureSeconds) {
    double end = s.durationLimit > 0 ? s.durationLimit : -1;
    if (s.soundEndsWithPicture && pictureSeconds >= 0) end = end < 0 ? pictureSeconds : std::min(end, pictureSeconds);
    return end;
}

void ShapeTheMusic(const EncodeSettings& s, EncodeInputs& inputs, double soundEnd, const NoteSink& note) {
    if (!inputs.sound || (s.fadeInSeconds <= 0 && s.fadeOutSeconds <= 0 && !s.loopSound)) return;
    SoundOpener reopen;
    if (!inputs.musicPath.empty()) reopen = [path = inputs.musicPath] { return OpenSoundFile(path); };
    if (s.loopSound && (!reopen || soundEnd < 0))
        note(reopen ? "nothing ends the sound (no -t, no -aend_with_video): the music is not looped"
                    : "only music from a file is looped; -aloop ignored");
    inputs.sound = ShapeMusic(std::move(inputs.sound), std::move(reopen),
                              MusicShape{s.fadeInSeconds, s.fadeOutSeconds, s.loopSound, soundEnd});
}

}  // namespace

void RunEncode(const EncodeSettings& s, EncodeInputs& inputs, const NoteSink& note) {
    // A script without a single frame would give a container with no picture in it, which no
    // player shows; that is a failure, never a video.
    if (inputs.picture && inputs.picture->info().numFrames <= 0)
        throw Error("the script gives no frame of video: there is nothing to encode");
    ProgressReport progress(s.progressTarget);
    SourceShape shape = shapeOf(inputs);
    OutputPlan plan = PlanOutput(s, shape, note);

    // Only an asked -r converts the rate by dropping or repeating frames. A rate the codec
    // merely cannot signal retimes the clip instead, so that every frame is still shown once
    // (the frame pass relies on every frame being rendered).
    AVRational sourceRate{25, 1};
    int64_t pictureFrames = 0;
    double pictureSeconds = -1;
    if (plan.hasVideo) {
        const VideoInfo& vi = inputs.picture->info();
        sourceRate = s.frameRate.isSet() ? AVRational{int(vi.fpsNum), int(vi.fpsDen)} : plan.video.frameRate;
        pictureFrames = OutputFrameCount(vi.numFrames, sourceRate, plan.video.frameRate, s.durationLimit);
        pictureSeconds = double(pictureFrames) * av_q2d(av_inv_q(plan.video.frameRate));
    }
    double soundEnd = SoundEndSeconds(s, pictureSeconds);
    if (plan.hasAudio) ShapeTheMusic(s, inputs, soundEnd, note);
    OutputFile output(s.output, plan.format, s.overwrite);

    AVDictionary* muxerOptions = nullptr;
    setUpContainer(output.context(), s, &muxerOptions);
    std::unique_ptr<PictureEncoder> picture;
    std::unique_ptr<SoundEncoder> sound;
    try {
        if (plan.hasVideo) picture = std::make_unique<PictureEncoder>(plan.video, s, output, note);
        if (plan.hasAudio) {
            int64_t maxSamples = soundEnd >= 0 ? std::llround(soundEnd * plan.audio.sampleRate) : -1;
            sound = std::make_unique<SoundEncoder>(plan.audio, *inputs.sound, output, s.volume, maxSamples);
        }
        output.writeHeader(&muxerOptions);
        for (const AVDictionaryEntry* e = nullptr; (e = av_dict_get(muxerOptions, "", e, AV_DICT_IGNORE_SUFFIX));)
            note(std::string("the ") + plan.format->name + " container has no option " + e->key + "; ignored");
    } catch (...) {
        av_dict_free(&muxerOptions);
        throw;
    }
    av_dict_free(&muxerOptions);

    int64_t framesDue = 0;
    if (picture) {
        framesDue = pictureFrames;
        progress.Frames(0, framesDue);
        PicturePump pump(inputs.picture, plan.video, pictureFrames, sourceRate);
        double frameSeconds = av_q2d(av_inv_q(plan.video.frameRate));
        while (AVFrame* frame = pump.next()) {
            int64_t index = frame->pts;
            try {
                picture->encode(frame);
            } catch (...) {
                av_frame_free(&frame);
                throw;
            }
            av_frame_free(&frame);
            progress.Frames(index + 1, framesDue);
            // Keep the sound level with the picture so the muxer need not hold much back.
            if (sound) sound->encodeUntil((index + 1) * frameSeconds);
        }
        picture->encode(nullptr);
    }
    if (sound) sound->finish();
    output.finish();
    progress.End(framesDue, framesDue);
}

}  // namespace vcore
