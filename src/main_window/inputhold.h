#pragma once

#include "main_window/inputforesight.h"

#include <QObject>
#include <QPointer>

#include <memory>

class IntentQueue;
class QEvent;
class QKeyEvent;
class QWidget;

// Holds the user's input to the window while the rules wait for a file to be read, and delivers it, in
// order, once the reading is over, to the controls it was meant for: what the window shows and counts is
// then what the same input gives one event after the other, the readings included. A box's text changes
// when its keys are delivered, not before; a click on PLAY locks the grid boxes before a key typed after
// it reaches them. Input is held in the intent queue, behind the intents that wait, and so before a tick
// of the playback timer that came meanwhile.
//
// What the window system sends to the window is held before the window hands it to a control, so that
// the control under the pointer, the focus and the shortcut a key means are found when it is delivered.
// Input sent to a control directly (as the test library does) is held as it was sent. The text an input
// method commits, which its context sends to the focused control, is held too, and goes to the control
// with the focus when it is delivered.
class InputHold : public QObject
{
    Q_OBJECT

public:
    // `foresight` tells the queue what the input held will do, where it can (see intents/foreseen.h).
    InputHold(QWidget &window, IntentQueue &queue, InputForesight foresight, QObject *parent = nullptr);
    ~InputHold() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    [[nodiscard]] bool isForTheWindow(QObject *receiver) const;
    void deliver(const QPointer<QObject> &receiver, QEvent *event);
    // What a key means once it is delivered: a control's own key, or a shortcut of the window.
    [[nodiscard]] bool triggerShortcut(QWidget *target, QKeyEvent *key);
    void giveClickFocus(QEvent *press);

    QWidget &m_window;
    IntentQueue &m_queue;
    InputForesight m_foresight;
    bool m_foreseeing = false;
    int m_held = 0; // input held and not yet delivered
};
