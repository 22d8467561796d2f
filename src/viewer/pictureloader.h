#pragma once

#include <QImage>
#include <QString>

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
        QImage picture; // set when loaded, in a format that paints without conversion
    };

    // Pictures up to 2^28 pixels (16384 x 16384) are read; larger ones count as invalid pictures and are
    // refused from their header, before any memory is taken for them.
    static constexpr qint64 MaxPixels = qint64(1) << 28;

    [[nodiscard]] static Result load(const QString &path);
};
