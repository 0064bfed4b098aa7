// What one run of the conversion core is asked to do, after its command line has been read.
// Values keep the caller's meaning (bits per second, pixels, hertz); choosing encoders and
// mending combinations a codec or container cannot take happens later, in OutputPlan.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vcore {

struct Rational {
    int num = 0;
    int den = 0;
    bool isSet() const { return num > 0 && den > 0; }
    double value() const { return den ? double(num) / den : 0.0; }
};

// A tuning word as it stood on the command line ("-me_range", "16"); mapped to the chosen
// encoder's options only when that encoder is known.
struct TuningWord {
    std::string word;
    std::string value;
};

struct EncodeSettings {
    std::vector<std::string> inputs;
    std::string output;
    bool overwrite = false;
    double durationLimit = 0;  // seconds; 0: no limit
    std::string progressTarget;  // -progress: a file or "pipe:<fd>"; empty: no report

    // Picture.
    std::string videoCodec;  // as asked, classic names included; empty: the container's choice
    std::string videoTag;    // FourCC asked with -vtag
    int64_t videoBitrate = 0;
    int width = 0, height = 0;  // 0: the source's size
    Rational frameRate;          // unset: the source's rate
    Rational displayAspect;
    std::string pixelFormat;
    int gopSize = -1;
    int64_t maxRate = 0, minRate = 0, bufferSize = 0;
    std::vector<TuningWord> videoTuning;

    // Sound.
    std::string audioCodec;
    int64_t audioBitrate = 0;
    int channels = 0;    // 0: the source's
    int sampleRate = 0;  // 0: the source's
    int volume = 256;    // 256 leaves the loudness unchanged
    std::string audioProfile;
    // How the music is shaped (see MusicShaping.h): fades in seconds (0: none), looping a
    // short music up to the end of the sound, and ending the sound with the picture's last frame.
    double fadeInSeconds = 0;
    double fadeOutSeconds = 0;
    bool loopSound = false;
    bool soundEndsWithPicture = false;

    // Container.
    std::string format;  // -f; empty: guessed from the output name
    int packetSize = 0;
    int64_t muxRate = 0;
    double muxPreload = -1;  // seconds; < 0: the muxer's default
    bool bitexact = false;
    std::vector<std::pair<std::string, std::string>> metadata;
};

}  // namespace vcore
