// The selection highlight behind the list: a light pill as tall as a row and a deep dot in the
// row's empty slot, placed where the model says the pill is at a given instant. Only this layer
// moves while a selection move runs; the rows stay still.
#pragma once

#include "panel/PanelMetrics.h"
#include "panel/PanelModel.h"
#include "platform/Identifiers.h"
#include "platform/PanelWindow.h"

namespace trevlin {

struct SelectionLayer {
    static constexpr double pillCornerRadius = 6;
    static constexpr double dotSize = 14;
    /// The dot sits in the row's empty slot: the row's leading inset.
    static constexpr double dotX = 8;

    const PanelModel& model;
    PanelMetrics metrics;
    /// The layer fills the stack of rows, so it is as wide as a row.
    double width = 0;

    /// The highlight with the pill's top edge at `top` (stack coordinates).
    SelectionGeometry geometry(double top) const;
    /// The highlight for the display frame at instant `at`.
    SelectionGeometry frame(Seconds at) const { return geometry(model.pillTop(at)); }
    /// Frames are drawn continuously only while a move is recorded; otherwise the layer is still.
    bool isAnimating() const { return model.selectionMove().has_value(); }
};

} // namespace trevlin
