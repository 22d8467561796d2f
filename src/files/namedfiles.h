#pragma once

#include "viewer/viewerstate.h"

#include <QList>
#include <QStringList>

#include <atomic>

// What a list of names stands for as pictures to show or export: a folder stands for the pictures in it
// (its regular files whose first bytes are those of a format a reader of this system reads; not its
// sub-folders nor hidden files), in natural name order, at the folder's place in the list; any other name
// for itself. Looking at the names reads the file system (each picture's first bytes included), so it is
// done away from the window's thread.
namespace namedfiles {

// What becomes of a name that names nothing that can be read: a dropped one is listed all the same (the
// list's rules then take it or pass over it); one named on the command line is told and left out.
enum class Unreadable { Keep, LeaveOut };

struct Listing
{
    QList<ListedFile> files;
    // One English line for each name left out, each folder without pictures and a list cut short.
    QStringList notes;
    int leftOut = 0; // names that contribute nothing: missing, unreadable, folders without pictures
    bool cut = false; // more than `most` files were named: the first ones are listed
};

// The files of `names`, at most `most` of them: a folder of more pictures than fit contributes those that
// come first by name. Memory stays bounded by `most` however large a folder is. Once `cancelled` is set,
// the listing ends early with what it has.
[[nodiscard]] Listing list(const QList<ListedFile> &names, Unreadable unreadable, qsizetype most,
    const std::atomic_bool *cancelled = nullptr);

// Whether the file's first bytes are those of a picture format that a reader of this system reads.
[[nodiscard]] bool isPicture(const QByteArray &nativePath);

} // namespace namedfiles
