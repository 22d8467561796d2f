#pragma once

#include "viewer/pictureloader.h"
#include "viewer/viewerstate.h"

#include <functional>
#include <optional>

// Choosing the current file among the dropped paths. A path is passed over only when its own load finds
// it is no picture; any other outcome takes it (a file that vanished becomes current while the previous
// picture stays). No search wraps around an end of the list.
class FileStepper
{
public:
    // Loads one path; on success the loader has already put the picture where it is shown.
    using Loader = std::function<PictureLoader::Status(const QString &path)>;

    explicit FileStepper(Loader loader)
        : m_loader(std::move(loader))
    { }

    // Index of the first path taken from the start of the list, or nothing if every path was passed over.
    // Leaves the state untouched: the caller takes the file.
    [[nodiscard]] std::optional<qint16> findFirst(const ViewerState &state) const;

    // One step forward or back from FileNum. True when a path was taken, FileNum then indexing it.
    // After a failed step FileNum is one past (one before) the file that was current, or clamped to the
    // end of the list when the step started there.
    bool next(ViewerState &state) const;
    bool previous(ViewerState &state) const;

private:
    [[nodiscard]] bool taken(const ViewerState &state, qint16 index) const;

    Loader m_loader;
};
