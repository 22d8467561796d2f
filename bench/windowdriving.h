#pragma once

#include <QImage>
#include <QMimeData>
#include <QObject>
#include <QStringList>
#include <QWidget>

// Driving real widgets on the offscreen platform as the user and the window system would.
namespace windowdriving {

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *watched);
    [[nodiscard]] int count() const { return m_count; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_count = 0;
};

// Shows the window and returns once it is exposed and its first paint is done.
void showAndWait(QWidget *window);

// Files dragged over a widget as a file manager drags them: the drag enters on construction, drop()
// lets go. The window handles a drop synchronously, so drop() returns when it has been handled.
class FileDrag
{
public:
    FileDrag(QWidget *target, const QStringList &paths);
    void drop();

private:
    QWidget *m_target;
    QMimeData m_data;
};

// Delivers what the event loop delivers next after an input: every posted event, the window's update
// request among them, which paints the changed widgets into the backing store and flushes it.
void deliverPosted();

// A widget that paints one picture at its top-left corner and nothing else: the floor of painting.
class PictureWidget : public QWidget
{
public:
    explicit PictureWidget(QImage picture);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
};

} // namespace windowdriving
