#pragma once

#include "intents/foreseen.h"

#include <QPointer>

#include <memory>
#include <vector>

class BoxForesight;
class QEvent;
class QLineEdit;
class QMouseEvent;
class QObject;
class QPushButton;
class QWidget;
class UpDown;

// What input held behind a reading will do once delivered, as far as the window can tell when it is
// held: a click on a cell button or a key that stands for one steps between the cells; a click on a grid
// spinner's arrow, an arrow key on a focused spinner, a key typed or a text an input method commits into
// a grid box give that box a new text (see boxforesight.h); a press, a mouse move or a key's release does
// nothing foreseen; anything else is unknown. The control under the pointer, the focus and the shortcut a
// key means are found as the input hold finds them on delivery (see inputhold.h), the focus as the clicks
// held before will have moved it; the intents before decide the rest (see cellforesight.h).
//
// The grid boxes and their spinners are followed from the moment no input held for the window waits
// (restart()): once an input is unknown, what it does to them is, so their input is unknown too until the
// foresight starts again.
class InputForesight
{
public:
    InputForesight(QWidget &window, QPushButton *nextCell, QPushButton *previousCell);
    InputForesight(InputForesight &&) noexcept;
    ~InputForesight();

    // A grid box and its spinner, whose edits are foreseen as `kind` (ColumnsText or RowsText).
    void addGridBox(QLineEdit *box, UpDown *spinner, Foreseen::Kind kind);

    // No input held waits: what follows is foreseen from the controls as they are now.
    void restart();
    // `event` as the input hold holds it, for `receiver`; Kind::Unknown for input it cannot foresee.
    [[nodiscard]] Foreseen foresee(QObject *receiver, const QEvent &event);
    // `event` delivered at once, as nothing waited: a press or a release of it is the last one a held
    // release follows, an input method's text the last one it gave.
    void passed(QObject *receiver, const QEvent &event);

private:
    [[nodiscard]] Foreseen foreseeInput(QObject *receiver, const QEvent &event);
    [[nodiscard]] Foreseen press(QObject *receiver, const QMouseEvent &mouse);
    [[nodiscard]] Foreseen release(QObject *receiver, const QMouseEvent &mouse);
    [[nodiscard]] QWidget *controlAt(QObject *receiver, const QEvent &event) const;
    [[nodiscard]] Foreseen::Kind stepOf(QWidget *control) const;
    [[nodiscard]] Foreseen keyStep(QObject *receiver, const QEvent &event);
    [[nodiscard]] Foreseen ownKey(QWidget *target, const QEvent &event);
    // The grid box or spinner `control` is (or, for `step`, whose arrow it is, and which way it steps).
    [[nodiscard]] BoxForesight *gridInput(const QWidget *control, int *step = nullptr) const;
    // Where a press held for `receiver` moves the focus when it is delivered.
    void followClickFocus(QObject *receiver, const QMouseEvent &press);
    void moveFocus(QWidget *to, bool known);

    QWidget &m_window;
    QPointer<QPushButton> m_nextCell;
    QPointer<QPushButton> m_previousCell;
    QPointer<QWidget> m_pressed; // the cell button the last press held was on
    std::vector<std::unique_ptr<BoxForesight>> m_boxes;
    bool m_blind = false; // an input held since the start was unknown
    QPointer<QWidget> m_armed; // the spinner arrow a left press held since the start is on
    QPointer<QWidget> m_focus; // the focus once the input held is delivered; nothing for the window
    bool m_focusKnown = false;
    bool m_composing = false; // the last input method's event to the window left a text being composed
};
