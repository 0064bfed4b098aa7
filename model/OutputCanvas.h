// The frame every picture of a show is drawn on. For a making it is the video's own frame: the
// coded size the conversion core will write (the chosen size after the rules of a disc standard
// and of the codec) with the shape of its pixels as the player will show them, so that the
// final encode needs no resize and a fitted picture keeps its proportions on screen. For a
// preview it is a square-pixel frame of the video's displayed shape, small enough to play in
// real time.
#pragma once

#include "model/MakeJob.h"

namespace velora {

struct Canvas {
    int width = 720;
    int height = 576;
    // The displayed width of one pixel over its height (the video's sample aspect ratio).
    int pixelAspectNum = 1;
    int pixelAspectDen = 1;

    double PixelAspect() const { return double(pixelAspectNum) / pixelAspectDen; }
};

// Where a picture may go on the canvas, in displayed pixels (a coded pixel is PixelAspect()
// displayed pixels wide): the same share of the frame on every output, 576 x 462 on 720 x 576.
struct PictureArea {
    int width = 576;
    int height = 462;
};

// The widest the preview frame gets: wider frames would not play in real time.
constexpr int kPreviewCanvasMaxWidth = 1280;

// The video's frame for the job's options.
Canvas VideoCanvas(const MakeJob& job);
// The preview's frame: the video's displayed shape in square pixels, at most
// kPreviewCanvasMaxWidth wide, never larger than the video as displayed.
Canvas PreviewCanvas(const MakeJob& job);
// The preview's frame for a job built for the preview, the video's otherwise.
Canvas CanvasOf(const MakeJob& job);

PictureArea PictureAreaOf(const Canvas& canvas);

}  // namespace velora
