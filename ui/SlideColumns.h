// The slide list's columns, shared by the window and the Slide Settings dialog.
#pragma once

#include <string>

#include <QString>

#include "model/BuildMakeJob.h"

namespace velora {

class CReportCtrl;

enum SlideColumn {
    kPictureColumn = 0,
    kExpositionColumn = 1,
    kDurationColumn = 2,
    kSubtitleColumn = 3,
    kTransitionNameColumn = 4,
    kMotionColumn = 5,
};

// Headings and widths of the columns above, in their order.
constexpr const char* kSlideColumns =
    "Image File, 250;Exposition, 70; Transition, 65;Subtitle, 150;Transition Type, 100;Motion, 80";

// The row's cells as the job and the project files take them.
SlideRow SlideRowOf(const CReportCtrl& list, int row);
// Fills a row's cells (but the picture's) from a slide; a cycle or a still is written out by
// name, as a new row shows it.
void WriteSlideCells(CReportCtrl& list, int row, const SlideRow& slide);

}  // namespace velora
