// The one request that travels from the window (or the batch mode) to the making worker,
// the script writers and the converter driver. A snapshot: built once per Make or Preview.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace velora {

constexpr int kPathField = 1025;   // paths and codec names: at most 1024 characters
constexpr int kTextField = 256;    // subtitles and metadata: at most 255 characters

// The one path separator of this platform, written wherever a path is put together (folders
// end in it, work folder and file names are joined with it).
constexpr char kPathSeparator = '/';

struct SlideRecord {
    char imagePath[kPathField];
    int32_t expositionFrames;
    int32_t transitionFrames;
    char subtitle[kTextField];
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
