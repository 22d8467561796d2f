#include "main_window/inputhold.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>

#include "intents/intentqueue.h"

namespace {

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

bool isMouseButton(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
        || type == QEvent::MouseButtonDblClick;
}

// The input to hold, made again when it is delivered. A mouse or wheel event shares its point with the
// pointing device, which the device's later events move (a copy would share it too): it is made from
// where it happened, as the device is when it is delivered. A press that made a double click is not
// delivered as a press (a widget's window delivers the double click instead), so it makes nothing.
std::function<std::unique_ptr<QEvent>()> heldCopy(const QEvent &event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        const auto &mouse = static_cast<const QMouseEvent &>(event);
        if (mouse.type() == QEvent::MouseButtonPress && (mouse.flags() & Qt::MouseEventCreatedDoubleClick))
            return [] {
                return std::unique_ptr<QEvent>();
            };
        return [type = mouse.type(), position = mouse.position(), scene = mouse.scenePosition(),
                   global = mouse.globalPosition(), button = mouse.button(), buttons = mouse.buttons(),
                   modifiers = mouse.modifiers(), source = mouse.source(),
                   device = QPointer<const QPointingDevice>(mouse.pointingDevice()),
                   time = mouse.timestamp()]() -> std::unique_ptr<QEvent> {
            auto made = std::make_unique<QMouseEvent>(type, position, scene, global, button, buttons,
                modifiers, source, device ? device.data() : QPointingDevice::primaryPointingDevice());
            made->setTimestamp(time);
            return made;
        };
    }
    case QEvent::Wheel: {
        const auto &wheel = static_cast<const QWheelEvent &>(event);
        return [position = wheel.position(), global = wheel.globalPosition(), pixels = wheel.pixelDelta(),
                   angle = wheel.angleDelta(), buttons = wheel.buttons(), modifiers = wheel.modifiers(),
                   phase = wheel.phase(), inverted = wheel.inverted(), source = wheel.source(),
                   device = QPointer<const QPointingDevice>(wheel.pointingDevice()),
                   time = wheel.timestamp()]() -> std::unique_ptr<QEvent> {
            auto made = std::make_unique<QWheelEvent>(position, global, pixels, angle, buttons, modifiers,
                phase, inverted, source, device ? device.data() : QPointingDevice::primaryPointingDevice());
            made->setTimestamp(time);
            return made;
        };
    }
    default: {
        const std::shared_ptr<const QEvent> copy(event.clone());
        return [copy] {
            return std::unique_ptr<QEvent>(copy->clone());
        };
    }
    }
}

} // namespace

InputHold::InputHold(QWidget &window, IntentQueue &queue, InputForesight foresight, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_queue(queue)
    , m_foresight(std::move(foresight))
{
    qApp->installEventFilter(this);
}

InputHold::~InputHold()
{
    qApp->removeEventFilter(this);
}

bool InputHold::isForTheWindow(QObject *receiver) const
{
    // Window system input reaches the native window first and the widgets after it, so both count.
    if (receiver == m_window.windowHandle())
        return true;
    return receiver->isWidgetType() && static_cast<QWidget *>(receiver)->window() == &m_window;
}

bool InputHold::eventFilter(QObject *watched, QEvent *event)
{
    if (m_foreseeing)
        return false; // the foresight's own questions to the controls go through
    if (!m_queue.holdsBack()) {
        // The press a held release will follow may be one that went through, and the text an input method
        // composes is what it sent last.
        const bool followed =
            (event->spontaneous() && isMouseButton(event->type())) || event->type() == QEvent::InputMethod;
        if (followed && isForTheWindow(watched))
            m_foresight.passed(watched, *event);
        return false;
    }
    if (!isForTheWindow(watched))
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // No shortcut now: the key comes as a key press, and its meaning is found when it is delivered.
        event->accept();
        return true;
    }
    // An input method's text is sent to the focused control by the input context, never spontaneous.
    const bool composed = event->type() == QEvent::InputMethod;
    if (!composed && (!isInput(event->type()) || !event->spontaneous()))
        return false;
    std::function<std::unique_ptr<QEvent>()> held = heldCopy(*event);
    m_foreseeing = true;
    if (m_held == 0)
        m_foresight.restart(); // the controls hold what the input before left them
    const Foreseen foreseen = m_foresight.foresee(watched, *event);
    m_foreseeing = false;
    ++m_held;
    m_queue.post(
        [this, receiver = QPointer<QObject>(watched), held = std::move(held)] {
            if (const std::unique_ptr<QEvent> made = held())
                deliver(receiver, made.get());
            --m_held;
        },
        foreseen);
    return true;
}

void InputHold::deliver(const QPointer<QObject> &receiver, QEvent *event)
{
    if (!receiver)
        return; // gone meanwhile, as a window that closes takes its input with it
    if (event->type() == QEvent::InputMethod) {
        // It goes to the control with the focus by now, as the input context sends it there.
        QWidget *focus = QApplication::focusWidget();
        if (focus && focus->window() == &m_window && focus->testAttribute(Qt::WA_InputMethodEnabled))
            QCoreApplication::sendEvent(focus, event);
        return;
    }
    const bool toWindowSystem = !receiver->isWidgetType();
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        // A key goes where the focus is by now; one sent to a control goes to it while it still takes keys.
        QWidget *focus = QApplication::focusWidget();
        if (!focus || focus->window() != &m_window)
            focus = &m_window;
        auto *control = static_cast<QWidget *>(receiver->isWidgetType() ? receiver.data() : nullptr);
        QWidget *target = control && control->isEnabled() ? control : focus;
        auto *key = static_cast<QKeyEvent *>(event);
        if (event->type() == QEvent::KeyPress && triggerShortcut(target, key))
            return;
        QCoreApplication::sendEvent(toWindowSystem ? receiver.data() : target, event);
        return;
    }
    if (toWindowSystem && event->type() == QEvent::MouseButtonPress)
        giveClickFocus(event);
    QCoreApplication::sendEvent(receiver, event);
}

bool InputHold::triggerShortcut(QWidget *target, QKeyEvent *key)
{
    QKeyEvent override(QEvent::ShortcutOverride, key->key(), key->modifiers(), key->text(),
        key->isAutoRepeat(), ushort(key->count()));
    // Events start out accepted; without this each key would pass for the control's own and no
    // shortcut would fire.
    override.ignore();
    QCoreApplication::sendEvent(target, &override);
    if (override.isAccepted())
        return false; // the control's own key
    const QKeySequence sequence(key->keyCombination());
    const QList<QAction *> actions = m_window.actions();
    for (QAction *action : actions) {
        if (!action->shortcuts().contains(sequence))
            continue;
        // A matching shortcut uses up the key even when its action is disabled or refuses repeats,
        // so the key is not typed into the control.
        if (action->isEnabled() && (action->autoRepeat() || !key->isAutoRepeat()))
            action->trigger();
        return true;
    }
    return false;
}

void InputHold::giveClickFocus(QEvent *press)
{
    // The window system's own press would have moved the focus to the control clicked.
    const auto *mouse = static_cast<QMouseEvent *>(press);
    // Climbs from the innermost child to the first enabled widget that takes focus by click, the
    // window included; a click on bare window finds no child and leaves the focus alone.
    for (QWidget *widget = m_window.childAt(mouse->position().toPoint()); widget;
         widget = widget->parentWidget()) {
        if (widget->isEnabled() && (widget->focusPolicy() & Qt::ClickFocus)) {
            widget->setFocus(Qt::MouseFocusReason);
            return;
        }
        if (widget == &m_window)
            return;
    }
}
