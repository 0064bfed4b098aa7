// The image-preparation script run end to end, the way the frame pass runs it: every frame
// pulled once, in order, and the ebmp frame files checked by their pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/avs/ScriptRunner.h"
#include "core/filters/Ebmp.h"
#include "core/filters/testdata/Fixtures.h"

namespace vcore {
namespace {

// SfSize fits a picture inside SFW x SFH, keeping its aspect and dividing the width by PA; it
// resizes only when the size changes. For example, 1600x1200 gives h = 1200*576/1600 = 432 and w =
// 576, and 800x1200 gives w = 800*462/1200 = 308 and h = 462. mlif rounds down to a multiple of 4.
// AddBack centres the foreground on the background through the foreground's alpha.
const char* const kFunctions =
    "function SfSize(image, int SFW, int SFH, float PA)\n{\na = image\nw= Width(a)\nh= Height(a)\n"
    "h = (w > SFW) ? h * SFW/float(w) : h\nw = (w > SFW) ? SFW : w\n"
    "w = (h > SFH) ? w * SFH/float(h) : w\nh = (h > SFH) ? SFH : h\n"
    "w = (w/PA < 1) ? 1 : round(w/PA)\nh = (h < 1) ? 1 : round(h)\n"
    "return ((Width(a) != w) || (Height(a) != h)) ? a.LanczosResize(w, h) : a\n}\n"
    "function mlif (val mfour)\n{\nreturn (int(mfour/4))*4\n}\n"
    "function AddBack(clip imagef, clip imageb, int dur)\n{\nb = imageB\nf = imageF\n"
    "x = (width(b)/2)-(width(f)/2)\ny = (height(b)/2)-(height(f)/2)\n"
    "c= overlay(b,f,x,y,mask=showalpha(f.converttorgb32()), mode=\"blend\")\nreturn c\n}\n";
// These definitions follow the ImageWriter line, yet the script's clip is still the ImageWriter
// result, so definitions after the last expression must not change it.
const char* const kTrailingFunctions =
    "function AddAlphaBack(clip imagef, clip imageb)\n{\nb = imageB\nf = imageF\n"
    "x = (width(b)/2)-(width(f)/2)\ny = (height(b)/2)-(height(f)/2)\n"
    "c = Layer(b,f,\"add\",255,x,y)#,0,use_chroma=true)\nreturn c\n}\n"
    "function SafeSizeKB(image, int SFW, int SFH)\n{\na = image \nw= Width(a)\nh= Height(a)\n"
    "h = (w > SFW) ? mlif(h * SFW/float(w)) : h\nw = (w > SFW) ? SFW : w \n"
    "w = (h > SFH) ? mlif(w * SFH/float(h)) : w\nh = (h > SFH) ? SFH : h\n"
    "return ((Width(a) != w) || (Height(a) != h)) ? a.LanczosResize(mlif(w), mlif(h)) : a\n}\n";

// The script as the program writes it for these pictures.
std::string ImageScript(const std::string& programFolder, const std::string& plugin, const std::vector<std::string>& pictures,
                        const std::string& workFolder) {
    std::ostringstream s;
    // The first picture is added twice (imgout + imgout), so N pictures give N+1 frames. The test
    // therefore expects pictures.size() + 1 frames and files.
    s << "LoadPlugin(\"" << plugin << "\")\nSFH = 462\nSFW = 576\nSfAH = mlif(462)\nSfAW = mlif(576)\nSfPA = 1.0/1\n"
      << "bgname =\"" << programFolder << "bg.jpg\"\nSafebH = 576\nSafebW = 720\nrate = 25\n"
      << "bgname = LanczosResize(imagesource(bgname,1,1,rate),SafeBW,safeBH)\n"
      << "fgname=\"" << pictures[0] << "\"\n"
      << "fgname = SfSize(imagesource(fgname,1,1,pixel_type=\"RGB32\",rate),SFW,SFH,SfPA)\n"
      << "imgout = AddBack(fgname,bgname,1)\nfgname = nop()\nimgout = imgout + imgout\n";
    // Each further picture is fitted, centred on the same background and appended.
    for (size_t k = 1; k < pictures.size(); ++k)
        s << "fgname=\"" << pictures[k] << "\"\n"
          << "fgname = SfSize(imagesource(fgname,1,1,pixel_type=\"RGB32\",rate),SFW,SFH,SfPA)\n"
          << "imgout = imgout + AddBack(fgname,bgname,1)\nfgname = nop()\n";
    // ImageWriter writes frames 0 through pictures.size(), converted to YV12, as work/velora plus
    // the six-digit number with the ".ebmp" extension.
    s << kFunctions << "imgout = imgout.converttoyv12()\nimgout.ImageWriter("
      << "\"" << workFolder << "/velora\",0," << pictures.size() << ",\"ebmp\")\n"
      << kTrailingFunctions;
    return s.str();
}

// It starts inverted, so a frame with no bright pixel gives a negative width and height instead of
// a box.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

// Where the luma is bright: the white pictures on the dark background.
Box BrightBox(const Frame& f) {
    Box b;
    // Only plane 0 (luma) is scanned. The threshold 140 lies between white (235 in TV range) and
    // the background's luma of about 50.
    for (int y = 0; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x)
            if (f.data(0)[y * f.pitch(0) + x] > 140) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

class ImagePreparation : public testing::PictureFolder {
protected:
    void SetUp() override {
        PictureFolder::SetUp();
        // The path ends in a slash because the script appends "bg.jpg" to the program folder
        // directly.
        program = path("program") + "/";
        work = path("work");
        std::filesystem::create_directories(program);
        std::filesystem::create_directories(work);
        // A small dark background: the script stretches it to 720x576.
        make("program/bg.jpg", "color=0x282828:s=360x288:d=1", "-q:v 2");
    }
    std::string writeScript(const std::vector<std::string>& pictures, const std::string& plugin = VCORE_TEST_PLUGIN,
                            const std::string& name = "velora.avs") {
        // Each call rewrites the named script, so cases that need several scripts pass different
        // names.
        std::ofstream(path("work/" + name)) << ImageScript(program, plugin, pictures, work);
        return path("work/" + name);
    }
    // What the frame pass does: every frame of the script's clip once, in order.
    int runFramePass(const std::string& script) {
        LoadedScript loaded = LoadScriptFile(script);
        // The frames are pulled for their side effect: ImageWriter writes a file only when its
        // frame is requested.
        for (int n = 0; n < loaded.clip->info().numFrames; ++n) loaded.clip->getFrame(n);
        return loaded.clip->info().numFrames;
    }
    std::string frameFile(int n) const {
        char name[32];
        // Matches the name ImageWriter builds from its "velora" prefix, the %06d frame number and
        // the type.
        std::snprintf(name, sizeof name, "/velora%06d.ebmp", n);
        return work + name;
    }
    std::string program, work;
};

TEST_F(ImagePreparation, FitsAndCentresEveryPictureOnTheBackground) {
    // Stored 400x200 with orientation 6, it is read upright as 200x400. That fits unchanged, as
    // the last expected entry shows.
    std::string rotated = make("stored400x200.jpg", "color=white:s=400x200:d=1", "-q:v 2");
    std::vector<std::string> pictures = {
        make("p1600x1200.jpg", "color=white:s=1600x1200:d=1", "-q:v 2"),
        make("p800x1200.jpg", "color=white:s=800x1200:d=1", "-q:v 2"),
        make("p600x400.png", "color=white:s=600x400:d=1"),
        make("p500 x300 with blanks.jpg", "color=white:s=500x300:d=1", "-q:v 2"),
        make("alpha.png", "color=white:s=200x100,format=rgba,geq=r=255:g=255:b=255:a='if(between(X,50,149)*between(Y,25,74),255,0)'"),
        make("grey.jpg", "color=0xE0E0E0:s=300x200:d=1,format=gray", "-q:v 2"),
        withOrientation(rotated, "rotated.jpg", 6),
    };
    // Upright fitted size of each slide, and the opaque part's offset inside it.
    struct Expect {
        int width, height, opaqueLeft, opaqueTop, opaqueWidth, opaqueHeight;
    };
    // Each entry is the SfSize result for the matching picture. The alpha picture shows only its
    // opaque 100x50 middle, at offset 50, 25.
    const Expect expected[] = {
        {576, 432, 0, 0, 576, 432}, {308, 462, 0, 0, 308, 462}, {576, 384, 0, 0, 576, 384}, {500, 300, 0, 0, 500, 300},
        {200, 100, 50, 25, 100, 50}, {300, 200, 0, 0, 300, 200}, {200, 400, 0, 0, 200, 400},
    };

    EXPECT_EQ(runFramePass(writeScript(pictures)), int(pictures.size()) + 1);

    int files = 0;
    // Only .ebmp files are counted; the script itself lies in the same folder.
    for (const auto& entry : std::filesystem::directory_iterator(work)) files += entry.path().extension() == ".ebmp";
    EXPECT_EQ(files, int(pictures.size()) + 1);
    // The background check compares against 0x28 mapped to TV range: 40*219/255 + 16 is about 50,
    // within 4 to allow for JPEG and resampling.
    for (int n = 0; n <= int(pictures.size()); ++n) {
        SCOPED_TRACE("frame " + std::to_string(n));
        EbmpFacts facts = ReadEbmpFacts(frameFile(n));
        EXPECT_EQ(facts.width, 720);
        EXPECT_EQ(facts.height, 576);
        EXPECT_EQ(facts.pixelType, PixelType::YV12);
        auto frame = ReadEbmp(frameFile(n));
        // Frames 0 and 1 both show the first picture.
        const Expect& e = expected[n == 0 ? 0 : n - 1];
        Box box = BrightBox(*frame);
        // The same integer centring AddBack uses. For example, 308 wide gives 360 - 154 = 206.
        int left = 720 / 2 - e.width / 2, top = 576 / 2 - e.height / 2;
        EXPECT_EQ(box.left, left + e.opaqueLeft);
        EXPECT_EQ(box.top, top + e.opaqueTop);
        EXPECT_EQ(box.width(), e.opaqueWidth);
        EXPECT_EQ(box.height(), e.opaqueHeight);
        // The background shows around the picture (and through its transparent parts).
        EXPECT_NEAR(frame->data(0)[5 * frame->pitch(0) + 5], 0x28 * 219 / 255 + 16, 4);
    }
}

TEST_F(ImagePreparation, OneSlideGivesTwoFrameFiles) {
    std::vector<std::string> pictures = {make("only.jpg", "color=white:s=640x480:d=1", "-q:v 2")};
    EXPECT_EQ(runFramePass(writeScript(pictures)), 2);
    Box first = BrightBox(*ReadEbmp(frameFile(0))), second = BrightBox(*ReadEbmp(frameFile(1)));
    // 640x480 is fitted to 576x432, and both copies of the one slide show it.
    EXPECT_EQ(first.width(), 576);
    EXPECT_EQ(second.width(), 576);
    EXPECT_EQ(first.height(), 432);
    // Two frames give two files: ImageWriter's range ends at the clip's length.
    EXPECT_FALSE(std::filesystem::exists(frameFile(2)));
}

TEST_F(ImagePreparation, FailuresNameTheirCause) {
    std::string good = make("good.jpg", "color=white:s=64x48:d=1");
    struct Case {
        std::string script;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {writeScript({good, path("missing picture.jpg")}, VCORE_TEST_PLUGIN, "missing.avs"), {"missing picture.jpg", "missing.avs", "line 18"}},
        {writeScript({good}, path("no-such-plugin.dll"), "plugin.avs"), {"LoadPlugin", "no-such-plugin.dll", "plugin.avs", "line 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parts.front());
        try {
            // The error may come from loading the script or from pulling frames; both are inside
            // the try.
            runFramePass(c.script);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            for (const auto& part : c.parts) EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
        }
    }
}

TEST_F(ImagePreparation, PluginFunctionsAreCallable) {
    std::ofstream(path("work/plugin.avs")) << "LoadPlugin(\"" VCORE_TEST_PLUGIN "\")\n"
                                              "LoadPlugin(\"" VCORE_TEST_PLUGIN "\")\n"  // a second load is harmless
                                              "BlankClip(length=TestPluginTwice(21))\nTestPluginFirstFrame()";
    LoadedScript s = LoadScriptFile(path("work/plugin.avs"));
    EXPECT_EQ(s.clip->info().numFrames, 1);
    std::ofstream(path("work/twice.avs")) << "LoadPlugin(\"" VCORE_TEST_PLUGIN "\")\nBlankClip(length=TestPluginTwice(21))";
    EXPECT_EQ(LoadScriptFile(path("work/twice.avs")).clip->info().numFrames, 42);
}

TEST_F(ImagePreparation, TheProgramsZoomPluginLoads) {
    std::string zoom = std::string(VELORA_BIN_DIR) + "/zoom.dll";
    // The test is skipped, not failed, when the program's own plugin was not built next to the
    // tests.
    if (!std::filesystem::exists(zoom)) GTEST_SKIP() << "zoom.dll is not built in " << VELORA_BIN_DIR;
    std::ofstream(path("work/zoom.avs")) << "LoadPlugin(\"" << zoom << "\")\nBlankClip(length=3)";
    EXPECT_EQ(LoadScriptFile(path("work/zoom.avs")).clip->info().numFrames, 3);
}

}  // namespace
}  // namespace vcore
