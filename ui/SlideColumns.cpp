/*
 * Converts between a slide list row and a SlideRow. It reads every column through GetCellText and
 * writes all columns but the picture's.
 */
#include "ui/SlideColumns.h"

#include "model/SlideMotion.h"
#include "model/TransitionChoices.h"
#include "ui/CReportCtrl.h"

namespace velora {

SlideRow SlideRowOf(const CReportCtrl& list, int row) {
    auto cell = [&](SlideColumn column) { return list.GetCellText(row, column).toStdString(); };
    return {cell(kPictureColumn), cell(kExpositionColumn), cell(kDurationColumn), cell(kSubtitleColumn),
            cell(kTransitionNameColumn), cell(kMotionColumn)};
}

void WriteSlideCells(CReportCtrl& list, int row, const SlideRow& slide) {
    auto text = [](const std::string& value) { return QString::fromStdString(value); };
    list.SetCellText(row, kExpositionColumn, text(slide.exposition));
    // The slide's transition goes into the column headed " Transition", whose enum name is
    // kDurationColumn.
    list.SetCellText(row, kDurationColumn, text(slide.transition));
    list.SetCellText(row, kSubtitleColumn, text(slide.subtitle));
    // A cycle transition and an empty motion are written as the fixed kCycleTransition and
    // kNoMotion texts rather than as stored.
    list.SetCellText(row, kTransitionNameColumn,
                     IsCycle(slide.transitionName) ? kCycleTransition : text(slide.transitionName));
    list.SetCellText(row, kMotionColumn, slide.motion.empty() ? kNoMotion : text(slide.motion));
}

}  // namespace velora
