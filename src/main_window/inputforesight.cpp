#include "main_window/inputforesight.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QWindow>

InputForesight::InputForesight(QWidget &window, QPushButton *nextCell, QPushButton *previousCell)
    : m_window(window)
    , m_nextCell(nextCell)
    , m_previousCell(previousCell)
{ }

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

// A key the focused control does not take itself, which a window action stands for that clicks a cell
// button.
Foreseen::Kind InputForesight::keyStep(const QEvent &event) const
{
    const auto &key = static_cast<const QKeyEvent &>(event);
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != &m_window)
        focus = &m_window;
    QKeyEvent override(QEvent::ShortcutOverride, key.key(), key.modifiers(), key.text(), key.isAutoRepeat(),
        ushort(key.count()));
    override.ignore();
    QCoreApplication::sendEvent(focus, &override);
    if (override.isAccepted())
        return Foreseen::Kind::Unknown;
    const QKeySequence sequence(key.keyCombination());
    const QList<QAction *> actions = m_window.actions();
    for (const QAction *action : actions) {
        if (!action->shortcuts().contains(sequence))
            continue;
        if (!action->isEnabled() || (key.isAutoRepeat() && !action->autoRepeat()))
            return Foreseen::Kind::Nothing;
        auto *button = qobject_cast<QPushButton *>(action->data().value<QObject *>());
        return button ? stepOf(button) : Foreseen::Kind::Unknown;
    }
    return Foreseen::Kind::Unknown;
}

Foreseen InputForesight::foresee(QObject *receiver, const QEvent &event)
{
    switch (event.type()) {
    case QEvent::MouseMove:
    case QEvent::KeyRelease:
        return {Foreseen::Kind::Nothing, {}};
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        QWidget *control = controlAt(receiver, event);
        const bool onButton = stepOf(control) != Foreseen::Kind::Unknown;
        m_pressed = onButton ? control : nullptr;
        return {onButton ? Foreseen::Kind::Nothing : Foreseen::Kind::Unknown, {}};
    }
    case QEvent::MouseButtonRelease: {
        // A button clicks when the press and the release are both on it.
        QWidget *control = controlAt(receiver, event);
        const Foreseen::Kind kind = stepOf(control);
        const bool clicked = m_pressed && stepOf(m_pressed) == kind
            && static_cast<const QMouseEvent &>(event).button() == Qt::LeftButton;
        m_pressed = nullptr;
        return {clicked ? kind : Foreseen::Kind::Unknown, {}};
    }
    case QEvent::KeyPress:
        return {keyStep(event), {}};
    default:
        return {};
    }
}

void InputForesight::passed(QObject *receiver, const QEvent &event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        static_cast<void>(foresee(receiver, event));
        break;
    default:
        break;
    }
}
