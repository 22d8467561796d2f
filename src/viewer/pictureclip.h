#pragma once

#include <QImage>
#include <QRect>

#include <optional>

// One cell of the grid: the whole picture it was cut from (shared, never copied) and the cell's rectangle
// in it. Drawing a cell draws that rectangle of the one picture.
struct Cell
{
    QImage source;
    QRect rect;

    [[nodiscard]] QSize size() const { return rect.size(); }
    [[nodiscard]] QImage toImage() const { return source.copy(rect); }
};

// The cell cutter. It keeps the last picture and the last counts until they are set again; cells are
// numbered from 0 in reading order, left to right along the top row, then row by row downwards.
// Every cell is floor(width / columns) x floor(height / rows) pixels; the remainder at the right and the
// bottom belongs to no cell. More columns than pixels gives empty cells.
class PictureClip
{
public:
    void setPicture(const QImage &picture) { m_picture = picture; }
    [[nodiscard]] const QImage &picture() const { return m_picture; }

    // Both counts must be at least 1; a refused grid leaves the previous one in force.
    bool setGrid(qint16 columns, qint16 rows);
    [[nodiscard]] qint16 columns() const { return m_columns; }
    [[nodiscard]] qint16 rows() const { return m_rows; }
    [[nodiscard]] int cellCount() const { return int(m_columns) * int(m_rows); }

    [[nodiscard]] static QRect cellRect(QSize picture, int columns, int rows, int index);

    // Cell n of the last grid, or nothing when n lies outside it.
    [[nodiscard]] std::optional<Cell> cell(int index) const;

private:
    QImage m_picture;
    qint16 m_columns = 1;
    qint16 m_rows = 1;
};
