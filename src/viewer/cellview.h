#pragma once

#include "viewer/pictureclip.h"

#include <QFrame>

// The cell view: a bordered box in the menu-bar colour that sizes itself to the cell it shows. Until the
// first cell it keeps the box it was placed in, which is the start's drop target. It draws the cell's
// rectangle straight from the whole picture, so showing a cell copies nothing.
class CellView : public QFrame
{
    Q_OBJECT

public:
    explicit CellView(QWidget *parent = nullptr);

    // Shows the cell and takes its size, border included. A cell without a picture clears the view and
    // leaves its size alone.
    void setCell(const Cell &cell);
    [[nodiscard]] const Cell &cell() const { return m_cell; }
    [[nodiscard]] QSize innerSize() const { return contentsRect().size(); }
    [[nodiscard]] int borderWidth() const { return frameWidth(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Cell m_cell;
};
