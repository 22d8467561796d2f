#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What an export wrote, and why it stopped when it did: an empty error means everything was written.
struct ExportResult
{
    QStringList files; // the files written, in the order they were written
    QString error;
    bool cancelled = false; // the export was cancelled, and what it had written removed

    [[nodiscard]] bool ok() const { return error.isEmpty(); }
};

// A file's bytes, made in memory before anything is written, or why they could not be made.
struct EncodedFile
{
    QByteArray data;
    QString error;

    [[nodiscard]] bool ok() const { return error.isEmpty(); }
};

enum class Overwrite { Refuse, Replace };

// What an export cancelled before it wrote anything says.
[[nodiscard]] ExportResult cancelledBeforeWriting(const QString &path);

// Writes one file, in the folder its path names when called (an ExportFolder opened for it alone). An
// existing file is refused unless it may be replaced; what stands at the path must then be a regular file,
// and a link put there meanwhile is replaced, never followed. A file is only given its name once complete;
// one that fails half way is removed.
[[nodiscard]] ExportResult writeExportFile(const QString &path, const QByteArray &data, Overwrite overwrite);
