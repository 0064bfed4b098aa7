// ImageSource: the picture formats FFmpeg reads, transparency, grey pictures, EXIF orientation,
// numbered ebmp sequences with gaps, failures, and the reduced-scale fit.
#include <gtest/gtest.h>

#include <cmath>

#include "core/avs/DecodeAhead.h"
#include "core/filters/LanczosResampler.h"
#include "core/filters/PictureDecoder.h"
#include "core/filters/testdata/Fixtures.h"
#include "core/filters/testdata/TestClips.h"

namespace vcore {
namespace {

using testing::Evaluate;

struct Bgra {
    int b, g, r, a;
};
// Pixels are stored blue, green, red (then alpha for RGB32); RGB24 reports alpha as 255.
Bgra PixelAt(const Frame& f, int x, int y) {
    const uint8_t* p = f.data(0) + size_t(y) * f.pitch(0) + x * (f.pixelType() == PixelType::RGB32 ? 4 : 3);
    return {p[0], p[1], p[2], f.pixelType() == PixelType::RGB32 ? p[3] : 255};
}
// The loose thresholds leave room for JPEG loss and the GIF palette.
bool IsRed(Bgra p) { return p.r > 200 && p.g < 60 && p.b < 60; }
bool IsBlue(Bgra p) { return p.b > 200 && p.g < 60 && p.r < 60; }

class ImageSourceTest : public testing::PictureFolder {
protected:
    ClipRef source(const std::string& file, const std::string& pixelType = "RGB32") {
        // Start and end are both 1, so the clip has one frame at 25 fps.
        return Evaluate(env, "ImageSource(\"" + file + "\", 1, 1, 25, pixel_type=\"" + pixelType + "\")");
    }
    ScriptEnvironment env;
};

TEST_F(ImageSourceTest, ReadsEveryPictureFormat) {
    const std::pair<const char*, const char*> formats[] = {
        {"rb.jpg", "-q:v 2"}, {"rb.png", ""}, {"rb.bmp", ""}, {"rb.tif", ""}, {"rb.gif", "-pix_fmt rgb8"},
    };
    for (const auto& [name, options] : formats) {
        SCOPED_TRACE(name);
        // Red fills the left side and blue the right, as the checks at x 10 and 70 show.
        ClipRef c = source(makeRedBlue(name, 80, 40, options));
        ASSERT_EQ(c->info().width, 80);
        ASSERT_EQ(c->info().height, 40);
        EXPECT_EQ(c->info().pixelType, PixelType::RGB32);
        EXPECT_EQ(c->info().numFrames, 1);
        FrameRef f = c->getFrame(0);
        EXPECT_TRUE(IsRed(PixelAt(*f, 10, 20)));
        EXPECT_TRUE(IsBlue(PixelAt(*f, 70, 20)));
        EXPECT_EQ(PixelAt(*f, 70, 20).a, 255);  // opaque pictures are opaque
    }
    EXPECT_EQ(source(path("rb.png"), "rgb24")->info().pixelType, PixelType::RGB24);
}

TEST_F(ImageSourceTest, KeepsTransparencyAndGrey) {
    // Alpha is 0 on the left half and 255 from x 40 on.
    std::string png = make("alpha.png", "color=blue:s=80x40,format=rgba,geq=r=0:g=0:b=255:a='if(gte(X,40),255,0)'");
    FrameRef f = source(png)->getFrame(0);
    EXPECT_EQ(PixelAt(*f, 10, 20).a, 0);
    EXPECT_EQ(PixelAt(*f, 70, 20).a, 255);

    std::string grey = make("grey.jpg", "testsrc2=s=64x48:d=1,format=gray", "-q:v 2");
    FrameRef g = source(grey, "rgb24")->getFrame(0);
    for (int x = 0; x < 64; x += 7) {
        Bgra p = PixelAt(*g, x, 20);
        // A grey source must give equal blue, green and red in every checked pixel.
        EXPECT_TRUE(p.b == p.g && p.g == p.r) << x;
    }
}

TEST_F(ImageSourceTest, ShowsPhotosUpright) {
    std::string plain = makeRedBlue("plain.jpg", 80, 40, "-q:v 2");
    struct Case {
        int orientation;
        bool topRed;  // after turning, which colour is on top
    };
    // Orientations 6 and 8 both turn 80x40 into 40x80; 6 brings red to the top and 8 brings blue.
    const Case cases[] = {{6, true}, {8, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        ClipRef turned = source(withOrientation(plain, "turned" + std::to_string(c.orientation) + ".jpg", c.orientation));
        ASSERT_EQ(turned->info().width, 40);
        ASSERT_EQ(turned->info().height, 80);
        FrameRef f = turned->getFrame(0);
        EXPECT_EQ(IsRed(PixelAt(*f, 20, 10)), c.topRed);
        EXPECT_EQ(IsBlue(PixelAt(*f, 20, 70)), c.topRed);
        // Fitted through the reduced path it stays upright as well.
        ClipRef fitted = Evaluate(env, "LanczosResize(ImageSource(\"" + path("turned" + std::to_string(c.orientation) + ".jpg") +
                                           "\", 1, 1, 25, pixel_type=\"RGB32\"), 20, 40)");
        FrameRef small = fitted->getFrame(0);
        EXPECT_EQ(IsRed(PixelAt(*small, 10, 5)), c.topRed);
    }
    // Orientation 2 mirrors the picture, putting blue on the left.
    ClipRef mirrored = source(withOrientation(plain, "mirrored.jpg", 2));
    EXPECT_TRUE(IsBlue(PixelAt(*mirrored->getFrame(0), 10, 20)));
}

TEST_F(ImageSourceTest, FailuresNameTheFile) {
    // The file exists but is no picture; the error must still name the file and the filter.
    std::ofstream(path("broken.jpg")) << "not a picture at all";
    const std::string files[] = {path("missing.jpg"), path("broken.jpg")};
    for (const auto& file : files) {
        try {
            source(file)->getFrame(0);
            ADD_FAILURE() << file;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("ImageSource"), std::string::npos) << e.what();
        }
    }
}

TEST_F(ImageSourceTest, NumberedEbmpSequenceShowsGapsBlack) {
    ClipRef writer = Evaluate(env, "BlankClip(length=4, width=16, height=8, pixel_type=\"YV12\", color_yuv=$508080)\n"
                                   "ImageWriter(\"" + path("seq") + "\", 0, 3, \"ebmp\")");
    // Frame 2 is never pulled, so its file is never written, leaving a gap.
    for (int n : {0, 1, 3}) writer->getFrame(n);  // frame 2 is never written
    ClipRef seq = Evaluate(env, "ImageSource(\"" + path("seq%06d.ebmp") + "\", 0, 3, 25.0)");
    ASSERT_EQ(seq->info().numFrames, 4);
    EXPECT_EQ(seq->info().pixelType, PixelType::YV12);
    EXPECT_EQ(seq->info().width, 16);
    EXPECT_EQ(seq->getFrame(1)->data(0)[0], 0x50);
    // A gap frame is black: luma 16.
    EXPECT_EQ(seq->getFrame(2)->data(0)[0], 16);
    EXPECT_EQ(seq->getFrame(3)->data(0)[5], 0x50);
    // Starting at 5, the first file is missing. A pattern with %s instead of a number fails as
    // well.
    EXPECT_THROW(Evaluate(env, "ImageSource(\"" + path("seq%06d.ebmp") + "\", 5, 6)"), Error);
    EXPECT_THROW(Evaluate(env, "ImageSource(\"" + path("seq%s.ebmp") + "\", 0, 3)"), Error);
}

TEST_F(ImageSourceTest, ReducedScaleFitLooksLikeTheFullFit) {
    std::string photo = make("photo.jpg", "testsrc2=s=1600x1200:d=1", "-q:v 2");
    ClipRef fitted = Evaluate(env, "LanczosResize(ImageSource(\"" + photo + "\", 1, 1, 25, pixel_type=\"RGB32\"), 576, 432)");
    // The decode-ahead starts after the clip is built, so the fit is already announced when the
    // job runs.
    env.decodeAhead()->start(2);
    FrameRef reduced = fitted->getFrame(0);
    ASSERT_EQ(reduced->width(), 576);
    ASSERT_EQ(reduced->height(), 432);
    // The reference is decoded at full scale with orientation 1 (not turned) and resampled with 3
    // taps.
    auto full = DecodePicture(photo, PixelType::RGB32, 0, 1);
    auto reference = LanczosResample(*full, SourceWindow{0, 0, 1600, 1200}, 576, 432, 3);
    double total = 0;
    for (int y = 0; y < 432; ++y)
        for (int x = 0; x < 576 * 4; ++x)
            total += std::abs(int(reduced->data(0)[y * reduced->pitch(0) + x]) - int(reference->data(0)[y * reference->pitch(0) + x]));
    // The mean absolute difference per byte must stay below 4.
    EXPECT_LT(total / (576.0 * 432 * 4), 4.0);
}

}  // namespace
}  // namespace vcore
