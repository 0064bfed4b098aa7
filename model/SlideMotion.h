// The movement a slide can make while it is on screen: none (a still), a slow zoom or a pan,
// or "Auto", which alternates zoom in, pan right, zoom out and pan left by the slide's place in
// the show. Names are matched regardless of case.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velora {

// Stored in the job record as a plain number; append only.
enum class SlideMotion : int32_t { None, ZoomIn, ZoomOut, PanLeft, PanRight, PanUp, PanDown, Auto };

inline constexpr const char* kNoMotion = "None";

// "None", "Zoom in", "Zoom out", "Pan left", "Pan right", "Pan up", "Pan down", "Auto".
const std::vector<std::string>& MotionNames();
// The motion a name stands for (empty: None); nothing when no motion has that name.
bool ParseMotion(const std::string& name, SlideMotion& motion);
const std::string& MotionName(SlideMotion motion);
// What "Auto" means for the slide at `index` (0-based); any other motion stays as it is.
SlideMotion ResolvedMotion(SlideMotion motion, int index);

// Where the visible part of the picture is at the start and at the end of the motion: the zoom
// (1: the whole fitted picture, more: a smaller part of it enlarged to fill the same area) and
// the centre of the visible part as a share of the picture's width and height (0.5: the middle).
struct MotionPath {
    double startZoom = 1, endZoom = 1;
    double startX = 0.5, startY = 0.5, endX = 0.5, endY = 0.5;
};
// The path of a resolved motion. Zooms go between 1 and 1.1; a pan moves the visible part by a
// tenth of the picture's width or height at a zoom of 1.125, so its edges never leave the picture.
MotionPath PathOf(SlideMotion motion);

}  // namespace velora
