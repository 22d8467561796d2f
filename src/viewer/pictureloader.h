#pragma once

#include <QByteArray>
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

    // A cut-off file, one that ends before what its own structure declares, is an invalid picture too.
    // The file is judged by the bytes it held when it was opened, and its structure is walked before any
    // decoder gets it, so that the work on it is bounded by the picture it announces rather than by the
    // file's size: a JPEG of over 100 scans, or without its end-of-image marker within the data such a
    // picture can take, is an invalid picture (see jpegscan.h). Safe to call from any thread.
    [[nodiscard]] static Result load(const QString &path);
    // The same for a path as the file system has it, for names that are no valid text in the locale's
    // encoding (Latin-1 or Shift_JIS bytes under UTF-8): the bytes are opened as they are.
    [[nodiscard]] static Result load(const QByteArray &nativePath);
};
