#include "main_window/inputforesight.h"

#include "main_window/boxforesight.h"
#include "main_window/updown.h"

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QWindow>

#include <utility>

InputForesight::InputForesight(QWidget &window, QPushButton *nextCell, QPushButton *previousCell)
    : m_window(window)
    , m_nextCell(nextCell)
    , m_previousCell(previousCell)
{ }

InputForesight::InputForesight(InputForesight &&) noexcept = default;
InputForesight::~InputForesight() = default;

void InputForesight::addGridBox(QLineEdit *box, UpDown *spinner, Foreseen::Kind kind)
{
    m_boxes.push_back(std::make_unique<BoxForesight>(box, spinner, kind));
}

void InputForesight::restart()
{
    m_blind = false;
    m_armed = nullptr;
    // The control a key goes to once delivered: the focus of the application, which the window system's
    // keys reach through the window's own.
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus->window() != &m_window)
        focus = nullptr;
    m_focus = focus;
    m_focusKnown = focus == m_window.focusWidget();
    for (const std::unique_ptr<BoxForesight> &input : m_boxes)
        input->restart();
}

QWidget *InputForesight::controlAt(QObject *receiver, const QEvent &event) const
{
    if (receiver->isWidgetType())
        return static_cast<QWidget *>(receiver); // sent to the control itself
    const auto &mouse = static_cast<const QMouseEvent &>(event);
    return m_window.childAt(m_window.mapFromGlobal(mouse.globalPosition().toPoint()));
}

Foreseen::Kind InputForesight::stepOf(QWidget *control) const
{
    for (QWidget *widget = control; widget && widget != &m_window; widget = widget->parentWidget()) {
        // Disabled now, before the first file is taken, but not once the file read has been: the steps
        // are followed only while it will be.
        if (widget == m_nextCell || widget == m_previousCell)
            return widget == m_nextCell ? Foreseen::Kind::NextCell : Foreseen::Kind::PreviousCell;
    }
    return Foreseen::Kind::Unknown;
}

BoxForesight *InputForesight::gridInput(const QWidget *control, int *step) const
{
    if (!control)
        return nullptr;
    for (const std::unique_ptr<BoxForesight> &input : m_boxes) {
        if (step) {
            *step = input->spinner() ? input->spinner()->stepOf(control) : 0;
            if (*step != 0)
                return input.get();
        } else if (control == input->box() || control == input->spinner()) {
            return input.get();
        }
    }
    return nullptr;
}

// A key goes where the input hold delivers it: to the control it was sent to while that takes keys,
// otherwise to the focus. There it is offered as a shortcut override first, then to the window's actions,
// then to the control itself.
Foreseen InputForesight::keyStep(QObject *receiver, const QEvent &event)
{
    const auto &key = static_cast<const QKeyEvent &>(event);
    QWidget *target = nullptr;
    if (receiver->isWidgetType() && static_cast<QWidget *>(receiver)->isEnabled())
        target = static_cast<QWidget *>(receiver);
    else if (m_focusKnown)
        target = m_focus ? m_focus.data() : &m_window;
    QWidget *asked = target;
    if (!asked) {
        // Where the focus will be is not known: a window's key means what it means with the focus now.
        asked = QApplication::focusWidget();
        if (!asked || asked->window() != &m_window)
            asked = &m_window;
    }
    QKeyEvent override(QEvent::ShortcutOverride, key.key(), key.modifiers(), key.text(), key.isAutoRepeat(),
        ushort(key.count()));
    override.ignore();
    QCoreApplication::sendEvent(asked, &override);
    if (!override.isAccepted()) {
        const QKeySequence sequence(key.keyCombination());
        const QList<QAction *> actions = m_window.actions();
        for (const QAction *action : actions) {
            if (!action->shortcuts().contains(sequence))
                continue;
            if (!action->isEnabled() || (key.isAutoRepeat() && !action->autoRepeat()))
                return {Foreseen::Kind::Nothing, {}};
            // An action that clicks a cell button.
            auto *button = qobject_cast<QPushButton *>(action->data().value<QObject *>());
            return {button ? stepOf(button) : Foreseen::Kind::Unknown, {}};
        }
    }
    return ownKey(target, event);
}

// A key the control it is delivered to takes itself.
Foreseen InputForesight::ownKey(QWidget *target, const QEvent &event)
{
    BoxForesight *input = m_blind ? nullptr : gridInput(target);
    if (!input)
        return {};
    const auto &key = static_cast<const QKeyEvent &>(event);
    if (!target->isEnabled())
        return {};
    return target == input->box() ? input->key(key) : input->spinnerKey(key);
}

void InputForesight::followClickFocus(QObject *receiver, const QMouseEvent &press)
{
    // The input hold gives the focus as the window system's press would have (inputhold.cpp); a press
    // sent to a control is delivered as it was sent.
    if (receiver->isWidgetType() || press.type() != QEvent::MouseButtonPress
        || (press.flags() & Qt::MouseEventCreatedDoubleClick))
        return;
    for (QWidget *widget = m_window.childAt(press.position().toPoint()); widget;
         widget = widget->parentWidget()) {
        if (widget->focusPolicy() & Qt::ClickFocus) {
            // One disabled now may be enabled by then, and take the focus, or not.
            moveFocus(widget, widget->isEnabled());
            return;
        }
        if (widget == &m_window)
            return;
    }
}

void InputForesight::moveFocus(QWidget *to, bool known)
{
    if (m_focusKnown && known && to == m_focus)
        return;
    for (const std::unique_ptr<BoxForesight> &input : m_boxes) {
        if (!m_focusKnown || m_focus == input->box())
            input->leaveFocus();
    }
    m_focus = to;
    m_focusKnown = known;
}

Foreseen InputForesight::press(QObject *receiver, const QMouseEvent &mouse)
{
    QWidget *control = controlAt(receiver, mouse);
    m_armed = nullptr;
    const bool onButton = stepOf(control) != Foreseen::Kind::Unknown;
    m_pressed = onButton ? control : nullptr;
    // A spinner's arrow takes a left press, within it, where it will be enabled.
    int step = 0;
    BoxForesight *input = onButton || m_blind ? nullptr : gridInput(control, &step);
    const bool within = !receiver->isWidgetType() || control->rect().contains(mouse.position().toPoint());
    if (input && within && mouse.button() == Qt::LeftButton && input->arrowTakes(step))
        m_armed = control;
    if (!onButton && !m_armed)
        return {};
    followClickFocus(receiver, mouse);
    return {Foreseen::Kind::Nothing, {}};
}

Foreseen InputForesight::release(QObject *receiver, const QMouseEvent &mouse)
{
    // A button clicks when the press and the release are both on it.
    QWidget *control = controlAt(receiver, mouse);
    const Foreseen::Kind kind = stepOf(control);
    const bool left = mouse.button() == Qt::LeftButton;
    const bool clicked = m_pressed && stepOf(m_pressed) == kind && left;
    m_pressed = nullptr;
    const QPointer<QWidget> armed = std::exchange(m_armed, nullptr);
    if (kind != Foreseen::Kind::Unknown)
        return {clicked ? kind : Foreseen::Kind::Unknown, {}};
    int step = 0;
    BoxForesight *input = m_blind || !armed || control != armed ? nullptr : gridInput(control, &step);
    const bool within = !receiver->isWidgetType() || control->rect().contains(mouse.position().toPoint());
    if (!input || !within || !left || !input->arrowTakes(step))
        return {};
    return input->step(step);
}

Foreseen InputForesight::foreseeInput(QObject *receiver, const QEvent &event)
{
    switch (event.type()) {
    case QEvent::MouseMove:
    case QEvent::KeyRelease:
        return {Foreseen::Kind::Nothing, {}};
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return press(receiver, static_cast<const QMouseEvent &>(event));
    case QEvent::MouseButtonRelease:
        return release(receiver, static_cast<const QMouseEvent &>(event));
    case QEvent::KeyPress:
        return keyStep(receiver, event);
    case QEvent::InputMethod: {
        // It goes to the focus once delivered, where that takes an input method's text.
        const auto &composed = static_cast<const QInputMethodEvent &>(event);
        const bool composing = std::exchange(m_composing, !composed.preeditString().isEmpty());
        BoxForesight *input = m_blind || composing || !m_focusKnown ? nullptr : gridInput(m_focus);
        if (!input || m_focus != input->box() || !input->box()->isEnabled()
            || !input->box()->testAttribute(Qt::WA_InputMethodEnabled))
            return {};
        return input->composed(composed);
    }
    default:
        return {};
    }
}

Foreseen InputForesight::foresee(QObject *receiver, const QEvent &event)
{
    const Foreseen foreseen = foreseeInput(receiver, event);
    if (foreseen.kind == Foreseen::Kind::Unknown)
        m_blind = true;
    return foreseen;
}

void InputForesight::passed(QObject *receiver, const QEvent &event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        QWidget *control = controlAt(receiver, event);
        m_pressed = stepOf(control) != Foreseen::Kind::Unknown ? control : nullptr;
        break;
    }
    case QEvent::MouseButtonRelease:
        m_pressed = nullptr;
        break;
    case QEvent::InputMethod:
        m_composing = !static_cast<const QInputMethodEvent &>(event).preeditString().isEmpty();
        break;
    default:
        break;
    }
    m_armed = nullptr; // an arrow pressed meanwhile repeats by itself
}
