/*
 * Turns a list of names into the files to show or export. The file system is asked what each name
 * is: a folder is replaced by the pictures in it, and any other name is listed as it is or tested
 * first, as the caller chose. The room left shrinks as files are added, so a folder is asked for
 * no more than still fit. A folder that cannot be read becomes a note, not an exception, and a set
 * cancel flag ends both the walk over the names and the one inside a folder.
 */
#include "files/namedfiles.h"

#include "export/exportfolder.h"
#include "files/naturalorder.h"
#include "formats/formatsniff.h"
#include "reading/regularfile.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <queue>
#include <system_error>

using namespace Qt::StringLiterals;

namespace fs = std::filesystem;

namespace {

// Outside Windows the bytes pass through unchanged, so a name that is not valid text still leads
// to its file; Windows paths are wide and are decoded first.
fs::path pathOf(const QByteArray &nativePath)
{
#ifdef Q_OS_WIN
    return fs::path(QFile::decodeName(nativePath).toStdWString());
#else
    return fs::path(nativePath.toStdString());
#endif
}

QByteArray nativeOf(const fs::path &path)
{
#ifdef Q_OS_WIN
    return QFile::encodeName(QString::fromStdWString(path.native()));
#else
    return QByteArray::fromStdString(path.native());
#endif
}

// Why the file system refused, in English whatever the locale.
QString reason(const std::error_code &error)
{
#ifdef Q_OS_WIN
    return QString::fromStdString(error.message());
#else
    return ExportFolder::reason(error.value());
#endif
}

// Why the file could not be opened just now.
QString openFailure()
{
#ifdef Q_OS_WIN
    return u"it cannot be opened for reading"_s;
#else
    return ExportFolder::reason(errno ? errno : EACCES); // open(2)'s error
#endif
}

// The decoded name serves the ordering alone; the file is opened by its native bytes.
struct Entry
{
    QString name;
    QByteArray nativePath;
};

bool before(const Entry &a, const Entry &b)
{
    const int order = naturalorder::compare(a.name, b.name);
    return order != 0 ? order < 0 : a.nativePath < b.nativePath; // names that are no text, by their bytes
}

struct Pictures
{
    QList<ListedFile> files;
    QString error; // the folder could not be read
    bool cut = false;
};

// The first `most` pictures of the folder by name. Only those kept are held: a folder of millions of
// entries takes no more memory than `most` of them.
Pictures picturesIn(const ListedFile &folder, qsizetype most, const std::atomic_bool *cancelled)
{
    Pictures pictures;
    std::error_code error;
    fs::directory_iterator entries(pathOf(folder.nativePath), error);
    if (error) {
        pictures.error = reason(error);
        return pictures;
    }
    // The kept entry that comes last by name is on top, to give way to one that comes before it.
    std::priority_queue<Entry, std::vector<Entry>, decltype(&before)> kept(&before);
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error || (cancelled && cancelled->load()))
            break;
        const QByteArray name = nativeOf(entries->path().filename());
        // is_regular_file follows links, so a link to a picture counts as one; an entry whose type
        // cannot be told is skipped without a note.
        std::error_code typeError;
        if (name.startsWith('.') || !entries->is_regular_file(typeError))
            continue;
        Entry entry {QFile::decodeName(name), nativeOf(entries->path())};
        const bool full = qsizetype(kept.size()) >= most;
        // Names are compared before any file is opened. With `most` at 2 and a.png and c.png kept,
        // b.png goes on and pushes c.png out, while d.png stops here. Once cut is set, the ||
        // spares opening the files that sort after the last one kept.
        if (full && !before(entry, kept.top())) {
            // Past the last one kept: it only matters whether there was a picture to leave out.
            pictures.cut = pictures.cut || namedfiles::isPicture(entry.nativePath);
            continue;
        }
        if (!namedfiles::isPicture(entry.nativePath))
            continue;
        kept.push(std::move(entry));
        if (qsizetype(kept.size()) > most) {
            kept.pop();
            pictures.cut = true;
        }
    }
    // A failed increment turns the iterator into the end iterator, so the loop can also finish on
    // an error. It is picked up here, and the pictures found before it are still returned.
    if (error)
        pictures.error = reason(error);
    pictures.files.resize(qsizetype(kept.size()));
    // The queue gives up its last name first, so the list is filled from the back to come out in
    // ascending order.
    for (qsizetype i = pictures.files.size() - 1; i >= 0; --i) {
        QByteArray path = kept.top().nativePath;
        kept.pop();
        const QString shown = QFile::decodeName(path);
        pictures.files[i] = {std::move(path), shown};
    }
    return pictures;
}

} // namespace

namespace namedfiles {

bool isPicture(const QByteArray &nativePath)
{
    // The formats are asked for on the first call only; the initialisation of a static local runs
    // once even when several threads arrive together.
    static const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    QFile file;
    if (!openRegularFile(nativePath, file))
        return false;
    const QByteArray format = sniffFormat(file);
    return !format.isEmpty() && readable.contains(format);
}

Listing list(
    const QList<ListedFile> &names, Unreadable unreadable, qsizetype most, const std::atomic_bool *cancelled)
{
    Listing listing;
    const auto leaveOut = [&listing](const QString &note) {
        listing.notes.append(note);
        ++listing.leftOut;
    };
    for (const ListedFile &name : names) {
        if (cancelled && cancelled->load())
            break;
        const qsizetype room = most - listing.files.size();
        // Reached only with a name still to look at, so a list that fills up exactly on its last
        // name is not cut by this test.
        if (room <= 0) {
            listing.cut = true;
            break;
        }
        std::error_code error;
        const fs::file_status status = fs::status(pathOf(name.nativePath), error);
        if (fs::is_directory(status)) {
            Pictures pictures = picturesIn(name, room, cancelled);
            // Only a folder that yields nothing counts as left out. One that failed partway gets a
            // note, but its pictures are added below like those of a complete folder.
            if (!pictures.error.isEmpty() && pictures.files.isEmpty())
                leaveOut(u"%1: the folder cannot be read: %2."_s.arg(name.shownPath, pictures.error));
            else if (!pictures.error.isEmpty())
                listing.notes.append(u"%1: the folder could not be read to its end: %2; the pictures found "
                                     u"before are listed."_s.arg(name.shownPath, pictures.error));
            else if (pictures.files.isEmpty())
                leaveOut(u"%1: the folder holds no picture."_s.arg(name.shownPath));
            listing.cut = listing.cut || pictures.cut;
            listing.files += std::move(pictures.files);
            continue;
        }
        // Folders were expanded above in either mode; the other names are kept here without being
        // opened, even when their status could not be read.
        if (unreadable == Unreadable::Keep) {
            listing.files.append(name);
            continue;
        }
        if (error) {
            leaveOut(u"%1: %2; it is left out."_s.arg(name.shownPath, reason(error)));
            continue;
        }
        // Tested before the open, so that a device, pipe or socket gets a message of its own.
        if (!fs::is_regular_file(status)) {
            leaveOut(u"%1: no file that can be read (a device, a pipe or a socket); it is left out."_s.arg(
                name.shownPath));
            continue;
        }
        QFile file;
        // openFailure() reads errno, so a value left by an earlier call is cleared first; if the
        // open sets none, the 0 is reported as EACCES.
        errno = 0;
        if (!openRegularFile(name.nativePath, file)) {
            leaveOut(u"%1: %2; it is left out."_s.arg(name.shownPath, openFailure()));
            continue;
        }
        listing.files.append(name);
    }
    if (listing.cut)
        listing.notes.append(u"More than %1 files were named; the first %1 are taken."_s.arg(most));
    return listing;
}

} // namespace namedfiles
