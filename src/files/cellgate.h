#pragma once

#include "reading/jpegregion.h"
#include "viewer/cellforesight.h"
#include "viewer/pictureclip.h"

#include <QImage>
#include <QRect>

#include <mutex>
#include <optional>

// The cells of one entry of a search on their way: open until the entry's own load has ended, after which
// nothing of them is posted, so that its refusal or its whole picture always comes after them. Its fields
// are read and written under its lock.
struct CellGate
{
    // A cell posted decoded by itself: which one, and where it lies in the picture.
    struct Apart
    {
        cellforesight::Target at;
        QRect rect;
    };

    std::mutex mutex;
    bool open = true;
    bool posted = false;
    // The lines of the entry's whole picture decoded so far, while it is decoded and the gate is open
    // (PictureLoader::Options::lines): the whole picture's own memory.
    QImage lines;
    // The cell last posted decoded by itself, until it is posted again from those lines.
    std::optional<Apart> apart;

    // The rectangle of the picture where the lines decoded so far hold it: a cell over the whole picture's
    // memory, of those lines only.
    [[nodiscard]] std::optional<Cell> inLines(const QRect &rect) const
    {
        if (lines.isNull() || rect.bottom() >= lines.height() || rect.right() >= lines.width())
            return std::nullopt;
        return Cell {jpegregion::sharedLines(lines, rect.y(), rect.height()),
            QRect(rect.x(), 0, rect.width(), rect.height())};
    }
    // Lets go of the lines and of what follows them, as the entry's load ends.
    void shut()
    {
        open = false;
        lines = QImage();
        apart.reset();
    }
};
