// The record of one animated move of the panel's selection highlight.
#pragma once

#include "platform/Identifiers.h"
#include "trevlin/HopMotion.h"
#include "trevlin/Uuid.h"

namespace trevlin {

struct SelectionMove {
    /// Fresh for every move, so two moves with equal numbers stay distinct.
    Uuid id;
    /// Where the pill's top edge was when the move began (points, list content coordinates).
    double fromTop = 0;
    /// List distance between the old and the new selection (not the number of steps taken).
    int rowsMoved = 0;
    HopMotion::SelectionKind kind = HopMotion::SelectionKind::slide;
    /// When the move began (main-queue clock).
    Seconds start = 0;

    friend bool operator==(const SelectionMove&, const SelectionMove&) = default;
};

} // namespace trevlin
