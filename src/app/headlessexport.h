#pragma once

#include "reading/pictureloader.h"
#include "viewer/viewerstate.h"

#include <QString>

#include <functional>

struct CommandLine;

// sorvane --export / --animation: the cells of every readable file as numbered pictures in a folder, the
// one file's cells as an animation, or both, without a window (no display is needed, a QCoreApplication
// is enough). A folder named stands for its pictures. The grid and the interval are read by the rules of
// their boxes; the cells are the viewer's cutter's. Every file is read and every name it would write is
// checked before the first is written: a name taken already, or one name for two files, writes nothing.
// A file that cannot be read or cut is told and passed over. Nothing is written but the files asked for,
// and no existing file is replaced.
namespace headlessexport {

// One line for stderr: an unreadable file, a grid not found, why the run stopped.
using Report = std::function<void(const QString &message)>;

// A file read as the export reads it: with the frames of an animation where they are its cells.
[[nodiscard]] PictureLoader::Result load(const ListedFile &file, bool frames);

// The exit status: success when every file named was exported (and at least one was).
[[nodiscard]] int run(const CommandLine &line, const Report &report);

} // namespace headlessexport
