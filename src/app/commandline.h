#pragma once

#include "export/animationwriter.h"
#include "export/cellexport.h"
#include "viewer/viewerstate.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// What the program was asked for on its command line. It is read before any application object exists, so
// that --help, --version and --export never need a display.
struct CommandLine
{
    enum class Action { Window, Export, Sheet, Help, Version, Error };
    // The exit statuses of the runs that end without the window.
    enum Status { Success = 0, Failure = 1, UsageError = 2 };

    Action action = Action::Window;
    QString error; // with Action::Error: what is wrong, for stderr

    // The names given, in order, as a drop of them lists them: absolute paths, by the bytes they came as.
    // Folders among them and names of nothing are resolved where the files are read (namedfiles).
    QList<ListedFile> files;
    // --grid COLUMNSxROWS: the texts for the column box and the row box, as they were given.
    std::optional<QString> columnsText;
    std::optional<QString> rowsText;
    bool detectGrid = false; // --grid auto
    std::optional<QString> intervalText; // --interval, the interval box's text
    bool frames = false; // --frames: the frames of an animation are its cells

    // --sheet OUT: the cells of the one file as one picture of the grid, the format by OUT's suffix
    QString sheetPath;
    CellExport::Format sheetFormat = CellExport::Format::Png;

    // --export DIR [--format] [--animation OUT], or --animation OUT alone
    QString exportFolder; // empty: no cells are written, only the animation

    CellExport::Format format = CellExport::Format::Png;
    QString animationPath; // empty: no animation
    AnimationWriter::Format animationFormat = AnimationWriter::Format::Gif;
};

namespace commandline {

// Reads the arguments as the program got them (argv, its name first), each by its bytes. A file name that
// is no valid text in the locale's encoding still names its file; a relative one is joined to
// workingDirectory (bytes as well). Needs no application object.
[[nodiscard]] CommandLine parse(const QList<QByteArray> &arguments, const QByteArray &workingDirectory);

[[nodiscard]] QList<QByteArray> arguments(int argc, const char *const *argv);
// The bytes of the working directory's path; empty when it has none (it was removed).
[[nodiscard]] QByteArray workingDirectory();

// The text of --help: the usage, the options and the keys of the window. Needs the application object for
// the program's name.
[[nodiscard]] QString helpText();

} // namespace commandline
