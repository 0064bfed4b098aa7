// The subtitle times of the composition scripts, evaluated by the conversion core's own script
// engine: convert2hhmmscff must give every frame's time cut down to the hundredth at the
// exact rate the show is declared at, whatever the script's float precision.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "core/avs/ScriptEnvironment.h"
#include "script/ScriptBuilders.h"
#include "script/ScriptJobs_test_support.h"

namespace velora {
namespace {

class SubtitleTime : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string script = BuildSlideshowScript(*testing::TestJob::Uniform(2).job, "/p/", "/w");
        const auto begin = script.find("function convert2hhmmscff");
        const auto end = script.find("\n}\n", begin);
        ASSERT_NE(end, std::string::npos);
        env_->evaluateText(script.substr(begin, end + 3 - begin), "convert2hhmmscff");
    }

    std::string Time(int frame, const char* rate) {
        char call[96];
        std::snprintf(call, sizeof call, "convert2hhmmscff(%d, %s)", frame, rate);
        return std::get<std::string>(env_->evaluateText(call, "call"));
    }

    // floor(frame * 100 / rate) hundredths with the rate as hundredths of a frame per second.
    static std::string Expected(long long frame, long long rateHundredths) {
        const long long cs = frame * 10000 / rateHundredths;
        char text[64];
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%02lld", cs / 360000, cs / 6000 % 60, cs / 100 % 60,
                      cs % 100);
        return text;
    }

    std::shared_ptr<vcore::ScriptEnvironment> env_ = std::make_shared<vcore::ScriptEnvironment>();
};

TEST_F(SubtitleTime, KnownTimes) {
    EXPECT_EQ(Time(0, "25.000000"), "00:00:00.00");
    EXPECT_EQ(Time(124, "25.000000"), "00:00:04.96");
    EXPECT_EQ(Time(149, "29.970000"), "00:00:04.97");
    EXPECT_EQ(Time(90000, "25.000000"), "01:00:00.00");
    EXPECT_EQ(Time(89999, "25.000000"), "00:59:59.96");
    // 1898 / 29.97 s is 63.32999...: a float division would say 63.33.
    EXPECT_EQ(Time(1898, "29.970000"), "00:01:03.32");
}

TEST_F(SubtitleTime, EveryFrameAtEveryOfferedRate) {
    const struct {
        const char* text;
        long long hundredths;
    } rates[] = {{"10.000000", 1000}, {"15.000000", 1500}, {"20.000000", 2000}, {"23.970000", 2397},
                 {"24.000000", 2400}, {"25.000000", 2500}, {"29.970000", 2997}, {"30.000000", 3000}};
    for (const auto& rate : rates) {
        // Every frame of the first minute or so (where a float division first goes wrong at
        // 29.97 and 23.97), then a sample up to ten hours.
        const int denseFrames = rate.hundredths % 100 ? 2400 : 300;
        for (int frame = 0; frame < denseFrames; ++frame)
            ASSERT_EQ(Time(frame, rate.text), Expected(frame, rate.hundredths)) << rate.text << " frame " << frame;
        for (int frame = denseFrames; frame < 1080000; frame += 997)
            ASSERT_EQ(Time(frame, rate.text), Expected(frame, rate.hundredths)) << rate.text << " frame " << frame;
    }
}

}  // namespace
}  // namespace velora
