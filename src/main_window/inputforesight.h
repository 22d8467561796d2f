#pragma once

#include "intents/foreseen.h"

#include <QPointer>

class QEvent;
class QObject;
class QPushButton;
class QWidget;

// What input held behind a reading will do once delivered, as far as the window can tell when it is
// held: a click on a cell button or a key that stands for one steps between the cells; a press, a mouse
// move or a key's release does nothing foreseen; anything else is unknown. The control under the pointer
// and the shortcut a key means are found as the input hold finds them on delivery (see inputhold.h);
// the intents before decide the rest (see cellforesight.h).
class InputForesight
{
public:
    InputForesight(QWidget &window, QPushButton *nextCell, QPushButton *previousCell);

    // `event` as the input hold holds it, for `receiver`; Kind::Unknown for input it cannot foresee.
    [[nodiscard]] Foreseen foresee(QObject *receiver, const QEvent &event);
    // `event` delivered at once, as nothing waited: a press or a release of it is the last one a held
    // release follows.
    void passed(QObject *receiver, const QEvent &event);

private:
    [[nodiscard]] QWidget *controlAt(QObject *receiver, const QEvent &event) const;
    [[nodiscard]] Foreseen::Kind stepOf(QWidget *control) const;
    [[nodiscard]] Foreseen::Kind keyStep(const QEvent &event) const;

    QWidget &m_window;
    QPointer<QPushButton> m_nextCell;
    QPointer<QPushButton> m_previousCell;
    QPointer<QWidget> m_pressed; // the cell button the last press held was on
};
