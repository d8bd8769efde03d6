// Pointer port: where the mouse pointer is.
#pragma once

#include "platform/Geometry.h"

namespace trevlin {

class Pointer {
public:
    virtual ~Pointer() = default;
    /// The pointer location in screen coordinates (origin bottom-left, y upward).
    virtual Point location() = 0;
};

} // namespace trevlin
