// The set of platform services the application layer is built on, handed over as one value.
#pragma once

#include "platform/Accessibility.h"
#include "platform/EventTap.h"
#include "platform/KeyboardLayout.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/OwnWindows.h"
#include "platform/Pointer.h"
#include "platform/Processes.h"
#include "platform/Screens.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"

namespace trevlin {

/// References to one implementation of every port; the services outlive the objects that hold
/// this value.
struct Platform {
    Accessibility& accessibility;
    WindowServer& windowServer;
    Workspace& workspace;
    EventTap& eventTap;
    MainQueue& mainQueue;
    Processes& processes;
    Screens& screens;
    Pointer& pointer;
    KeyboardLayout& keyboardLayout;
    Log& log;
    OwnWindows& ownWindows;
};

} // namespace trevlin
