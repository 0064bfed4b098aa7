// The one request that travels from the window (or the batch mode) to the making worker,
// the script writers and the converter driver. A snapshot: built once per Make or Preview.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace velora {

constexpr int kPathField = 1025;   // paths and codec names: at most 1024 characters
constexpr int kTextField = 256;    // subtitles and metadata: at most 255 characters
constexpr int kNameField = 128;    // transition names: at most 127 characters

struct SlideRecord {
    char imagePath[kPathField];
    int32_t expositionFrames;
    int32_t transitionFrames;
    char subtitle[kTextField];
    // The transition after this slide: a script name in the plugin folder without ".avs";
    // empty for the next one of the cycle.
    char transitionName[kNameField];
    // How the picture moves while it is on screen: a SlideMotion value; 0 for a still.
    int32_t motion;
};

// How the music plays under the show. Plain numbers, as the whole record is.
struct MusicPlay {
    int32_t fadeInTenths;   // tenths of a second; 0: the music starts at full level
    int32_t fadeOutTenths;  // tenths of a second, ending with the sound; 0: no fade-out
    int32_t loop;           // 1: music shorter than the show plays again until the show ends
    int32_t runsOn;         // 1: the earlier ending, 3 s past the last picture and never faded out
};

// What a new show gets: a 2 s fade-out that ends with the last picture.
inline constexpr MusicPlay kDefaultMusicPlay{0, 20, 0, 0};

// How the subtitles look. A zeroed record (no font, size 0) stands for the default look.
struct SubtitleLook {
    char font[kTextField];  // a font family name; fontconfig finds the nearest installed one
    int32_t size;           // letter size in 180ths of the picture height, as the style scales it
    int32_t colour;         // 0xRRGGBB of the letters
    int32_t outline;        // width of the dark outline, in the units of size
    int32_t position;       // 0 bottom, 1 top, 2 middle (centred across, always)
};

struct MakeJob {
    SlideRecord* slides;
    int32_t slideCount;
    char videoCodec[kPathField];
    int32_t totalSeconds;
    int32_t videoBitrate;
    double frameRate;
    char aspect[kTextField];
    int32_t width;
    int32_t height;
    int32_t variant;
    char audioCodec[kPathField];
    double audioBitrate;
    double sampleRate;
    int32_t channels;
    int32_t volume;
    char author[kTextField];
    char album[kTextField];
    char copyright[kTextField];
    char comment[kTextField];
    int32_t formatFamily;
    char outputPath[kPathField];
    char musicPath[kPathField];
    MusicPlay music;
    SubtitleLook subtitles;
    // 1 when the job was built for the preview: its frames are counted at the preview's rate
    // and its pictures are drawn on the preview's frame (model/OutputCanvas.h).
    int32_t preview;
};

// Frees the slide block (allocated zeroed with calloc by the job building) and forgets it.
inline void ReleaseSlides(MakeJob& job) {
    std::free(job.slides);
    job.slides = nullptr;
}

// Copies text into a fixed field, cut to the field and always terminated. A cut never splits a
// UTF-8 character: half a character would reach the subtitle file as a broken byte sequence.
template <int N>
void CopyField(char (&field)[N], const char* text) {
    int i = 0;
    if (text) {
        for (; i < N - 1 && text[i]; ++i) field[i] = text[i];
        if (text[i])
            while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
    }
    field[i] = '\0';
}

}  // namespace velora
