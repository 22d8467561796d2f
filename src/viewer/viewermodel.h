#pragma once

#include "viewer/cellforesight.h"
#include "viewer/cellgrid.h"
#include "viewer/filecells.h"
#include "viewer/pictureclip.h"
#include "viewer/viewerstate.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <optional>
#include <utility>

class IntentQueue;

// The cell viewer's rules: the state record, the whole picture of the current file, and the cutter that
// divides it into columns x rows cells. It cuts the picture with the counts of the two grid boxes, shows
// one cell with the cell and file counters, and steps between the cells of the grid. What it shows it
// says in signals; it reads no widget. Its intents reach it through the window's queue.
class ViewerModel : public QObject
{
    Q_OBJECT

public:
    explicit ViewerModel(IntentQueue &intents, QObject *parent = nullptr);

    [[nodiscard]] const ViewerState &state() const { return m_state; }
    // The file list and playback write their own fields of the record.
    [[nodiscard]] ViewerState &state() { return m_state; }

    // The whole picture of the current file, the source of every cut.
    void setPicture(const QImage &picture);
    [[nodiscard]] const QImage &picture() const { return m_picture; }
    // The cutter as the last cut left it: the grid of the cells shown, which the boxes may no longer hold.
    [[nodiscard]] const PictureClip &clip() const { return m_clip; }

    // The frames read with the picture, when it is an animation read with them (see PictureLoader);
    // nothing when they were not asked for.
    // Returns the frames held before, for the caller to let go of.
    std::optional<Frames> setFrames(std::optional<Frames> frames)
    {
        return std::exchange(m_frames, std::move(frames));
    }
    [[nodiscard]] bool framesRead() const { return m_frames.has_value(); }
    [[nodiscard]] const std::optional<Frames> &frames() const { return m_frames; }
    // Whether the frames of an animation are its cells in place of the grid's: the next cut takes them
    // where the picture has more than one.
    void setFramesAsCells(bool on);
    [[nodiscard]] bool framesAsCells() const { return m_framesAsCells; }
    // Whether the cells shown are the frames of an animation: the grid plays no part then.
    [[nodiscard]] bool showsFrames() const { return m_showsFrames; }
    // The cells the last cut made: the cutter's, or the frames.
    [[nodiscard]] FileCells cells() const;

    // The texts of the column and the row box, as they stand: every cut reads them anew.
    void setColumnsText(const QString &text) { m_columnsText = text; }
    void setRowsText(const QString &text) { m_rowsText = text; }
    [[nodiscard]] const QString &columnsText() const { return m_columnsText; }
    [[nodiscard]] const QString &rowsText() const { return m_rowsText; }

    // Takes the frames of an animation as its cells, where they are to be shown (framesAsCells()), and
    // otherwise cuts the picture into the grid of the two texts, recounts the cells and shows the current one
    // (the first when the current index no longer exists). False before a list has been taken (FileMax 0),
    // and when a count cannot be read or the product leaves 16 bits: the grid, the counters, the cell index
    // and the cell shown then stay as they were, so that no cell outside the cutter's grid is ever asked for.
    bool split();
    // The grid the next cut will use, or nothing when it will be refused.
    [[nodiscard]] std::optional<CellGrid> nextCut() const;

    // Shows cell PicNum and rewrites both counters. False when the cutter has no such cell.
    bool showCurrentCell();

    // The intents of the two step buttons: one cell forward or back, wrapping around within the grid.
    void nextCell();
    void previousCell();

    // A first look at a file being read, before its whole picture is there: its first cell, decoded by
    // itself, with the counters and cell count that taking the file and cutting it with the next cut's
    // grid will show; later the whole picture at a reduced scale for the thumbnail. The state record does
    // not change: withdrawPreview() shows again what it holds.
    void showPreview(const QImage &cell, qint16 fileNum, qint16 fileMax);
    // Another cell of the file being read, decoded by itself, where the steps held behind the reading
    // will have gone (see cellforesight.h), with the counters they will show; with `recut` the grid is
    // another than that of the cell shown before, and the view is centred again.
    void showPreviewCell(
        const QImage &cell, cellforesight::Target at, qint16 fileNum, qint16 fileMax, bool recut);
    // The same with the cell's rectangle in a picture of some of the file's lines.
    void showPreviewCell(
        const Cell &cell, cellforesight::Target at, qint16 fileNum, qint16 fileMax, bool recut);
    void showPreviewPicture(const QImage &picture);
    void withdrawPreview();

Q_SIGNALS:
    void pictureChanged(const QImage &picture);
    void cellShown(const Cell &cell);
    void countersChanged(const QString &cellCounter, const QString &fileCounter);
    void cellCountChanged(const QString &cellCount);
    // After every cut that succeeded, once its cell is shown: the view is centred on the new cell size.
    void cut();
    void framesAsCellsChanged(bool on);
    // The cells shown have become the frames of an animation, or cells cut by the grid again.
    void framesShownChanged(bool shown);

private:
    ViewerState m_state;
    QImage m_picture;
    PictureClip m_clip;
    QString m_columnsText = QStringLiteral("4");
    QString m_rowsText = QStringLiteral("4");
    IntentQueue &m_intents;
    std::optional<Frames> m_frames;
    bool m_framesAsCells = false;
    bool m_showsFrames = false;

    [[nodiscard]] bool framesApply() const;
    bool takeFrames();
    // The count of cells of a new cut taken, its counters told, the current cell (the first where it is
    // beyond the count) shown.
    bool takeCut(qint16 cells);
    void setShowsFrames(bool shown);

    // What the record last showed, for the end of a preview; before the first cut the captions the
    // window starts with.
    Cell m_shownCell;
    QString m_shownCellCounter = QStringLiteral("1/1");
    QString m_shownFileCounter = QStringLiteral("1/1");
    QString m_shownCellCount = QStringLiteral("16");
};
