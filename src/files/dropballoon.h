#pragma once

#include <QLabel>
#include <QTimer>

// A short notice about a drop, shown in the window just under the control it points at and gone by
// itself after DisplayMs. It takes no input: clicks and drops go through it to the controls below.
class DropBalloon : public QLabel
{
    Q_OBJECT

public:
    static constexpr int DisplayMs = 4000;

    // The balloon is a child of `window`, over its controls.
    explicit DropBalloon(QWidget *window);

    // Shows the text under `anchor`, no wider than the frame holding it, in place of any notice still
    // shown, for DisplayMs from now.
    void showAt(const QWidget *anchor, const QString &text);

private:
    QTimer m_expiry;
};
