#pragma once

#include "reading/pictureloader.h"
#include "viewer/viewerstate.h"

#include <functional>
#include <optional>

// Choosing the current file among the dropped files. A file is passed over only when its own load finds
// it is no picture; any other outcome takes it (a file that vanished becomes current while the previous
// picture stays). No search wraps around an end of the list.
class FileStepper
{
public:
    // Loads one file; on success the loader has already put the picture where it is shown.
    using Loader = std::function<PictureLoader::Status(const ListedFile &file)>;

    explicit FileStepper(Loader loader)
        : m_loader(std::move(loader))
    { }

    // Index of the first file taken from the start of the list, or nothing if every file was passed over.
    // The caller takes the file, so that a list of which nothing is taken changes nothing.
    [[nodiscard]] std::optional<qint16> findFirst(const QList<ListedFile> &files) const;

    // One step forward or back from FileNum. True when a file was taken, FileNum then indexing it; after a
    // failed step FileNum is left on the file that was current.
    bool next(ViewerState &state) const;
    bool previous(ViewerState &state) const;

private:
    [[nodiscard]] bool taken(const QList<ListedFile> &files, qsizetype count, int index) const;

    Loader m_loader;
};
