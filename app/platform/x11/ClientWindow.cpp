// Reading one client's properties and deriving the ports' facts from them.
#include "platform/x11/ClientWindow.h"

#include "platform/Accessibility.h"
#include "platform/x11/PropertyText.h"

#include <cstring>
#include <span>

namespace trevlin::x11 {

namespace {

// Only format-32 replies qualify. The value length is in bytes, hence the division by 4. A null
// reply or another format gives an empty span. The span points into the reply and is valid only
// while the reply is alive.
std::span<const std::uint32_t> cardinals(const xcb_get_property_reply_t* r) {
    if (!r || r->format != 32) return {};
    const auto count = static_cast<std::size_t>(xcb_get_property_value_length(r)) / 4;
    return {static_cast<const std::uint32_t*>(xcb_get_property_value(r)), count};
}

// Raw format-8 bytes, not decoded; a null reply or another format gives an empty view.
std::string_view bytes(const xcb_get_property_reply_t* r) {
    if (!r || r->format != 8) return {};
    return {static_cast<const char*>(xcb_get_property_value(r)),
            static_cast<std::size_t>(xcb_get_property_value_length(r))};
}

std::optional<std::uint32_t> firstCardinal(const xcb_get_property_reply_t* r) {
    auto values = cardinals(r);
    if (values.empty()) return std::nullopt;
    return values[0];
}

// An empty list gives no type, so `type()` falls back to its own rule. A non-empty list holding
// only unknown atoms gives `other`. `_NET_WM_WINDOW_TYPE_DND` also gives `other`, and it stops the
// scan.
std::optional<WindowType> typeOf(const Atoms& a, std::span<const std::uint32_t> types) {
    // The first type we know wins, as EWMH orders them by preference.
    for (xcb_atom_t t : types) {
        if (t == a._NET_WM_WINDOW_TYPE_NORMAL) return WindowType::normal;
        if (t == a._NET_WM_WINDOW_TYPE_DIALOG) return WindowType::dialog;
        if (t == a._NET_WM_WINDOW_TYPE_UTILITY) return WindowType::utility;
        if (t == a._NET_WM_WINDOW_TYPE_TOOLBAR) return WindowType::toolbar;
        if (t == a._NET_WM_WINDOW_TYPE_MENU || t == a._NET_WM_WINDOW_TYPE_DROPDOWN_MENU ||
            t == a._NET_WM_WINDOW_TYPE_POPUP_MENU || t == a._NET_WM_WINDOW_TYPE_COMBO)
            return WindowType::menu;
        if (t == a._NET_WM_WINDOW_TYPE_TOOLTIP) return WindowType::tooltip;
        if (t == a._NET_WM_WINDOW_TYPE_NOTIFICATION) return WindowType::notification;
        if (t == a._NET_WM_WINDOW_TYPE_SPLASH) return WindowType::splash;
        if (t == a._NET_WM_WINDOW_TYPE_DOCK) return WindowType::dock;
        if (t == a._NET_WM_WINDOW_TYPE_DESKTOP) return WindowType::desktop;
        if (t == a._NET_WM_WINDOW_TYPE_DND) return WindowType::other;
    }
    return types.empty() ? std::nullopt : std::optional(WindowType::other);
}

} // namespace

// `_NET_WM_NAME` wins whenever it is set, even when it is empty. With neither name set the title
// is an empty string.
std::string ClientWindow::title() const {
    if (netName) return *netName;
    return wmName.value_or("");
}

WindowType ClientWindow::type() const {
    if (declaredType) return *declaredType;
    // EWMH: an untyped managed window is a dialog when it is transient for another, else normal.
    return transientFor != XCB_WINDOW_NONE ? WindowType::dialog : WindowType::normal;
}

// Either source suffices: the hidden flag from `_NET_WM_STATE`, or the WM_STATE value 3.
bool ClientWindow::isIconic() const {
    return stateHidden || icccmState == 3u;
}

// The client rectangle grown by the frame extents. For a client at (100,50) of size 800x600 with
// extents left 2, right 2, top 30 and bottom 2, the result is (98,20), 804x632.
Rect ClientWindow::bounds() const {
    Rect r = clientRect;
    r.origin.x -= frameLeft;
    r.origin.y -= frameTop;
    r.size.width += double(frameLeft) + frameRight;
    r.size.height += double(frameTop) + frameBottom;
    return r;
}

// Stacking layer chosen by type. A normal window with `stateAbove` shares utility's 3, and
// `stateBelow` is never consulted.
std::int64_t ClientWindow::layer() const {
    switch (type()) {
    case WindowType::desktop: return -1;
    case WindowType::dock: return 20;
    case WindowType::menu:
    case WindowType::tooltip: return 101;
    case WindowType::notification:
    case WindowType::splash: return 25;
    case WindowType::utility:
    case WindowType::toolbar: return 3;
    default: return stateAbove ? 3 : 0;
    }
}

// Skipping the taskbar overrides the type, even for a normal window.
std::string_view ClientWindow::subrole() const {
    if (skipTaskbar) return "AXUnknown";
    switch (type()) {
    case WindowType::normal: return ax::standardWindowSubrole;
    case WindowType::dialog: return ax::dialogSubrole;
    case WindowType::utility:
    case WindowType::toolbar: return ax::floatingWindowSubrole;
    default: return "AXUnknown";
    }
}

// A window declared normal that is transient for another is not main. An untyped transient one
// already reads as a dialog in `type()`.
bool ClientWindow::isMain() const {
    return type() == WindowType::normal && transientFor == XCB_WINDOW_NONE;
}

bool ClientWindow::isAppWindow() const {
    if (skipTaskbar) return false;
    const WindowType t = type();
    return t == WindowType::normal || t == WindowType::dialog || t == WindowType::utility ||
           t == WindowType::toolbar;
}

// An unknown window desktop, or an unknown current one, counts as on the desktop, as does the
// `allDesktops` value.
bool ClientWindow::isOnDesktop(std::optional<std::uint32_t> current) const {
    return !desktop || !current || *desktop == allDesktops || *desktop == *current;
}

// Updates only the fields tied to property `p` from reply `r`. A null or malformed reply resets
// them to their absent value. Returns false for a property it does not track, leaving everything
// unchanged.
bool ClientWindow::apply(const Atoms& a, xcb_atom_t p, const xcb_get_property_reply_t* r) {
    if (p == a._NET_WM_NAME) {
        // Only a format-8 UTF8_STRING is accepted. Anything else clears the field, so `title()`
        // falls back to WM_NAME.
        if (r && r->type == a.UTF8_STRING && r->format == 8) {
            netName = fromUtf8(bytes(r));
        } else {
            netName.reset();
        }
    } else if (p == XCB_ATOM_WM_NAME) {
        if (!r || r->format != 8 || r->type == XCB_ATOM_NONE) {
            wmName.reset();
        } else if (r->type == a.UTF8_STRING) {
            wmName = fromUtf8(bytes(r));
        } else {
            // STRING is Latin-1; COMPOUND_TEXT read the same way keeps at least its ASCII.
            wmName = fromLatin1(bytes(r));
        }
    } else if (p == a._NET_WM_PID) {
        auto v = firstCardinal(r);
        // 0 and values beyond a signed pid name no process.
        if (v && *v > 0 && *v <= 0x7FFFFFFFu) {
            netPid = static_cast<Pid>(*v);
        } else {
            netPid.reset();
        }
    } else if (p == XCB_ATOM_WM_CLIENT_MACHINE) {
        // An empty value counts as no machine at all.
        if (r && r->format == 8 && xcb_get_property_value_length(r) > 0) {
            machine = fromUtf8(bytes(r));
        } else {
            machine.reset();
        }
    } else if (p == XCB_ATOM_WM_CLASS) {
        // WM_CLASS holds instance then class. Parts that are missing become empty strings, not
        // absent values.
        auto parts = splitNulSeparated(bytes(r));
        instance = parts.size() > 0 ? parts[0] : "";
        wmClass = parts.size() > 1 ? parts[1] : "";
    } else if (p == a.WM_CLIENT_LEADER) {
        leader = firstCardinal(r).value_or(XCB_WINDOW_NONE);
    } else if (p == XCB_ATOM_WM_TRANSIENT_FOR) {
        transientFor = firstCardinal(r).value_or(XCB_WINDOW_NONE);
    } else if (p == a._NET_WM_WINDOW_TYPE) {
        declaredType = typeOf(a, cardinals(r));
    } else if (p == a._NET_WM_STATE) {
        // The flags are cleared first, so atoms dropped from the list (or a deleted property) turn
        // them off.
        stateHidden = stateAbove = stateBelow = skipTaskbar = false;
        for (xcb_atom_t s : cardinals(r)) {
            stateHidden |= s == a._NET_WM_STATE_HIDDEN;
            stateAbove |= s == a._NET_WM_STATE_ABOVE;
            stateBelow |= s == a._NET_WM_STATE_BELOW;
            skipTaskbar |= s == a._NET_WM_STATE_SKIP_TASKBAR;
        }
    } else if (p == a.WM_STATE) {
        icccmState = firstCardinal(r);
    } else if (p == a._NET_WM_DESKTOP) {
        desktop = firstCardinal(r);
    } else if (p == a._NET_WM_WINDOW_OPACITY) {
        auto v = firstCardinal(r);
        // 0xFFFFFFFF is fully opaque, so 0x7FFFFFFF gives about 0.5. A missing property means 1.0.
        opacity = v ? double(*v) / double(0xFFFFFFFFu) : 1.0;
    } else if (p == a._NET_FRAME_EXTENTS) {
        auto v = cardinals(r);
        // Extents beyond any screen are a lie; they would only make the frame absurd.
        auto sane = [](std::uint32_t e) { return e <= 10000 ? e : 0u; };
        // Fewer than four values reset all four sides to 0. An oversized value zeroes only its own
        // side: left 20000 becomes 0 while the others are kept.
        if (v.size() >= 4) {
            frameLeft = sane(v[0]), frameRight = sane(v[1]);
            frameTop = sane(v[2]), frameBottom = sane(v[3]);
        } else {
            frameLeft = frameRight = frameTop = frameBottom = 0;
        }
    } else {
        // Not a property this class follows; no field changed.
        return false;
    }
    return true;
}

} // namespace trevlin::x11
