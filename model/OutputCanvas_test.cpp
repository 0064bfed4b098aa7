/*
 * Checks the canvas functions against tables of cases. Each case becomes a MakeJob through JobFor,
 * and the result of VideoCanvas, of CanvasOf with the preview flag set, or of PictureAreaOf is
 * compared with the expected frame size and pixel shape. SCOPED_TRACE puts the case's name or size
 * on any failure, so one broken row in a table can be found without stopping the others.
 */
#include "model/OutputCanvas.h"

#include <gtest/gtest.h>

namespace velora {
namespace {

// One row of job inputs with the coded size and pixel aspect expected back; the preview table
// reuses it with zeros in the expected fields, which it never reads.
struct CanvasCase {
    const char* name;
    int family;
    const char* videoCodec;  // as the job carries it
    int width, height;       // the chosen size
    double frameRate;
    const char* aspect;
    int expectedWidth, expectedHeight, pixelNum, pixelDen;
};

// The video's frame: the size the conversion core will code and the pixel shape it will signal.
const CanvasCase kVideoCases[] = {
    {"square pixels at HD", 5, "libx264", 1920, 1080, 29.97, "16:9", 1920, 1080, 1, 1},
    {"the largest size", 5, "libx264", 3840, 2160, 29.97, "16:9", 3840, 2160, 1, 1},
    {"4:3 shown on a 16:9 frame", 5, "libx264", 1920, 1080, 29.97, "4:3", 1920, 1080, 3, 4},
    {"PAL DVD at 4:3", 3, "pal-dvd", 720, 576, 25, "4:3", 720, 576, 16, 15},
    {"PAL DVD at 16:9", 3, "pal-dvd", 720, 576, 25, "16:9", 720, 576, 64, 45},
    {"the disc standard sets the size over the list", 3, "pal-dvd", 352, 240, 25, "4:3", 720, 576, 16, 15},
    {"a standard without its norm takes it from the rate", 3, "dvd", 720, 576, 29.97, "4:3", 720, 480, 8, 9},
    {"NTSC SVCD", 3, "ntsc-svcd", 480, 480, 29.97, "4:3", 480, 480, 4, 3},
    {"PAL VCD", 3, "pal-vcd", 352, 288, 25, "4:3", 352, 288, 12, 11},
    {"a plain MPEG-2 codec keeps the chosen size", 3, "mpeg2video", 640, 480, 25, "4:3", 640, 480, 1, 1},
    {"H.263 takes its nearest picture format", 9, "h263", 192, 144, 15, "4:3", 176, 144, 12, 11},
    {"H.263+ codes sizes in fours", 7, "h263p", 350, 238, 25, "4:3", 352, 240, 10, 11},
    {"odd sizes become even", 5, "libx264", 641, 481, 25, "4:3", 640, 480, 1, 1},
    {"Flash carries no pixel shape", 6, "swf", 480, 480, 29.97, "4:3", 480, 480, 1, 1},
    {"no aspect chosen means square pixels", 5, "mpeg4", 192, 144, 29.97, "", 192, 144, 1, 1},
    {"a size that cannot be read falls back to 720 x 576", 5, "mpeg4", 0, 0, 25, "4:3", 720, 576, 16, 15},
};

// Sets only the fields the cases vary; everything else stays as the value-initialized MakeJob
// leaves it.
MakeJob JobFor(const CanvasCase& c) {
    MakeJob job{};
    job.formatFamily = c.family;
    CopyField(job.videoCodec, c.videoCodec);
    job.width = c.width;
    job.height = c.height;
    job.frameRate = c.frameRate;
    CopyField(job.aspect, c.aspect);
    return job;
}

// In the PAL DVD rows the frame keeps 720 x 576 and only the pixel shape changes with the aspect:
// 16/15 for 4:3, 64/45 for 16:9.
TEST(OutputCanvas, IsTheFrameTheVideoIsCodedInWithThePixelShapeItSignals) {
    for (const CanvasCase& c : kVideoCases) {
        SCOPED_TRACE(c.name);
        const Canvas canvas = VideoCanvas(JobFor(c));
        EXPECT_EQ(canvas.width, c.expectedWidth);
        EXPECT_EQ(canvas.height, c.expectedHeight);
        EXPECT_EQ(canvas.pixelAspectNum, c.pixelNum);
        EXPECT_EQ(canvas.pixelAspectDen, c.pixelDen);
    }
}

// The preview shows the video's displayed shape in square pixels, at most 1280 wide and never
// larger than the video.
TEST(OutputCanvas, PreviewHasTheDisplayedShapeInSquarePixels) {
    struct PreviewCase {
        const char* name;
        CanvasCase video;
        int width, height;
    };
    // The expected sizes are the coded width times the pixel aspect: 720 x 16/15 = 768 and 720 x
    // 64/45 = 1024 at height 576; HD and 4K shrink to the 1280 limit, giving 1280 x 720 for 16:9.
    const PreviewCase cases[] = {
        {"HD is made smaller", {"", 5, "h264", 1920, 1080, 25, "16:9", 0, 0, 0, 0}, 1280, 720},
        {"4K is made smaller", {"", 5, "h264", 3840, 2160, 25, "16:9", 0, 0, 0, 0}, 1280, 720},
        {"PAL DVD at 4:3", {"", 3, "pal-dvd", 720, 576, 25, "4:3", 0, 0, 0, 0}, 768, 576},
        {"PAL DVD at 16:9", {"", 3, "pal-dvd", 720, 576, 25, "16:9", 0, 0, 0, 0}, 1024, 576},
        {"a small video stays small", {"", 5, "mpeg4", 192, 144, 25, "4:3", 0, 0, 0, 0}, 192, 144},
    };
    for (const PreviewCase& c : cases) {
        SCOPED_TRACE(c.name);
        MakeJob job = JobFor(c.video);
        // The flag makes CanvasOf take the preview's frame; it is reset below to check that
        // CanvasOf then gives the video's frame, compared on its height.
        job.preview = 1;
        const Canvas canvas = CanvasOf(job);
        EXPECT_EQ(canvas.width, c.width);
        EXPECT_EQ(canvas.height, c.height);
        EXPECT_EQ(canvas.pixelAspectNum, 1);
        EXPECT_EQ(canvas.pixelAspectDen, 1);
        job.preview = 0;
        EXPECT_EQ(CanvasOf(job).height, VideoCanvas(job).height);
    }
}

TEST(OutputCanvas, PictureAreaIsTheSameShareOfTheFrameAsDisplayed) {
    struct AreaCase {
        Canvas canvas;
        int width, height;
    };
    // The area is about 0.8 of the displayed width and height, rounded: 720 x 64/45 = 1024
    // displayed, so 819; 176 x 12/11 = 192 displayed, so 154, and 144 gives 116.
    const AreaCase cases[] = {
        {{720, 576, 1, 1}, 576, 462},
        {{1920, 1080, 1, 1}, 1536, 866},
        {{720, 576, 64, 45}, 819, 462},
        {{176, 144, 12, 11}, 154, 116},
    };
    for (const AreaCase& c : cases) {
        // AreaCase has no name, so the trace shows the canvas size instead.
        SCOPED_TRACE(std::to_string(c.canvas.width) + "x" + std::to_string(c.canvas.height));
        const PictureArea area = PictureAreaOf(c.canvas);
        EXPECT_EQ(area.width, c.width);
        EXPECT_EQ(area.height, c.height);
    }
}

}  // namespace
}  // namespace velora
