/*
 * Turns short words into mouse, key and input method events for the main window, and sums up the
 * resulting state as one line of text. A test can first call prepare() to set texts, focus and
 * selections directly, then give() to send input, then shown() to compare the outcome. Most mouse
 * and key input goes to the window's QWindow, so Qt itself picks the control by position or focus;
 * words starting with "@" go straight to the control. An unknown word, key or setup step ends the
 * program through qFatal, so a misspelt test row cannot pass as input that did nothing.
 */
#include "gridinput.h"

#include "windowtesting.h"

#include "main_window/updown.h"
#include "viewer/thumbnailview.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using windowtesting::control;

namespace gridinput {

namespace {

// Takes the bare word without "@": "downY" ends in Y and starts with "down", so it gives the
// "down" button inside UpDownYoko.
QToolButton *arrow(const MainWindow &window, const QString &name)
{
    const bool columns = name.endsWith(u'T');
    auto *spinner = control<UpDown>(window, columns ? "UpDownTate" : "UpDownYoko");
    return control<QToolButton>(*spinner, name.startsWith(u"up") ? "up" : "down");
}

// Any axis other than T gives TextYoko, so callers pass only T or Y.
QLineEdit *box(const MainWindow &window, QChar axis)
{
    return control<QLineEdit>(window, axis == u'T' ? "TextTate" : "TextYoko");
}

// The point of the window at `at` of `widget`.
QPoint inWindow(const MainWindow &window, const QWidget *widget, QPoint at)
{
    return widget->mapTo(&window, at);
}

// Looks up the named keys first; any other name must be a single character.
QKeyCombination keyOf(const QString &name)
{
    static const QHash<QString, QKeyCombination> named {{u"bs"_s, Qt::Key_Backspace},
        {u"del"_s, Qt::Key_Delete}, {u"left"_s, Qt::Key_Left}, {u"right"_s, Qt::Key_Right},
        {u"home"_s, Qt::Key_Home}, {u"end"_s, Qt::Key_End}, {u"s-left"_s, Qt::SHIFT | Qt::Key_Left},
        {u"s-right"_s, Qt::SHIFT | Qt::Key_Right}, {u"s-home"_s, Qt::SHIFT | Qt::Key_Home},
        {u"s-end"_s, Qt::SHIFT | Qt::Key_End}, {u"s-del"_s, Qt::SHIFT | Qt::Key_Delete},
        {u"up"_s, Qt::Key_Up}, {u"down"_s, Qt::Key_Down}, {u"tab"_s, Qt::Key_Tab},
        {u"space"_s, Qt::Key_Space}, {u"pgdn"_s, Qt::Key_PageDown}, {u"ctrl-a"_s, Qt::CTRL | Qt::Key_A},
        {u"ctrl-v"_s, Qt::CTRL | Qt::Key_V}, {u"ctrl-z"_s, Qt::CTRL | Qt::Key_Z}};
    if (const auto found = named.find(name); found != named.end())
        return *found;
    if (name.size() != 1)
        qFatal("no key named %s", qPrintable(name));
    // The upper-casing only finds the key and adds no Shift: "a" and "A" both give Key_A without
    // modifiers.
    return QKeySequence(name.toUpper())[0];
}

// With a window the key goes wherever the focus is and `widget` is ignored; without one it goes to
// `widget`, focused or not.
void sendKey(QWidget *widget, QWindow *window, const QString &name)
{
    const QKeyCombination key = keyOf(name);
    if (window)
        QTest::keyClick(window, key.key(), key.keyboardModifiers());
    else
        QTest::keyClick(widget, key.key(), key.keyboardModifiers());
}

void compose(const QString &text, bool commit)
{
    // Composed text travels as the event's preedit string. A commit leaves that empty and carries
    // the text as the commit string instead.
    QInputMethodEvent event(commit ? QString() : text, {});
    if (commit)
        event.setCommitString(text);
    QCoreApplication::sendEvent(QApplication::focusObject(), &event);
}

} // namespace

void give(MainWindow &window, const QString &word)
{
    QWindow *handle = window.windowHandle();
    // Everything after the first colon, so "im:a:b" commits "a:b"; empty for words without a
    // colon.
    const QString after = word.section(u':', 1);
    if (word == u"upT" || word == u"downT" || word == u"upY" || word == u"downY") {
        QToolButton *button = arrow(window, word);
        QTest::mouseClick(handle, Qt::LeftButton, {}, inWindow(window, button, button->rect().center()));
    } else if (word.startsWith(u"@up") || word.startsWith(u"@down")) {
        QTest::mouseClick(arrow(window, word.mid(1)), Qt::LeftButton);
    } else if (word == u"slipT") {
        QToolButton *button = arrow(window, u"upT"_s);
        // The pressed button keeps the mouse until the release, so it receives the release too,
        // but outside its own area, which makes no click.
        QTest::mousePress(handle, Qt::LeftButton, {}, inWindow(window, button, button->rect().center()));
        const QWidget *image = windowtesting::thumbnail(window);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, inWindow(window, image, image->rect().center()));
    } else if (word == u"next" || word == u"thumb") {
        const QWidget *target = word == u"next" ? control<QPushButton>(window, "BtnNEXT")
                                                : static_cast<QWidget *>(windowtesting::thumbnail(window));
        QTest::mouseClick(handle, Qt::LeftButton, {}, inWindow(window, target, target->rect().center()));
    } else if (word.startsWith(u"into")) {
        // In "intoT:12" the character at index 4 is the axis T, and 12 is the x position at half
        // the box's height.
        const QLineEdit *target = box(window, word.at(4));
        const QPoint at(after.toInt(), target->height() / 2);
        QTest::mouseClick(handle, Qt::LeftButton, {}, inWindow(window, target, at));
    } else if (word.startsWith(u"k:")) {
        sendKey(nullptr, handle, after);
    } else if (word.startsWith(u"@T:") || word.startsWith(u"@Y:")) {
        sendKey(box(window, word.at(1)), nullptr, after);
    } else if (word.startsWith(u"im:") || word.startsWith(u"pre:")) {
        compose(after, word.startsWith(u"im:"));
    } else {
        qFatal("no input named %s", qPrintable(word));
    }
}

void give(MainWindow &window, const QStringList &words)
{
    for (const QString &word : words)
        give(window, word);
}

// Steps run in the order given. setText() drops the selection and the undo history, so "T=12"
// belongs before a "select" or "keys" step for the same box.
void prepare(MainWindow &window, const QStringList &setup)
{
    for (const QString &step : setup) {
        const QStringList parts = step.split(u':');
        if (step.startsWith(u"T=") || step.startsWith(u"Y="))
            box(window, step.at(0))->setText(step.mid(2));
        else if (parts.first() == u"keys")
            QTest::keyClicks(control<QLineEdit>(window, qPrintable(parts.at(1))), parts.at(2));
        else if (parts.first() == u"focus")
            control<QWidget>(window, qPrintable(parts.at(1)))->setFocus();
        else if (parts.first() == u"select")
            control<QLineEdit>(window, qPrintable(parts.at(1)))
                ->setSelection(parts.at(2).toInt(), parts.at(3).toInt());
        else
            qFatal("no setup named %s", qPrintable(step));
    }
}

QString shown(const MainWindow &window)
{
    QStringList parts;
    for (const QChar axis : {u'T', u'Y'}) {
        const QLineEdit *edit = box(window, axis);
        // With the first character of "12" selected forwards this reads "T '12' at 1 sel 0+1";
        // selected backwards, the cursor is at 0 instead. Without a selection the start is -1 and
        // the length 0.
        parts << u"%1 '%2' at %3 sel %4+%5"_s.arg(axis)
                     .arg(edit->text())
                     .arg(edit->cursorPosition())
                     .arg(edit->selectionStart())
                     .arg(edit->selectionLength());
    }
    parts << control<QLineEdit>(window, "textInterval")->text();
    for (const char *name : {"UpDownTate", "UpDownYoko"})
        parts << QString::number(control<UpDown>(window, name)->value());
    for (const char *name : {"labelPicNum", "labelMaxNum", "labelFileNum"})
        parts << control<QLabel>(window, name)->text();
    // The state's own cell number stands beside the label's text, so a label that no longer
    // matches the state shows up in a comparison.
    parts << QString::number(window.state().PicNum);
    const QWidget *focus = QApplication::focusWidget();
    // No widget has the focus when the application's window is not active, hence the null check.
    parts << (focus ? focus->objectName() : u"no focus"_s);
    return parts.join(u" | ");
}

} // namespace gridinput
