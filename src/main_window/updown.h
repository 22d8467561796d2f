#pragma once

#include <QWidget>

class QToolButton;

// An up-down spinner: two arrow buttons stacked one above the other, counting an integer between a lower
// and an upper bound in steps of one, without wrapping. It shows no number; its owner writes the value
// wherever it belongs whenever valueChanged() is emitted. The arrow keys step it when it has the focus.
class UpDown : public QWidget
{
    Q_OBJECT

public:
    explicit UpDown(QWidget *parent = nullptr);

    [[nodiscard]] int value() const { return m_value; }
    [[nodiscard]] int minimum() const { return m_minimum; }
    [[nodiscard]] int maximum() const { return m_maximum; }
    void setRange(int minimum, int maximum);
    // The rules of a step, for any value: what the spinner holds when asked for `value`, whether the
    // arrow that steps by `step` (+1 up, -1 down) takes a click at `value`, and which way `control`
    // steps (0 when it is no arrow of this spinner).
    [[nodiscard]] int clamped(int value) const { return qBound(m_minimum, value, m_maximum); }
    [[nodiscard]] bool arrowTakes(int step, int value) const;
    [[nodiscard]] int stepOf(const QWidget *control) const;
    // An arrow is held down: the spinner steps again and again by itself until it is released.
    [[nodiscard]] bool isRepeating() const;
    // Names the spinner for screen readers after what it counts, and its arrows after what they do to it.
    void setSpokenName(const QString &counted);

public Q_SLOTS:
    void setValue(int value); // clamped to the range; emits valueChanged() when the value changes
    void stepUp() { setValue(m_value + 1); }
    void stepDown() { setValue(m_value - 1); }

Q_SIGNALS:
    void valueChanged(int value);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateArrows();

    QToolButton *m_up;
    QToolButton *m_down;
    int m_value = 0;
    int m_minimum = 0;
    int m_maximum = 100;
};
