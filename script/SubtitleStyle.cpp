#include "script/SubtitleStyle.h"

#include <cstdio>

#include "model/SubtitleLook.h"

namespace velora {

namespace {

// The style's alignment number (numeric keypad layout), all centred across.
int Alignment(int32_t position) {
    switch (position) {
        case kSubtitleTop: return 8;
        case kSubtitleMiddle: return 5;
        default: return 2;
    }
}

// A font name goes into a comma-separated line inside a script string: a comma would end the
// field, a double quote the string, a control character the line. None of them is ever part
// of a family name.
std::string FontField(const char* font) {
    std::string field;
    for (const char* c = font; *c; ++c)
        if (*c != ',' && *c != '"' && static_cast<unsigned char>(*c) >= 0x20) field += *c;
    return field.empty() ? std::string(kDefaultSubtitleFont) : field;
}

// The style draws letters at half scale; a non-square pixel divides the width by its shape.
std::string ScaleXField(double pixelAspect) {
    if (!(pixelAspect > 0.0) || pixelAspect == 1.0) return "50";
    char field[32];
    std::snprintf(field, sizeof field, "%.2f", 50.0 / pixelAspect);
    return field;
}

}  // namespace

std::string SubtitleStyleRow(const SubtitleLook& requested, double pixelAspect) {
    const SubtitleLook look = EffectiveSubtitleLook(requested);
    // Colours are written &HAABBGGRR: blue first.
    const int red = (look.colour >> 16) & 0xFF, green = (look.colour >> 8) & 0xFF, blue = look.colour & 0xFF;
    char tail[160];
    std::snprintf(tail, sizeof tail, ",%d,&H00%02X%02X%02X,&H0000FFFF,&H00000000,&H00000000,0,0,0,0,%s,50,0,0.00,1,%d,0,%d,20,20,20,1",
                  look.size, blue, green, red, ScaleXField(pixelAspect).c_str(), look.outline,
                  Alignment(look.position));
    return "ssa = ssa + \"Style: Default," + FontField(look.font) + tail + "\"";
}

}  // namespace velora
