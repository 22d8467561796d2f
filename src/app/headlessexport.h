#pragma once

#include "reading/pictureloader.h"
#include "viewer/viewerstate.h"

#include <QString>

#include <functional>

struct CommandLine;

// sorvane --export: the cells of every readable file as numbered pictures in a folder, and optionally the
// one file's cells as an animation, without a window (no display is needed, a QCoreApplication is enough).
// The grid and the interval are read by the rules of their boxes; the cells are the viewer's cutter's.
// Nothing is written but the files asked for, and no existing file is replaced.
namespace headlessexport {

// One line for stderr: an unreadable file, a grid not found, why the run stopped.
using Report = std::function<void(const QString &message)>;

// A file read as the export reads it: with the frames of an animation where they are its cells.
[[nodiscard]] PictureLoader::Result load(const ListedFile &file, bool frames);

// The exit status: success when at least one file was exported and nothing failed to be written.
[[nodiscard]] int run(const CommandLine &line, const Report &report);

} // namespace headlessexport
