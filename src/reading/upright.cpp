/*
 * Maps an Exif orientation to Qt's transformation flags and applies them to sizes, rectangles and
 * pixels. turned() takes the steps forwards, while storedRect() undoes them backwards, so the two
 * must keep to the same order.
 */
#include "reading/upright.h"

#include <QTransform>

namespace upright {

Turn ofExif(int orientation)
{
    switch (orientation) {
    case 2:
        return QImageIOHandler::TransformationMirror;
    case 3:
        return QImageIOHandler::TransformationRotate180;
    case 4:
        return QImageIOHandler::TransformationFlip;
    // Flipped, then turned clockwise, (x, y) lands on (y, x): a mirroring along the main diagonal.
    case 5:
        return QImageIOHandler::TransformationFlipAndRotate90;
    case 6:
        return QImageIOHandler::TransformationRotate90;
    case 7:
        return QImageIOHandler::TransformationMirrorAndRotate90;
    case 8:
        return QImageIOHandler::TransformationRotate270;
    default:
        return QImageIOHandler::TransformationNone;
    }
}

QSize size(QSize stored, Turn turn)
{
    return isQuarter(turn) ? stored.transposed() : stored;
}

QRect storedRect(const QRect &rect, QSize stored, Turn turn)
{
    // A quarter turn clockwise takes the pixel (x, y) of the mirrored picture to (height - 1 - y, x).
    QRect mirrored = rect;
    // The quarter turn came last, so it is undone first. For a 4 x 3 stored picture, the upright 1
    // x 2 rectangle at (0, 0) gives the 2 x 1 one at (0, 2).
    if (isQuarter(turn))
        mirrored = QRect(rect.y(), stored.height() - rect.x() - rect.width(), rect.height(), rect.width());
    if (turn.testFlag(QImageIOHandler::TransformationMirror))
        mirrored.moveLeft(stored.width() - mirrored.x() - mirrored.width());
    if (turn.testFlag(QImageIOHandler::TransformationFlip))
        mirrored.moveTop(stored.height() - mirrored.y() - mirrored.height());
    return mirrored;
}

QImage turned(QImage stored, Turn turn)
{
    if (stored.isNull() || turn == QImageIOHandler::TransformationNone)
        return stored;
    // Three quarters clockwise in one go, rather than half a turn and a quarter.
    if (turn == QImageIOHandler::TransformationRotate270)
        return stored.transformed(QTransform().rotate(270));
    // Moved, so that the pixels can be mirrored in place where no other QImage shares them.
    stored = std::move(stored).mirrored(turn.testFlag(QImageIOHandler::TransformationMirror),
        turn.testFlag(QImageIOHandler::TransformationFlip));
    if (isQuarter(turn))
        return stored.transformed(QTransform().rotate(90));
    return stored;
}

} // namespace upright
