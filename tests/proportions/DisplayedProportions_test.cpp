// Pictures as the viewer sees them: for every output family with its defaults and for the
// sizes that matter most, a show of drawn ellipses goes through the real frame pass and final
// encode, and the decoded video is measured by ffmpeg and ffprobe, which we did not write.
// Each picture is a black ellipse inscribed in a white field of the picture's own shape; on
// screen (coded size times the sample aspect ratio) the ellipse must keep that shape, sit in
// the middle of the frame and have the size the fitting rule gives it: the picture fitted
// into its area of the frame (four fifths of the width, 462/576 of the height, in displayed
// pixels) and never enlarged.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "COMMON/CEncoderCntl.h"
#include "core/encode/TestMedia.h"
#include "app/BatchMode.h"
#include "model/BuildMakeJob.h"
#include "model/JobChoices.h"
#include "model/OptionModel.h"

namespace {

namespace fs = std::filesystem;

const fs::path kProgramFolder = VELORA_BIN_DIR;

std::string Quoted(const std::string& text) { return vcore::test::ShellQuoted(text); }
// Runs a shell command line; returns its exit status and what it wrote on stdout.
int Shell(const std::string& command, std::string* output = nullptr) { return vcore::test::RunForOutput(command, output); }

// The pictures of every show, in slide order: the shapes a camera and a phone give, a
// panorama, and one small enough that no output may enlarge it.
struct Picture {
    const char* name;
    int width, height;
};
constexpr Picture kPictures[] = {
    {"square", 1200, 1200}, {"landscape 4:3", 1600, 1200}, {"portrait 3:2", 800, 1200},
    {"panorama 3:1", 2400, 800}, {"small 4:3", 96, 72},
};
// The ellipse's semi-axes are this share of the picture's sides: the white margin around it
// keeps it apart from the background.
constexpr double kEllipseShare = 0.35;

struct OutputCase {
    const char* name;
    int format;              // index in the output format list
    const char* videoCodec;  // null: the family's default
    const char* size;        // null: the default; any "W X H" text is taken as it is
    const char* aspect;      // null: the default
    const char* videoBitrate = nullptr;  // null: the default
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

const OutputCase kOutputCases[] = {
    {"avi", 0, nullptr, nullptr, nullptr},
    {"wmv", 1, nullptr, nullptr, nullptr},
    {"disc", 2, nullptr, nullptr, nullptr},
    {"ipod", 3, nullptr, nullptr, nullptr},
    {"mp4_player", 4, nullptr, nullptr, nullptr},
    {"flash", 5, nullptr, nullptr, nullptr},
    {"quicktime", 6, nullptr, nullptr, nullptr},
    {"psp", 7, nullptr, nullptr, nullptr},
    {"phone", 8, nullptr, nullptr, nullptr},
    {"phone_h263", 8, "h263", nullptr, nullptr},
    {"h264_640x480", 4, "h264", "640 X 480", nullptr},
    {"h264_640x480_wide", 4, "h264", "640 X 480", "16:9"},
    {"h264_1280x720", 4, "h264", "1280 X 720", "16:9"},
    {"h264_1920x1080", 4, "h264", "1920 X 1080", "16:9"},
    {"h264_3840x2160", 4, "h264", "3840 X 2160", "16:9"},
    {"pal_dvd_4_3", 2, "pal-dvd", nullptr, "4:3"},
    {"pal_dvd_16_9", 2, "pal-dvd", nullptr, "16:9"},
    {"ntsc_dvd_16_9", 2, "ntsc-dvd", nullptr, "16:9"},
};

struct Shape {
    bool found = false;
    double width = 0, height = 0;  // full axes in coded pixels
    double centreX = 0, centreY = 0;
};

// The dark shape around the middle of a grey frame, measured by its weighted moments so that
// the edge's grey levels count for what they cover: a filled ellipse of full axes A and B has
// a variance of A^2/16 across and B^2/16 down.
Shape MeasureEllipse(const std::vector<unsigned char>& y, int width, int height) {
    Shape shape;
    const int cx = width / 2, cy = height / 2;
    // The paper around the ellipse is the brightest nearby; the ellipse is black.
    const int paper = 200, ink = 60;
    if (y[size_t(cy) * width + cx] > (paper + ink) / 2) return shape;
    // The dark run through the middle, grown to a box; the margin takes in the soft edge.
    std::vector<char> seen(y.size(), 0);
    std::vector<int> stack{cy * width + cx};
    int left = cx, right = cx, top = cy, bottom = cy;
    seen[size_t(cy) * width + cx] = 1;
    while (!stack.empty()) {
        const int at = stack.back();
        stack.pop_back();
        const int x = at % width, row = at / width;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, row), bottom = std::max(bottom, row);
        const int next[4][2] = {{x - 1, row}, {x + 1, row}, {x, row - 1}, {x, row + 1}};
        for (const auto& n : next) {
            if (n[0] < 0 || n[1] < 0 || n[0] >= width || n[1] >= height) continue;
            const size_t k = size_t(n[1]) * width + n[0];
            if (seen[k] || y[k] > (paper + ink) / 2) continue;
            seen[k] = 1;
            stack.push_back(int(k));
        }
    }
    const int margin = 3;
    left = std::max(0, left - margin), right = std::min(width - 1, right + margin);
    top = std::max(0, top - margin), bottom = std::min(height - 1, bottom + margin);
    // Levels of paper and ink as decoded: the ring around the box and the darkest tenth inside.
    std::vector<int> ring, inside;
    for (int row = top; row <= bottom; ++row)
        for (int x = left; x <= right; ++x) {
            const int v = y[size_t(row) * width + x];
            (row == top || row == bottom || x == left || x == right ? ring : inside).push_back(v);
        }
    if (ring.empty() || inside.empty()) return shape;
    std::nth_element(ring.begin(), ring.begin() + ring.size() / 2, ring.end());
    std::nth_element(inside.begin(), inside.begin() + inside.size() / 10, inside.end());
    const double white = ring[ring.size() / 2], black = inside[inside.size() / 10];
    if (white - black < 80) return shape;
    double m = 0, mx = 0, my = 0, mxx = 0, myy = 0;
    for (int row = top; row <= bottom; ++row)
        for (int x = left; x <= right; ++x) {
            const double w = std::clamp((white - y[size_t(row) * width + x]) / (white - black), 0.0, 1.0);
            m += w, mx += w * x, my += w * row, mxx += w * x * x, myy += w * row * row;
        }
    if (m <= 0) return shape;
    shape.centreX = mx / m, shape.centreY = my / m;
    shape.width = 4 * std::sqrt(std::max(0.0, mxx / m - shape.centreX * shape.centreX));
    shape.height = 4 * std::sqrt(std::max(0.0, myy / m - shape.centreY * shape.centreY));
    shape.found = true;
    return shape;
}

class DisplayedProportions : public ::testing::TestWithParam<OutputCase> {
protected:
    void SetUp() override {
        folder_ = fs::path(VELORA_TEST_TMP) / "displayed-proportions" / GetParam().name;
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }

    bool CoreIsBuilt() const {
        for (const char* name : {"vcore.exe", "TransAll.dll", "zoom.dll", "vsfilter.dll", "bg.jpg"})
            if (!fs::exists(kProgramFolder / name)) return false;
        return true;
    }

    // The ellipse picture, drawn by ffmpeg.
    std::string MakePicture(const Picture& p, int index) {
        const std::string path = (folder_ / ("picture" + std::to_string(index) + ".png")).string();
        char expression[256];
        std::snprintf(expression, sizeof expression,
                      "if(lte(pow((X+0.5-W/2)/(%g*W),2)+pow((Y+0.5-H/2)/(%g*H),2),1),0,255)", kEllipseShare,
                      kEllipseShare);
        const std::string command = "ffmpeg -v error -y -f lavfi -i color=white:s=" + std::to_string(p.width) + "x" +
                                    std::to_string(p.height) + ",format=gray -vf \"geq=lum='" + expression +
                                    "'\" -frames:v 1 " + Quoted(path);
        return Shell(command) == 0 ? path : std::string();
    }

    // The show made the way the window and the batch mode make it: the family's defaults and
    // the codec's rule from the option lists, then the size and aspect texts as given.
    std::string MakeShow(const OutputCase& c, const std::vector<velora::SlideRow>& slides) {
        velora::OptionModel model;
        velora::BatchArguments arguments;
        if (c.videoCodec) arguments.values["--video-codec"] = c.videoCodec;
        if (const std::string problem = velora::ApplyBatchOptions(model, c.format, arguments); !problem.empty()) {
            ADD_FAILURE() << problem;
            return {};
        }
        velora::MakeJobInputs inputs;
        inputs.slides = slides;
        velora::TakeOptionChoices(model, inputs);
        if (c.size) inputs.frameSize.text = c.size;
        if (c.aspect) inputs.aspect.text = c.aspect;
        if (c.videoBitrate) inputs.videoBitrate.text = c.videoBitrate;
        inputs.volume = model.Volume();
        inputs.formatFamily = model.FormatFamily();
        inputs.outputFolder = (folder_ / "out").string() + "/";
        fs::create_directories(folder_ / "out");

        velora::MakeJob job{};
        if (velora::BuildMakeJob(inputs, job).outcome != velora::BuildOutcome::Built) return {};
        velora::EncoderInit init{0, [](int32_t, void*) {}, nullptr, 0, {}};
        velora::CopyField(init.programFolder, (kProgramFolder.string() + "/").c_str());
        velora::CEncoderCntl encoder;
        std::string made;
        if (encoder.CreateEncoder(&init) && encoder.PrepareFrames(&job) && encoder.MakeVideo(&job)) made = job.outputPath;
        velora::ReleaseSlides(job);
        return made;
    }

    fs::path folder_;
};

struct Stream {
    int width = 0, height = 0;
    double sampleAspect = 1;
};

Stream Probe(const std::string& video) {
    std::string text;
    Shell("ffprobe -v error -select_streams v:0 -show_entries stream=width,height,sample_aspect_ratio -of "
        "default=noprint_wrappers=1 " + Quoted(video), &text);
    Stream s;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("width=", 0) == 0) s.width = std::atoi(line.c_str() + 6);
        if (line.rfind("height=", 0) == 0) s.height = std::atoi(line.c_str() + 7);
        int num = 0, den = 0;
        // "N/A" and "0:1" mean the stream carries no shape: its pixels are shown square.
        if (std::sscanf(line.c_str(), "sample_aspect_ratio=%d:%d", &num, &den) == 2 && num > 0 && den > 0)
            s.sampleAspect = double(num) / den;
    }
    return s;
}

std::vector<unsigned char> DecodedLuma(const std::string& video, double seconds, const Stream& s) {
    std::string bytes;
    char at[32];
    std::snprintf(at, sizeof at, "%.3f", seconds);
    Shell("ffmpeg -v error -i " + Quoted(video) + " -ss " + at + " -frames:v 1 -f rawvideo -pix_fmt gray -", &bytes);
    if (bytes.size() != size_t(s.width) * s.height) return {};
    return {bytes.begin(), bytes.end()};
}

TEST_P(DisplayedProportions, EveryPictureKeepsItsShapeCentredAndNeverEnlarged) {
    if (!CoreIsBuilt()) GTEST_SKIP() << "the conversion core and its plugins are not built in " << kProgramFolder;
    const OutputCase& c = GetParam();
    std::vector<std::string> pictures;
    for (const Picture& p : kPictures) {
        pictures.push_back(MakePicture(p, int(pictures.size())));
        ASSERT_FALSE(pictures.back().empty()) << "ffmpeg could not draw " << p.name;
    }
    std::vector<velora::SlideRow> slides;
    for (const std::string& picture : pictures) slides.push_back({picture, "1", "0", ""});
    const std::string video = MakeShow(c, slides);
    ASSERT_FALSE(video.empty()) << "the show was not made; see " << (folder_ / "out" / "velora" / "vcore.log");
    const Stream s = Probe(video);
    ASSERT_GT(s.width, 0) << video;
    const double shownWidth = s.width * s.sampleAspect;
    // The picture area in displayed pixels.
    const double areaWidth = shownWidth * 0.8, areaHeight = s.height * 462.0 / 576;

    for (size_t k = 0; k < std::size(kPictures); ++k) {
        const Picture& p = kPictures[k];
        SCOPED_TRACE(p.name);
        // Slide k is on screen from second k to k + 1; the middle of it is a still.
        const std::vector<unsigned char> luma = DecodedLuma(video, k + 0.5, s);
        ASSERT_FALSE(luma.empty()) << "no frame decoded at " << k + 0.5 << " s";
        const Shape shape = MeasureEllipse(luma, s.width, s.height);
        ASSERT_TRUE(shape.found) << "no ellipse in the middle of the frame";
        const double shownRatio = shape.width * s.sampleAspect / shape.height;
        const double ownRatio = double(p.width) / p.height;
        const double scale = std::min({1.0, areaWidth / p.width, areaHeight / p.height});
        const double expectedHeight = 2 * kEllipseShare * p.height * scale;
        std::printf("[ proportions ] %-18s %dx%d sar %.4f  %-14s shown %.4f : 1, own %.4f : 1, error %+.2f %%, "
                    "height %.1f of %.1f px\n",
                    c.name, s.width, s.height, s.sampleAspect, p.name, shownRatio, ownRatio,
                    100 * (shownRatio / ownRatio - 1), shape.height, expectedHeight);
        EXPECT_NEAR(shownRatio / ownRatio, 1.0, 0.01) << "shown " << shownRatio << " : 1";
        EXPECT_NEAR(shape.height, expectedHeight, 1.5 + 0.02 * expectedHeight) << "the picture is not fitted as it should";
        EXPECT_NEAR(shape.centreX, s.width / 2.0, 1.5) << "not centred across";
        EXPECT_NEAR(shape.centreY, s.height / 2.0, 1.5) << "not centred down";
    }
    if (!HasFailure()) fs::remove_all(folder_);
}

// A moving picture keeps its shape too: a zoom is drawn from the picture the frame pass keeps
// for it, in square pixels, onto frames whose pixels may not be square. Early and late in each
// slide the ellipse must show its own shape, stay in the middle and have grown by the zoom.
class MovingProportions : public DisplayedProportions {};

TEST_P(MovingProportions, AZoomKeepsThePictureShapeOnEveryOutput) {
    if (!CoreIsBuilt()) GTEST_SKIP() << "the conversion core and its plugins are not built in " << kProgramFolder;
    const OutputCase& c = GetParam();
    const Picture moving[] = {kPictures[0], kPictures[1], kPictures[2]};
    std::vector<velora::SlideRow> slides;
    for (const Picture& p : moving) {
        const std::string picture = MakePicture(p, int(slides.size()));
        ASSERT_FALSE(picture.empty()) << "ffmpeg could not draw " << p.name;
        slides.push_back({picture, "2", "0", "", "", "Zoom in"});
    }
    // The last slide is held for the end of the show: a still one there keeps every moving one
    // at exactly two seconds.
    slides.push_back({MakePicture(kPictures[4], int(slides.size())), "2", "0", ""});
    const std::string video = MakeShow(c, slides);
    ASSERT_FALSE(video.empty()) << "the show was not made; see " << (folder_ / "out" / "velora" / "vcore.log");
    const Stream s = Probe(video);
    ASSERT_GT(s.width, 0) << video;
    for (size_t k = 0; k < std::size(moving); ++k) {
        const Picture& p = moving[k];
        SCOPED_TRACE(p.name);
        Shape shapes[2];
        const double times[2] = {2.0 * k + 0.2, 2.0 * k + 1.8};
        for (int i = 0; i < 2; ++i) {
            const std::vector<unsigned char> luma = DecodedLuma(video, times[i], s);
            ASSERT_FALSE(luma.empty()) << "no frame decoded at " << times[i] << " s";
            shapes[i] = MeasureEllipse(luma, s.width, s.height);
            ASSERT_TRUE(shapes[i].found) << "no ellipse in the middle of the frame at " << times[i] << " s";
            const double shownRatio = shapes[i].width * s.sampleAspect / shapes[i].height;
            EXPECT_NEAR(shownRatio / (double(p.width) / p.height), 1.0, 0.015) << "at " << times[i] << " s";
            EXPECT_NEAR(shapes[i].centreX, s.width / 2.0, 1.5) << "at " << times[i] << " s";
            EXPECT_NEAR(shapes[i].centreY, s.height / 2.0, 1.5) << "at " << times[i] << " s";
        }
        // Zoom in goes from the whole picture to a tenth closer along an eased curve, which a
        // tenth and nine tenths into the slide stands at zooms of 1.0031 and 1.0969.
        const double grown = shapes[1].height / shapes[0].height;
        std::printf("[ motion      ] %-18s %-14s grown %.3f x\n", c.name, p.name, grown);
        EXPECT_NEAR(grown, 1.0969 / 1.0031, 0.008);
    }
    if (!HasFailure()) fs::remove_all(folder_);
}

// The subtitles are drawn on the frame as well: whatever the frame's size, the text takes the
// same share of the picture height. Measured as the rows where a subtitled still differs from
// the same picture without its subtitle.
class SubtitleSize : public DisplayedProportions {};

TEST_P(SubtitleSize, TakesTheSameShareOfThePictureHeight) {
    if (!CoreIsBuilt()) GTEST_SKIP() << "the conversion core and its plugins are not built in " << kProgramFolder;
    // A plain picture: at the families' low bit rates, only a still without edges comes out
    // of the encoder the same twice.
    const std::string picture = (folder_ / "plain.png").string();
    ASSERT_EQ(Shell("ffmpeg -v error -y -f lavfi -i color=0x808080:s=800x600 -frames:v 1 " + Quoted(picture)), 0);
    const std::string video = MakeShow(GetParam(), {{picture, "1", "0", "Hello there"}, {picture, "1", "0", ""}});
    ASSERT_FALSE(video.empty());
    const Stream s = Probe(video);
    const std::vector<unsigned char> with = DecodedLuma(video, 0.5, s), without = DecodedLuma(video, 1.5, s);
    ASSERT_FALSE(with.empty() || without.empty());
    // The white letters, wherever they stand (on the picture or on the background), in the
    // middle third of the frame where the short text is.
    int top = s.height, bottom = -1;
    for (int row = 0; row < s.height; ++row) {
        int changed = 0;
        for (int x = s.width / 3; x < s.width * 2 / 3; ++x)
            changed += with[size_t(row) * s.width + x] > 200 && without[size_t(row) * s.width + x] < 150;
        if (changed < 2) continue;
        top = std::min(top, row);
        bottom = std::max(bottom, row);
    }
    ASSERT_GE(bottom, top) << "no subtitle drawn";
    const double share = double(bottom - top + 1) / s.height;
    std::printf("[ subtitles   ] %-18s %dx%d text %d px high, %.4f of the picture height, bottom at %.3f\n",
                GetParam().name, s.width, s.height, bottom - top + 1, share, double(bottom) / s.height);
    // On the 720 x 576 frame the subtitles were designed on, the letters of this text are 20
    // pixels high and end at 0.877 of the height; a pixel and a half is what rounding may add.
    const double slack = 1.5 / s.height;
    EXPECT_NEAR(share, 20.0 / 576, 20.0 / 576 * 0.08 + slack);
    EXPECT_NEAR(double(bottom) / s.height, 0.877, 0.01 + slack);
    if (!HasFailure()) fs::remove_all(folder_);
}

// A detailed camera-size photo on an HD video is as sharp as FFmpeg makes it when it scales the
// photo straight to the same place of the frame with Lanczos and encodes it with libx264 at the
// same bit rate: the frame is drawn at the video's size, with no second scaling after it.
class Sharpness : public DisplayedProportions {};

double Ssim(const std::string& a, const std::string& b) {
    std::string text;
    Shell("ffmpeg -v info -i " + Quoted(a) + " -i " + Quoted(b) + " -lavfi ssim -f null - 2>&1", &text);
    const size_t at = text.find("All:");
    return at == std::string::npos ? 0 : std::atof(text.c_str() + at + 4);
}

TEST_P(Sharpness, AnHdStillIsAsSharpAsFfmpegsDirectPath) {
    if (!CoreIsBuilt()) GTEST_SKIP() << "the conversion core and its plugins are not built in " << kProgramFolder;
    const std::string photo = (folder_ / "photo.jpg").string();
    // Fine structure and grain over the whole picture, as a camera gives.
    ASSERT_EQ(Shell("ffmpeg -v error -y -f lavfi -i mandelbrot=s=1000x750:start_scale=1.5 -vf "
                    "scale=4000:3000:flags=bicubic,noise=alls=16:allf=u -frames:v 1 -q:v 2 " + Quoted(photo)),
              0);
    const std::string video = MakeShow(GetParam(), {{photo, "2", "0", ""}});
    ASSERT_FALSE(video.empty());
    const Stream s = Probe(video);
    ASSERT_EQ(s.width, 1920);
    ASSERT_EQ(s.height, 1080);
    // The area: 1536 x 866 of 1920 x 1080; the 4:3 photo fills its height.
    const int width = 1155, height = 866, x = 960 - width / 2, y = 540 - height / 2;
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string crop = "crop=" + std::to_string(width) + ":" + std::to_string(height) + ":" + std::to_string(x) +
                             ":" + std::to_string(y);
    // Compared as YUV, the form both videos carry (y4m keeps the planes as they are).
    const std::string reference = (folder_ / "reference.y4m").string();
    ASSERT_EQ(Shell("ffmpeg -v error -y -i " + Quoted(photo) + " -vf scale=" + size + ":flags=lanczos,format=yuv444p " +
                    Quoted(reference)),
              0);
    const std::string direct = (folder_ / "direct.mp4").string();
    ASSERT_EQ(Shell("ffmpeg -v error -y -loop 1 -framerate 30000/1001 -t 2 -i " + Quoted(photo) +
                    " -loop 1 -framerate 30000/1001 -t 2 -i " + Quoted((kProgramFolder / "bg.jpg").string()) +
                    " -filter_complex \"[1:v]scale=1920:1080:flags=lanczos[bg];[0:v]scale=" + size +
                    ":flags=lanczos[fg];[bg][fg]overlay=" + std::to_string(x) + ":" + std::to_string(y) +
                    ":shortest=1:format=rgb,format=yuv420p\" -c:v libx264 -b:v 6000k " + Quoted(direct)),
              0);
    double ssim[2] = {0, 0};
    const std::string videos[2] = {video, direct};
    for (int k = 0; k < 2; ++k) {
        const std::string still = (folder_ / ("still" + std::to_string(k) + ".y4m")).string();
        ASSERT_EQ(Shell("ffmpeg -v error -y -i " + Quoted(videos[k]) + " -ss 1.0 -frames:v 1 -vf format=yuv444p," +
                        crop + " " + Quoted(still)),
                  0);
        ssim[k] = Ssim(still, reference);
    }
    std::printf("[ sharpness   ] SSIM of the picture area: ours %.4f, FFmpeg's direct path %.4f\n", ssim[0], ssim[1]);
    EXPECT_GT(ssim[1], 0.5) << "the direct path was not measured";
    EXPECT_GE(ssim[0], ssim[1] - 0.01);
    if (!HasFailure()) fs::remove_all(folder_);
}

INSTANTIATE_TEST_SUITE_P(Outputs, Sharpness,
                         ::testing::Values(OutputCase{"sharpness_h264_1920x1080", 4, "h264", "1920 X 1080", "16:9",
                                                      "6000"}),
                         [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

const OutputCase kSubtitleCases[] = {
    {"subtitles_pal_dvd", 2, "pal-dvd", nullptr, "4:3"},
    {"subtitles_640x480", 4, "h264", "640 X 480", nullptr},
    {"subtitles_1920x1080", 4, "h264", "1920 X 1080", "16:9"},
};

INSTANTIATE_TEST_SUITE_P(Outputs, SubtitleSize, ::testing::ValuesIn(kSubtitleCases),
                         [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

const OutputCase kMovingCases[] = {
    {"moving_pal_dvd_16_9", 2, "pal-dvd", nullptr, "16:9"},
    {"moving_ntsc_dvd_4_3", 2, "ntsc-dvd", nullptr, "4:3"},
    {"moving_h264_1280x720", 4, "h264", "1280 X 720", "16:9"},
};

INSTANTIATE_TEST_SUITE_P(Outputs, MovingProportions, ::testing::ValuesIn(kMovingCases),
                         [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Outputs, DisplayedProportions, ::testing::ValuesIn(kOutputCases),
                         [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

}  // namespace
