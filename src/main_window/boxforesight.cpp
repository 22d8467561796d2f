#include "main_window/boxforesight.h"

#include "main_window/updown.h"
#include "viewer/countreading.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

bool isModifier(const QKeyEvent &key)
{
    switch (key.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        return true;
    default:
        return false;
    }
}

// Whether the mirror can take the key as the box will, and nothing else with it: no key of the clipboard
// (where the system keeps a selection of its own, X11's, a box hands it the text it selects with a key),
// of the undo history (the mirror has none), of the focus or of the input method (Return commits its
// text).
bool isMirrored(const QKeyEvent &key)
{
    for (const QKeySequence::StandardKey standard :
        {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo,
            QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine, QKeySequence::SelectAll}) {
        if (key.matches(standard))
            return standard == QKeySequence::SelectAll && !QGuiApplication::clipboard()->supportsSelection();
    }
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (isModifier(key))
        return true; // pressed before the key it modifies: nothing of the box's
    switch (key.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        if (modifiers & ~(Qt::ControlModifier | Qt::ShiftModifier))
            return false;
        return !(modifiers & Qt::ShiftModifier) || !QGuiApplication::clipboard()->supportsSelection();
    default:
        // Text typed; with Control, Alt or Meta a key is a shortcut or a character of AltGr's.
        return !key.text().isEmpty() && key.text().at(0).isPrint()
            && !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    }
}

} // namespace

BoxForesight::BoxForesight(QLineEdit *box, UpDown *spinner, Foreseen::Kind kind)
    : m_box(box)
    , m_spinner(spinner)
    , m_kind(kind)
    , m_mirror(std::make_unique<QLineEdit>())
{
    m_mirror->setObjectName(u"boxForesight"_s);
}

BoxForesight::~BoxForesight() = default;

void BoxForesight::restart()
{
    m_counting = m_box && m_spinner && !m_spinner->isRepeating();
    m_boxInStep = m_counting && m_box->isEnabled();
    if (!m_counting)
        return;
    m_value = m_spinner->value();
    QLineEdit &mirror = *m_mirror;
    mirror.setInputMask(m_box->inputMask());
    mirror.setMaxLength(m_box->maxLength());
    mirror.setValidator(m_box->validator());
    mirror.setReadOnly(m_box->isReadOnly());
    mirror.setEchoMode(m_box->echoMode());
    mirror.setLayoutDirection(m_box->layoutDirection());
    mirror.setCursorMoveStyle(m_box->cursorMoveStyle());
    mirror.setText(m_box->text());
    const int start = m_box->selectionStart();
    const int length = m_box->selectionLength();
    if (start < 0 || length == 0)
        mirror.setCursorPosition(m_box->cursorPosition());
    else if (m_box->cursorPosition() == start)
        mirror.setSelection(start + length, -length); // selected backwards: the cursor at its start
    else
        mirror.setSelection(start, length);
}

Foreseen BoxForesight::key(const QKeyEvent &key)
{
    if (!m_boxInStep || !isMirrored(key))
        return {};
    const QString before = m_mirror->text();
    const std::unique_ptr<QEvent> copy(key.clone());
    QCoreApplication::sendEvent(m_mirror.get(), copy.get());
    return edited(before);
}

Foreseen BoxForesight::spinnerKey(const QKeyEvent &key)
{
    if (isModifier(key))
        return {Foreseen::Kind::Nothing, {}};
    // The spinner steps on either arrow key, whatever the modifiers, as often as it repeats; it has no
    // other key.
    const int step = key.key() == Qt::Key_Up ? 1 : (key.key() == Qt::Key_Down ? -1 : 0);
    return step != 0 ? this->step(step) : Foreseen {};
}

Foreseen BoxForesight::composed(const QInputMethodEvent &event)
{
    // A text being composed is the input method's own, and what the box makes of it depends on what it
    // composed before.
    if (!m_boxInStep || !event.preeditString().isEmpty())
        return {};
    const QString before = m_mirror->text();
    const std::unique_ptr<QEvent> copy(event.clone());
    QCoreApplication::sendEvent(m_mirror.get(), copy.get());
    return edited(before);
}

bool BoxForesight::arrowTakes(int step) const
{
    return m_counting && m_spinner->arrowTakes(step, m_value);
}

Foreseen BoxForesight::step(int step)
{
    if (!m_counting)
        return {};
    const int value = m_spinner->clamped(m_value + step);
    if (value == m_value)
        return {Foreseen::Kind::Nothing, {}}; // at its bound: the spinner does not change
    m_value = value;
    // The spinner writes its value into the box, whose text, cursor and selection are then the mirror's.
    const QString before = m_mirror->text();
    m_mirror->setText(QString::number(value));
    m_boxInStep = true;
    return edited(before);
}

Foreseen BoxForesight::edited(const QString &before)
{
    const QString text = m_mirror->text();
    if (text == before)
        return {Foreseen::Kind::Nothing, {}};
    const std::optional<qint16> count = usableCount(text);
    if (!count)
        m_mirror->setText(u"1"_s); // the correction the box shows
    m_value = m_spinner->clamped(count.value_or(qint16(1)));
    return {m_kind, text};
}
