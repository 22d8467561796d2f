/*
 * Divides a picture into equal cells by integer arithmetic, with counts and index checked before
 * cell() works out a rectangle.
 */
#include "viewer/pictureclip.h"

bool PictureClip::setGrid(qint16 columns, qint16 rows)
{
    if (columns < 1 || rows < 1)
        return false;
    m_columns = columns;
    m_rows = rows;
    return true;
}

QRect PictureClip::cellRect(QSize picture, int columns, int rows, int index)
{
    const int width = picture.width() / columns;
    const int height = picture.height() / rows;
    // With 4 columns, index 6 is column 2 of row 1.
    return {(index % columns) * width, (index / columns) * height, width, height};
}

std::optional<Cell> PictureClip::cell(int index) const
{
    if (index < 0 || index >= cellCount())
        return std::nullopt;
    return Cell {m_picture, cellRect(m_picture.size(), m_columns, m_rows, index)};
}
