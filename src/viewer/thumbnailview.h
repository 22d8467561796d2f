#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

// The thumbnail: holds the whole picture of the current file and shows it stretched to fill its box,
// whatever its proportions. The stretched copy is made once per picture (and per size of the box).
class ThumbnailView : public QWidget
{
    Q_OBJECT

public:
    explicit ThumbnailView(QWidget *parent = nullptr);

    void setPicture(const QImage &picture);
    [[nodiscard]] const QImage &picture() const { return m_picture; }
    [[nodiscard]] const QPixmap &shown() const { return m_shown; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void prepare();

    QImage m_picture;
    QPixmap m_shown;
    QSize m_shownFor; // the box, in device pixels, m_shown was made for
};
