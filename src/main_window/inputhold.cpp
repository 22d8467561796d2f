#include "main_window/inputhold.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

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
    const std::shared_ptr<QEvent> held(event->clone());
    m_foreseeing = true;
    if (m_held == 0)
        m_foresight.restart(); // the controls hold what the input before left them
    const Foreseen foreseen = m_foresight.foresee(watched, *event);
    m_foreseeing = false;
    ++m_held;
    m_queue.post(
        [this, receiver = QPointer<QObject>(watched), held] {
            deliver(receiver, held.get());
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
    override.ignore();
    QCoreApplication::sendEvent(target, &override);
    if (override.isAccepted())
        return false; // the control's own key
    const QKeySequence sequence(key->keyCombination());
    const QList<QAction *> actions = m_window.actions();
    for (QAction *action : actions) {
        if (!action->shortcuts().contains(sequence))
            continue;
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
