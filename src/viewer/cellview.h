#pragma once

#include "viewer/cellreducer.h"
#include "viewer/pictureclip.h"

#include <QFrame>
#include <QImage>

#include <optional>

// The cell view: a bordered box in the menu-bar colour that sizes itself to the cell it shows. Until the
// first cell it keeps the box it was placed in, which is the start's drop target. It draws the cell's
// rectangle straight from the whole picture, so showing a cell copies nothing.
//
// It can also show the cell zoomed: by steps (Ctrl+wheel or the window's keys), or fitted to the frame it
// sits in (a double click turns fitting on and off). Zoomed, it takes the zoomed size; enlarged pixels stay
// square, reduced ones are averaged. At the factor 1, the start's, it is the plain box described above.
//
// A cell view larger than its frame is panned: dragged with the left button, or moved by the arrow keys
// while it has the focus. It never leaves part of the frame uncovered along an axis where it is larger, so
// nothing beyond the cell's edges comes in sight. The pan holds while stepping cells, keeps the point at
// the frame's centre there when zooming, and is given up when the window centres the view for a new cut.
//
// Reducing a large cell takes long: it is done aside (CellReducer), and until it is done the view shows
// the last reduced picture of the cell stretched, or the cell itself sampled. Painting never waits.
class CellView : public QFrame
{
    Q_OBJECT

public:
    explicit CellView(QWidget *parent = nullptr);

    // Shows the cell and takes its size at the zoom in force, border included. A cell without a picture
    // clears the view and leaves its size alone.
    void setCell(const Cell &cell);
    [[nodiscard]] const Cell &cell() const { return m_cell; }
    [[nodiscard]] bool hasCell() const { return !m_cell.source.isNull(); }
    [[nodiscard]] QSize innerSize() const { return contentsRect().size(); }
    [[nodiscard]] int borderWidth() const { return frameWidth(); }

    // The factor the cell is drawn at: the chosen step, or while fitting the one that fits the cell.
    [[nodiscard]] double zoomFactor() const;
    [[nodiscard]] bool fitsToFrame() const { return m_fitting; }

    // Without a cell there is nothing to zoom: these then do nothing.
    void zoomIn();
    void zoomOut();
    void resetZoom(); // back to 1:1, fitting off
    void setFitToFrame(bool fit);

    // Places the view at the pan from the position that centres it in its frame; recentre() gives up the
    // pan, for the next placing.
    void placeCentred(QPoint centred);
    void recentre() { m_pan = {}; }
    // How far the view is from the centred place.
    [[nodiscard]] QPoint pan() const { return m_pan; }

Q_SIGNALS:
    // The view took another size by zooming (not by a new cell): the window centres it again.
    void zoomChanged();
    // The plain wheel turned by whole notches: positive when turned towards the user (scrolling down),
    // which steps to the next cell.
    void wheelStepped(int notches);
    // A cell was shown, or the view was cleared.
    void cellChanged();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setZoom(double factor, bool fitting);
    // Takes the size of the cell at the factor in force; true when the size changed.
    bool takeCellSize();
    [[nodiscard]] QSize fitArea() const;
    // Has the reduced cell made for the size taken, where the factor reduces.
    void requestReduced();
    // Larger than the frame along either axis.
    [[nodiscard]] bool pannable() const;
    void panBy(QPoint delta);

    Cell m_cell;
    double m_zoom = 1;
    bool m_fitting = false;
    // The reduced cell, made once per cell and size (the last one made is kept, and at most one more is
    // being made); enlarging draws from the picture directly.
    CellReducer m_reducer;
    int m_stepWheel = 0; // eighths of a degree not yet turned into a notch
    int m_zoomWheel = 0;
    QPoint m_centred;
    QPoint m_pan;
    std::optional<QPoint> m_dragFrom; // in global coordinates, as the view moves under the pointer
};
