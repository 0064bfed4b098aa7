#include "script/SubtitleStyle.h"

#include <gtest/gtest.h>

namespace velora {
namespace {

SubtitleLook Look(const char* font, int32_t size, int32_t colour, int32_t outline, int32_t position) {
    SubtitleLook look{};
    CopyField(look.font, font);
    look.size = size;
    look.colour = colour;
    look.outline = outline;
    look.position = position;
    return look;
}

TEST(SubtitleStyleRow, WritesFontSizeColourOutlineAndPlace) {
    const std::string head = "ssa = ssa + \"Style: Default,";
    const std::string fixed = ",&H0000FFFF,&H00000000,&H00000000,0,0,0,0,50,50,0,0.00,1,";
    struct Case {
        SubtitleLook look;
        std::string expected;
    };
    const Case cases[] = {
        // Nobody chose a look: the serif, white, bottom centre line subtitles always had.
        {SubtitleLook{}, head + "Times New Roman,20,&H00FFFFFF" + fixed + "2,0,2,20,20,20,1\""},
        // Colours are written blue, green, red; top is alignment 8, middle 5.
        {Look("DejaVu Sans", 36, 0xFF8000, 0, 1), head + "DejaVu Sans,36,&H000080FF" + fixed + "0,0,8,20,20,20,1\""},
        {Look("Liberation Serif", 12, 0x00FF00, 4, 2), head + "Liberation Serif,12,&H0000FF00" + fixed + "4,0,5,20,20,20,1\""},
        // A comma would split the line's fields and a quote end the script string.
        {Look("Evil, \"Font\"", 20, 0xFFFFFF, 2, 0), head + "Evil Font,20,&H00FFFFFF" + fixed + "2,0,2,20,20,20,1\""},
        // Out of range: default size, outline at its most, bottom.
        {Look("Nimbus Sans", 500, 0x123456, 99, 7), head + "Nimbus Sans,20,&H00563412" + fixed + "10,0,2,20,20,20,1\""},
    };
    for (const Case& c : cases) EXPECT_EQ(SubtitleStyleRow(c.look), c.expected) << c.look.font;
}

// On a frame of wide or narrow pixels the letters are squeezed by the pixel's shape so that a
// player, stretching the frame to its display aspect, shows them upright; the height stays.
TEST(SubtitleStyleRow, NonSquarePixelsNarrowTheLetters) {
    struct Case {
        double pixelAspect;
        const char* scales;
    };
    const Case cases[] = {
        {1.0, ",50,50,"},
        {64.0 / 45.0, ",35.16,50,"},  // PAL DVD 16:9
        {16.0 / 15.0, ",46.88,50,"},  // PAL DVD 4:3
        {10.0 / 11.0, ",55.00,50,"},  // 352 x 240 shown at 4:3
    };
    for (const Case& c : cases)
        EXPECT_NE(SubtitleStyleRow(SubtitleLook{}, c.pixelAspect).find(c.scales), std::string::npos) << c.pixelAspect;
}

}  // namespace
}  // namespace velora
