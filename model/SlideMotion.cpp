/*
 * Maps motion names to SlideMotion by their place in MotionNames, ignoring case, and back again.
 * ResolvedMotion turns "Auto" into a fixed four-step cycle by the slide's index, and PathOf gives
 * a resolved motion's start and end zoom and centre. The list order and the enum order must match,
 * as both conversions use the index.
 */
#include "model/SlideMotion.h"

#include <algorithm>
#include <cctype>

namespace velora {

namespace {

constexpr double kZoom = 1.1;
constexpr double kPanZoom = 1.125;
constexpr double kPanDistance = 0.1;

// Lengths are compared first, then each character through tolower on an unsigned char, so "zoom
// IN" matches "Zoom in".
bool SameWords(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

const std::vector<std::string>& MotionNames() {
    // In the order of SlideMotion.
    static const std::vector<std::string> names = {kNoMotion,  "Zoom in", "Zoom out", "Pan left",
                                                   "Pan right", "Pan up",  "Pan down", "Auto"};
    return names;
}

bool ParseMotion(const std::string& name, SlideMotion& motion) {
    if (name.empty()) {
        motion = SlideMotion::None;
        return true;
    }
    const std::vector<std::string>& names = MotionNames();
    for (size_t i = 0; i < names.size(); ++i) {
        if (SameWords(names[i], name)) {
            // The list's index becomes the enum value, which is why the names keep the enum's
            // order.
            motion = static_cast<SlideMotion>(i);
            return true;
        }
    }
    return false;
}

const std::string& MotionName(SlideMotion motion) {
    const std::vector<std::string>& names = MotionNames();
    const auto index = static_cast<size_t>(motion);
    // A value outside the list is named as the list's first entry.
    return index < names.size() ? names[index] : names[0];
}

SlideMotion ResolvedMotion(SlideMotion motion, int index) {
    if (motion != SlideMotion::Auto) return motion;
    static constexpr SlideMotion kTurns[] = {SlideMotion::ZoomIn, SlideMotion::PanRight, SlideMotion::ZoomOut,
                                             SlideMotion::PanLeft};
    // A negative index counts as 0; index 5 gives 5 % 4 = 1, Pan right.
    return kTurns[static_cast<size_t>(std::max(index, 0)) % std::size(kTurns)];
}

MotionPath PathOf(SlideMotion motion) {
    MotionPath path;
    const double half = kPanDistance / 2;
    switch (motion) {
    case SlideMotion::ZoomIn: path.endZoom = kZoom; break;
    case SlideMotion::ZoomOut: path.startZoom = kZoom; break;
    case SlideMotion::PanLeft:
    case SlideMotion::PanRight:
    case SlideMotion::PanUp:
    case SlideMotion::PanDown: {
        // At zoom 1.125 the visible part is 1/1.125, about 0.889, of the picture, half of it
        // 0.444; a centre at 0.45 leaves its edge at 0.006, still inside the picture.
        path.startZoom = path.endZoom = kPanZoom;
        // "Pan right" moves the view to the right across the picture.
        const double sign = motion == SlideMotion::PanRight || motion == SlideMotion::PanDown ? 1 : -1;
        double& start = motion == SlideMotion::PanLeft || motion == SlideMotion::PanRight ? path.startX : path.startY;
        double& end = motion == SlideMotion::PanLeft || motion == SlideMotion::PanRight ? path.endX : path.endY;
        // With half = 0.05, Pan right goes from x 0.45 to 0.55 and Pan left from 0.55 to 0.45; up
        // and down do the same on y.
        start = 0.5 - sign * half;
        end = 0.5 + sign * half;
        break;
    }
    case SlideMotion::None:
    // Auto gets the still path here, so it must pass through ResolvedMotion first.
    case SlideMotion::Auto: break;
    }
    return path;
}

}  // namespace velora
