// The state and geometry of the text progress bar, without a toolkit. The widget answers the
// classic progress-bar requests through this model and paints what Layout() describes.
#pragma once

#include <cstdint>
#include <string>

namespace velora {

// 0x00BBGGRR like the platform's colour values; kDefaultColor means "the system colour".
using ColorRef = uint32_t;
constexpr ColorRef kDefaultColor = 0xFF000000;

struct ProgressRange {
    int low = 0;
    int high = 0;
};

struct BarRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

struct ProgressLayout {
    bool drawNothing = false;   // the range is empty or reversed
    BarRect done;               // filled with the bar colour
    BarRect rest;               // filled with the background colour
    bool drawText = false;
    std::string text;           // the stored text, or "%d%%" of the done fraction
};

class ProgressBarModel {
public:
    // PBM_SETRANGE: low word minimum, high word maximum (each a 16-bit unsigned value).
    void SetRange16(uint32_t packed);
    // PBM_SETRANGE32.
    void SetRange(int minimum, int maximum);
    // PBM_GETRANGE: fills range when given; the minimum when whichLow, else the maximum.
    int GetRange(bool whichLow, ProgressRange* range) const;

    // PBM_SETPOS for a bar `clientWidth` pixels wide: returns the previous position and tells
    // through lengthChanged whether the bar's length in pixels changed (only then the widget
    // redraws at once).
    int SetPos(int position, int clientWidth, bool* lengthChanged);
    int GetPos() const { return position_; }
    int SetStep(int step);   // returns the previous step
    int Step() const { return step_; }

    ColorRef SetBarColor(ColorRef color);
    ColorRef SetBackgroundColor(ColorRef color);
    ColorRef SetTextColor(ColorRef color);
    ColorRef BarColor() const { return barColor_; }
    ColorRef BackgroundColor() const { return backgroundColor_; }
    ColorRef TextColor() const { return textColor_; }

    // Returns whether the flag changed (the widget repaints only then).
    bool SetShowText(bool show);
    bool ShowText() const { return showText_; }

    // Returns whether the text differs from the stored one.
    bool SetText(const std::string& text);
    const std::string& Text() const { return text_; }
    // WM_GETTEXT: copies at most bufferSize characters (terminated within the buffer when room
    // allows); returns min(bufferSize, text length).
    int GetText(char* buffer, int bufferSize) const;

    // WM_SIZE forgets the computed length.
    void ResetBarLength() { barLength_ = -1; }
    int BarLength() const { return barLength_; }

    ProgressLayout Layout(int width, int height, bool vertical) const;

private:
    int position_ = 0;
    int step_ = 1;
    int maximum_ = 100;
    int minimum_ = 0;
    std::string text_;
    bool showText_ = true;
    int barLength_ = -1;
    ColorRef barColor_ = kDefaultColor;
    ColorRef backgroundColor_ = kDefaultColor;
    ColorRef textColor_ = kDefaultColor;
};

}  // namespace velora
