// Accessibility port: application and window elements, their attributes, actions and observers.
//
// Every call answers with a value: a failed read is an empty optional, a failed write, action or
// subscription is an AxError other than `success`. Nothing throws.
#pragma once

#include "platform/Geometry.h"
#include "platform/Identifiers.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace trevlin {

/// An Accessibility element (an application, a window, a button...). Two handles are equal
/// exactly when they name the same element, the platform's element equality; a handle keeps its
/// identity across callbacks and after the element is gone (reads then fail). The token's meaning
/// belongs to the backend that issued it; 0 is the null element.
class Element {
public:
    constexpr Element() = default;
    constexpr explicit Element(std::uint64_t token) : token_(token) {}

    constexpr std::uint64_t token() const { return token_; }
    constexpr bool isNull() const { return token_ == 0; }
    constexpr explicit operator bool() const { return token_ != 0; }

    friend constexpr bool operator==(Element, Element) = default;

private:
    std::uint64_t token_ = 0;
};

struct ElementHash {
    std::size_t operator()(Element e) const noexcept {
        return std::hash<std::uint64_t>{}(e.token());
    }
};

/// Result codes of writes, actions and subscriptions, with the platform's numeric values.
enum class AxError : std::int32_t {
    success = 0,
    failure = -25200,
    illegalArgument = -25201,
    invalidElement = -25202,
    invalidObserver = -25203,
    cannotComplete = -25204, // also what an app that stopped answering gives after the timeout
    attributeUnsupported = -25205,
    actionUnsupported = -25206,
    notificationUnsupported = -25207,
    notImplemented = -25208,
    notificationAlreadyRegistered = -25209,
    notificationNotRegistered = -25210,
    apiDisabled = -25211,
    noValue = -25212,
};

/// An attribute value: the shapes the application layer reads and writes.
using AttributeValue = std::variant<bool, std::int64_t, double, std::string, Element,
                                    std::vector<Element>, Point, Size>;

/// Attribute, action and notification names, in the platform's own spelling.
namespace ax {
inline constexpr std::string_view role = "AXRole";
inline constexpr std::string_view subrole = "AXSubrole";
inline constexpr std::string_view title = "AXTitle";
inline constexpr std::string_view windows = "AXWindows";
inline constexpr std::string_view focusedWindow = "AXFocusedWindow";
inline constexpr std::string_view mainWindow = "AXMainWindow";
inline constexpr std::string_view minimized = "AXMinimized";
inline constexpr std::string_view main = "AXMain";
inline constexpr std::string_view focused = "AXFocused";
inline constexpr std::string_view position = "AXPosition";
inline constexpr std::string_view size = "AXSize";
inline constexpr std::string_view closeButton = "AXCloseButton";
inline constexpr std::string_view hidden = "AXHidden";
inline constexpr std::string_view frontmost = "AXFrontmost";

inline constexpr std::string_view raiseAction = "AXRaise";
inline constexpr std::string_view pressAction = "AXPress";

inline constexpr std::string_view windowCreated = "AXWindowCreated";
inline constexpr std::string_view focusedWindowChanged = "AXFocusedWindowChanged";
inline constexpr std::string_view mainWindowChanged = "AXMainWindowChanged";
inline constexpr std::string_view elementDestroyed = "AXUIElementDestroyed";
inline constexpr std::string_view titleChanged = "AXTitleChanged";
inline constexpr std::string_view windowMiniaturized = "AXWindowMiniaturized";
inline constexpr std::string_view windowDeminiaturized = "AXWindowDeminiaturized";

inline constexpr std::string_view applicationRole = "AXApplication";
inline constexpr std::string_view windowRole = "AXWindow";
inline constexpr std::string_view buttonRole = "AXButton";
inline constexpr std::string_view standardWindowSubrole = "AXStandardWindow";
inline constexpr std::string_view dialogSubrole = "AXDialog";
inline constexpr std::string_view floatingWindowSubrole = "AXFloatingWindow";
inline constexpr std::string_view closeButtonSubrole = "AXCloseButton";
} // namespace ax

/// An observer of one process's elements. Its notifications arrive on the main queue.
class Observer {
public:
    constexpr Observer() = default;
    constexpr explicit Observer(std::uint64_t token) : token_(token) {}
    constexpr std::uint64_t token() const { return token_; }
    constexpr explicit operator bool() const { return token_ != 0; }
    friend constexpr bool operator==(Observer, Observer) = default;

private:
    std::uint64_t token_ = 0;
};

/// Called on the main queue with the element the notification concerns and its name.
using ObserverCallback = std::function<void(Element element, std::string_view notification)>;

class Accessibility {
public:
    virtual ~Accessibility() = default;

    /// The application element of a process (no call to the process is made).
    virtual Element applicationElement(Pid pid) = 0;
    /// The process that owns an element; empty for a null or unknown element.
    virtual std::optional<Pid> pid(Element element) = 0;

    /// Reads one attribute. Empty when the element is gone, the attribute is unsupported or has
    /// no value, or the app does not answer within the messaging timeout.
    virtual std::optional<AttributeValue> attribute(Element element, std::string_view name) = 0;
    virtual AxError setAttribute(Element element, std::string_view name,
                                 const AttributeValue& value) = 0;
    virtual AxError performAction(Element element, std::string_view action) = 0;

    /// How long calls on this element's app may wait before giving up with `cannotComplete`.
    virtual AxError setMessagingTimeout(Element application, Seconds timeout) = 0;

    /// An observer for one process; its callback runs on the main queue. Empty on failure.
    virtual std::optional<Observer> createObserver(Pid pid, ObserverCallback callback) = 0;
    /// Subscribes the observer to a notification on an element. Registering the same pair twice
    /// answers `notificationAlreadyRegistered`.
    virtual AxError addNotification(Observer observer, Element element,
                                    std::string_view notification) = 0;
    virtual AxError removeNotification(Observer observer, Element element,
                                       std::string_view notification) = 0;
    /// Stops every delivery of the observer (its source leaves the main run loop).
    virtual void removeObserver(Observer observer) = 0;

    /// Whether this process holds the Accessibility permission.
    virtual bool isProcessTrusted() = 0;
    /// The same check, asking the system to show its permission prompt when not trusted.
    virtual bool isProcessTrustedPrompting() = 0;

    // Typed reads: empty when the read fails or the value has another shape.
    std::optional<std::string> text(Element e, std::string_view name) {
        return read<std::string>(e, name);
    }
    std::optional<bool> boolean(Element e, std::string_view name) { return read<bool>(e, name); }
    std::optional<Element> element(Element e, std::string_view name) {
        return read<Element>(e, name);
    }
    std::optional<std::vector<Element>> elements(Element e, std::string_view name) {
        return read<std::vector<Element>>(e, name);
    }
    std::optional<Point> point(Element e, std::string_view name) { return read<Point>(e, name); }
    std::optional<Size> size(Element e, std::string_view name) { return read<Size>(e, name); }

private:
    template <class T>
    std::optional<T> read(Element e, std::string_view name) {
        auto value = attribute(e, name);
        if (!value) return std::nullopt;
        if (auto* typed = std::get_if<T>(&*value)) return std::move(*typed);
        return std::nullopt;
    }
};

} // namespace trevlin

template <>
struct std::hash<trevlin::Element> : trevlin::ElementHash {};
