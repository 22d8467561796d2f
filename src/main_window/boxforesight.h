#pragma once

#include "intents/foreseen.h"

#include <QPointer>
#include <QString>

#include <memory>

class QInputMethodEvent;
class QKeyEvent;
class QLineEdit;
class UpDown;

// What the input held for one grid box and its spinner will make of the box's text once delivered, as
// the window wires them: a step of the spinner writes its value into the box, every change of the box's
// text is an edit that the grid's rules judge at once (a text that is no usable count is corrected to
// "1"), and the spinner counts on from the count accepted, within its range. A hidden line edit takes
// the box's text, cursor and selection (and the rules it edits by: mask, length, validator, read-only)
// where the foresight starts, and copies of the held keys and input method texts meant for the box, so
// that it says the text each of them leaves. Where it cannot do exactly what the box will do (a key that
// reaches the clipboard or the undo history, the focus leaving the box), the box's input is unknown until
// the foresight starts again; so is everything while an arrow held down steps the spinner by itself.
class BoxForesight
{
public:
    // `kind` is what an edit of this box is foreseen as: Foreseen::Kind::ColumnsText or RowsText.
    BoxForesight(QLineEdit *box, UpDown *spinner, Foreseen::Kind kind);
    ~BoxForesight();
    BoxForesight(const BoxForesight &) = delete;
    BoxForesight &operator=(const BoxForesight &) = delete;

    [[nodiscard]] QLineEdit *box() const { return m_box; }
    [[nodiscard]] UpDown *spinner() const { return m_spinner; }

    // Nothing held for the box or the spinner waits: they are followed from what they hold now.
    void restart();
    // The focus leaves the box before the input that follows is delivered, taking its selection along.
    void leaveFocus() { m_boxInStep = false; }

    // A key delivered to the box.
    [[nodiscard]] Foreseen key(const QKeyEvent &key);
    // A key delivered to the spinner.
    [[nodiscard]] Foreseen spinnerKey(const QKeyEvent &key);
    // An input method's text delivered to the box.
    [[nodiscard]] Foreseen composed(const QInputMethodEvent &event);
    // Whether the arrow that steps by `step` (+1 up, -1 down) will take a click.
    [[nodiscard]] bool arrowTakes(int step) const;
    // A step of the spinner by `step`: a click on its arrow or its arrow key.
    [[nodiscard]] Foreseen step(int step);

private:
    // The text the mirror was given since `before`, judged as the grid's rules judge an edit.
    [[nodiscard]] Foreseen edited(const QString &before);

    QPointer<QLineEdit> m_box;
    QPointer<UpDown> m_spinner;
    Foreseen::Kind m_kind;
    std::unique_ptr<QLineEdit> m_mirror; // never shown, connected to nothing
    int m_value = 0; // the spinner's value once the input foreseen is delivered
    bool m_counting = false; // m_value is known
    bool m_boxInStep = false; // the mirror is as the box will be
};
