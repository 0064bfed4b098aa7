/*
 * now() reads the sound's played seconds when audio is present, else the wall clock minus an
 * origin that start() sets and shown() pushes forward.
 */
#include "core/player/PlaybackClock.h"

#include <chrono>

#include "core/player/AudioOutput.h"

namespace vplay {

double PlaybackClock::SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

PlaybackClock::PlaybackClock(const AudioOutput* audio, WallClock wallClock)
    : audio_(audio), wallClock_(std::move(wallClock)) {}

void PlaybackClock::start() { origin_ = wallClock_(); }

double PlaybackClock::now() const { return audio_ ? audio_->playedSeconds() : wallClock_() - origin_; }

void PlaybackClock::shown(double showTime, double tolerance) {
    if (audio_) return;
    const double late = now() - showTime;
    // The origin moves by the whole lateness: due 0.08, read at 0.58, so now() then returns 0.08.
    if (late > tolerance) origin_ += late;
}

}  // namespace vplay
