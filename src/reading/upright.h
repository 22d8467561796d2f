#pragma once

#include <QImage>
#include <QImageIOHandler>
#include <QRect>
#include <QSize>

// A picture as it is meant to be seen: turned and mirrored as its file says (a camera's Exif orientation, a
// TIFF's), the way Qt's readers turn it once told to apply what a file says: mirrored across, then
// flipped upside down, then turned a quarter clockwise, as each of the three is asked for.
namespace upright {

using Turn = QImageIOHandler::Transformations;

// The turn an Exif orientation (1 to 8) asks for; none for any other value.
[[nodiscard]] Turn ofExif(int orientation);
// Whether the turn swaps width and height.
[[nodiscard]] constexpr bool isQuarter(Turn turn)
{
    return turn.testFlag(QImageIOHandler::TransformationRotate90);
}

// The size of the upright picture of one stored at that size.
[[nodiscard]] QSize size(QSize stored, Turn turn);
// The rectangle of the stored picture that holds `rect` of the upright one.
[[nodiscard]] QRect storedRect(const QRect &rect, QSize stored, Turn turn);
// The stored picture turned upright: in place where it only needs mirroring, else into a copy of the same
// format, for the time of which both are held. A null picture where the copy cannot be had.
[[nodiscard]] QImage turned(QImage stored, Turn turn);

} // namespace upright
