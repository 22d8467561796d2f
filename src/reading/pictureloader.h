#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "viewer/filecells.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Turns a file into a picture through Qt's image readers. The three outcomes are kept apart because the
// file list treats them differently: an invalid picture is passed over, any other failure is not.
class PictureLoader
{
public:
    enum class Status {
        Loaded,
        InvalidPicture, // the file opened, but is no picture the readers can read (or too large to hold)
        OtherFailure, // the file could not be opened: missing, unreadable, a folder, not a regular file
    };
    struct Result
    {
        Status status = Status::OtherFailure;
        QImage picture; // set when loaded: upright, in the format pictures are held in (see held())
        // With Options::frames: the frames of an animation, its first included, as the reader gives them
        // (see animationframes.h); empty for a file of one picture, and for an animation whose frames
        // take more than their bounds or their time, which is then taken by its first picture alone.
        // Nothing when the frames were not asked for.
        std::optional<Frames> frames = std::nullopt;
    };

    // Pictures up to 2^28 pixels (16384 x 16384) are read, and up to 1 GiB once decoded: 2^28 pixels of
    // 8 bits a channel, 2^27 of 16 bits a colour channel (Qt decodes those to 8 bytes a pixel), 2^26 of 32
    // bits. With the held copy a decoded picture of over 4 bytes a pixel is converted to, a load takes at
    // most 1.5 GiB. A picture its file asks to be turned a quarter is turned into a copy once held: both
    // copies fit 1.5 GiB up to 3 * 2^26 pixels (about 14000 x 14000), the bound for those. Larger ones
    // count as invalid pictures and are refused from their header, before any memory is taken for them;
    // Qt's allocation limit is set to the same 1 GiB, which no single picture a reader allocates may pass.
    static constexpr qint64 MaxPixels = qint64(1) << 28;
    static constexpr qint64 MaxDecodedBytes = MaxPixels * 4;
    static constexpr qint64 MaxTurnedPixels = MaxPixels / 4 * 3;
    static constexpr std::chrono::milliseconds DefaultBudget {5000};

    struct Options
    {
        // Once set, every read of the file fails: a load under way ends at its next read, as an invalid
        // picture.
        std::shared_ptr<const std::atomic_bool> cancelled;
        // A load still reading the file this long after it started is cut off the same way. The budget is
        // for a picture that takes up to 256 MiB decoded (64 MP of 4 bytes); a larger one gets it in
        // proportion to its announced size, up to 4 times for the largest, whose decode alone takes
        // seconds.
        std::chrono::milliseconds budget = DefaultBudget;
        // Whether every frame of an animation is read too, within the same budget.
        bool frames = false;
        // Where set, a JPEG that libjpeg-turbo decodes and that is stored upright tells the lines of its
        // picture decoded so far, every `linesEvery` lines, as they come (see jpegregion::Lines): the
        // picture's own memory, which may then be shown in part before the picture is there.
        int linesEvery = 0;
        std::function<void(const QImage &lines)> lines;
    };

    // The format is told by the file's first bytes (see formatsniff.h), never by its name nor by Qt's own
    // detection, and the file's structure is walked before any decoder gets it, so that the work on it is
    // bounded by the picture it announces rather than by the file's size (see formatcheck.h): a format
    // without such a walk is an invalid picture. A cut-off file, one that ends before what its own
    // structure declares, is an invalid picture too. The file is judged by the bytes it held when it was
    // opened; one that changes while it is read (its stamp, see filestamp.h, differs after the decode from
    // what it was on opening, or the path names another file by then) or shrinks under the decoder is an
    // invalid picture for this reading: the caller reads it again when it needs it. The picture comes
    // upright, turned as its file's orientation asks (a JPEG's Exif, a TIFF's tag; see upright.h), before
    // anything else sees it. Safe to call from any thread.
    [[nodiscard]] static Result load(const QString &path);
    // The same for a path as the file system has it, for names that are no valid text in the locale's
    // encoding (Latin-1 or Shift_JIS bytes under UTF-8): the bytes are opened as they are.
    [[nodiscard]] static Result load(const QByteArray &nativePath);
    [[nodiscard]] static Result load(const QByteArray &nativePath, const Options &options);

    // The picture in the format pictures are held in: 32-bit ARGB where it has an alpha channel, not
    // premultiplied, so that every pixel keeps the colour the file gives it, half-transparent ones too
    // (premultiplying rounds their colour); 24-bit RGB otherwise (QImage::Format_RGB888), three bytes a
    // pixel rather than four. The raster engine paints both without a copy of the picture, converting the
    // lines it draws as it draws them.
    [[nodiscard]] static QImage held(QImage picture);
};
