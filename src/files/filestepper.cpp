/*
 * Tries the entries of the list one by one through the loader until one comes back as anything but
 * InvalidPicture. A step writes FileNum only once an entry is taken, while the search from the
 * start just returns the index.
 */
#include "files/filestepper.h"

#include <limits>

bool FileStepper::taken(const QList<ListedFile> &files, qsizetype count, int index) const
{
    // Indices outside the list are never read.
    if (index < 0 || index >= count || index >= files.size())
        return false;
    return m_loader(files.at(index)) != PictureLoader::Status::InvalidPicture;
}

std::optional<qint16> FileStepper::findFirst(const QList<ListedFile> &files) const
{
    // The index is returned as a qint16, so at most 32767 entries are tried, 0 to 32766, and the
    // cast below cannot overflow.
    const qsizetype count = qMin(files.size(), qsizetype(std::numeric_limits<qint16>::max()));
    for (int i = 0; i < count; ++i) {
        if (taken(files, count, i))
            return qint16(i);
    }
    return std::nullopt;
}

bool FileStepper::next(ViewerState &state) const
{
    for (int i = state.FileNum + 1; i < state.FileMax; ++i) {
        if (taken(state.FileList, state.FileMax, i)) {
            state.FileNum = qint16(i);
            return true;
        }
    }
    return false;
}

bool FileStepper::previous(ViewerState &state) const
{
    for (int i = state.FileNum - 1; i >= 0; --i) {
        if (taken(state.FileList, state.FileMax, i)) {
            state.FileNum = qint16(i);
            return true;
        }
    }
    return false;
}
