#include "platform/forms/blocked_presses.h"

#include "platform/forms/window_focus.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QRect>
#include <QWidget>
#include <QWindow>

#include <cstdint>
#include <cstring>
#include <optional>

namespace pv::forms {

namespace {

template <typename T>
T read(const unsigned char* event, int offset)
{
    T value;
    std::memcpy(&value, event + offset, sizeof value);
    return value;
}

struct RawPress {
    std::uint32_t window = 0;
    QPoint at; // device pixels
};

// A press of the left button in an X event as the X server sends it: the core ButtonPress, or
// XInput 2's ButtonPress (a generic event, which Qt asks for where the server has it). The offsets
// are the protocol's, with the full sequence number the XCB library puts after the first 32 bytes
// of a generic event.
std::optional<RawPress> leftPressOf(const unsigned char* event)
{
    constexpr int kButtonPress = 4, kGenericEvent = 35, kXiButtonPress = 4, kLeftButton = 1;
    const int type = event[0] & 0x7f;
    if (type == kButtonPress) {
        if (event[1] != kLeftButton)
            return std::nullopt;
        return RawPress{read<std::uint32_t>(event, 12), QPoint(read<std::int16_t>(event, 20), read<std::int16_t>(event, 22))};
    }
    if (type == kGenericEvent && read<std::uint16_t>(event, 8) == kXiButtonPress) {
        if (read<std::uint32_t>(event, 16) != kLeftButton)
            return std::nullopt;
        // The position is a fixed-point number, 16 bits of fraction.
        return RawPress{read<std::uint32_t>(event, 24),
                        QPoint(read<std::int32_t>(event, 36) >> 16, read<std::int32_t>(event, 40) >> 16)};
    }
    return std::nullopt;
}

// The window of the program that `id` names, else nullptr: a press the program's own windows got.
QWindow* programWindow(std::uint32_t id)
{
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
        if (w->handle() && w->winId() == id)
            return w;
    }
    return nullptr;
}

} // namespace

class BlockedPresses::Filter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        QWindow* const modal = QGuiApplication::modalWindow();
        if (!modal || type != "xcb_generic_event_t")
            return false;
        const std::optional<RawPress> press = leftPressOf(static_cast<const unsigned char*>(message));
        if (!press)
            return false;
        // A press on the modal window itself (or one it owns) reaches its control as ever.
        QWindow* const window = programWindow(press->window);
        if (!window || window == modal || modal->isAncestorOf(window))
            return false;
        presses.append(Press{press->window, press->at / window->devicePixelRatio()});
        return false;
    }

    QList<Press> presses;
};

BlockedPresses::BlockedPresses() : filter_(std::make_unique<Filter>())
{
    QCoreApplication::instance()->installNativeEventFilter(filter_.get());
}

BlockedPresses::~BlockedPresses()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(filter_.get());
}

bool BlockedPresses::landedIn(const QWidget* inWindow, const QRect& onScreen) const
{
    const QWindow* window = inWindow->window()->windowHandle();
    if (!window || !window->handle())
        return false;
    for (const Press& p : filter_->presses) {
        if (p.window == window->winId() && onScreen.contains(p.at))
            return true;
    }
    return false;
}

bool BlockedPresses::landedOn(const QWidget* control) const
{
    if (!control || !control->isVisible())
        return false;
    return landedIn(control, QRect(control->mapToGlobal(QPoint(0, 0)), control->size()));
}

bool BlockedPresses::landedOnCloseBox(const QMdiSubWindow* frame) const
{
    if (!frame || !frame->isVisible())
        return false;
    const QRect box = closeBoxOf(frame);
    return !box.isEmpty() && landedIn(frame, QRect(frame->mapToGlobal(box.topLeft()), box.size()));
}

} // namespace pv::forms
