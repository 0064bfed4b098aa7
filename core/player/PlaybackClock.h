// Where the show stands, in seconds from its first frame. With sound it is the sound that has
// been heard, so that pictures and sound stay together; without sound it is the wall clock.
#pragma once

#include <functional>

namespace vplay {

class AudioOutput;

class PlaybackClock {
public:
    using WallClock = std::function<double()>;  // seconds, any origin

    // `audio` may be null: then the wall clock leads.
    explicit PlaybackClock(const AudioOutput* audio, WallClock wallClock = SteadySeconds);

    void start();
    double now() const;
    // A frame due at `showTime` has just been shown. Without sound, a frame shown more than
    // `tolerance` late (a slow frame) moves the clock back to it, so that the frames after it
    // keep their spacing instead of rushing to catch up. The sound clock never moves.
    void shown(double showTime, double tolerance);

    static double SteadySeconds();

private:
    const AudioOutput* audio_;
    WallClock wallClock_;
    double origin_ = 0;
};

}  // namespace vplay
