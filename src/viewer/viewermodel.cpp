#include "viewer/viewermodel.h"

#include "viewer/countreading.h"

namespace {

QString counter(int current, int total)
{
    return QString::number(current) % u'/' % QString::number(total);
}

} // namespace

void ViewerModel::setPicture(const QImage &picture)
{
    m_picture = picture;
    Q_EMIT pictureChanged(m_picture);
}

bool ViewerModel::split()
{
    m_clip.setPicture(m_picture);
    const std::optional<qint16> columns = readCount(m_columnsText);
    if (!columns)
        return false;
    const std::optional<qint16> rows = readCount(m_rowsText);
    if (!rows)
        return false;
    // The product is checked before the cutter takes the counts, so that it keeps the grid MaxNum counts.
    const std::optional<qint16> cells = multiplyCounts(*columns, *rows);
    if (!cells || !m_clip.setGrid(*columns, *rows))
        return false;

    m_state.MaxNum = *cells;
    Q_EMIT cellCountChanged(QString::number(m_state.MaxNum));
    if (m_state.PicNum >= m_state.MaxNum)
        m_state.PicNum = 0;
    if (!showCurrentCell())
        return false;
    Q_EMIT cut();
    return true;
}

bool ViewerModel::showCurrentCell()
{
    const std::optional<Cell> cell = m_clip.cell(m_state.PicNum);
    if (!cell)
        return false;
    Q_EMIT cellShown(*cell);
    Q_EMIT countersChanged(
        counter(m_state.PicNum + 1, m_state.MaxNum), counter(m_state.FileNum + 1, m_state.FileMax));
    return true;
}

void ViewerModel::nextCell()
{
    const int next = m_state.PicNum + 1;
    m_state.PicNum = next >= m_state.MaxNum ? 0 : qint16(next);
    showCurrentCell();
}

void ViewerModel::previousCell()
{
    const int previous = m_state.PicNum - 1;
    m_state.PicNum = previous < 0 ? qint16(m_state.MaxNum - 1) : qint16(previous);
    showCurrentCell();
}
