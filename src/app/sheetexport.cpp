/*
 * Turns the first file named into a list of cells and hands them to CellSheet::write to be made
 * one picture. The cells are the frames of an animation when loading gave more than one, otherwise
 * pieces cut from the picture. Each step that fails reports one line and returns Failure, so
 * nothing is written unless reading and cutting succeeded.
 */
#include "app/sheetexport.h"

#include "app/commandline.h"
#include "detection/griddetection.h"
#include "export/cellexport.h"
#include "export/cellsheet.h"
#include "viewer/countreading.h"
#include "viewer/filecells.h"

using namespace Qt::StringLiterals;

namespace sheetexport {

int run(const CommandLine &line, const headlessexport::Report &report)
{
    const int columns = line.columnsText ? boxCount(*line.columnsText) : 4;
    const int rows = line.rowsText ? boxCount(*line.rowsText) : 4;
    const ListedFile &file = line.files.first();
    const PictureLoader::Result loaded = headlessexport::load(file, line.frames);
    if (loaded.status != PictureLoader::Status::Loaded) {
        report(loaded.status == PictureLoader::Status::InvalidPicture
                ? u"%1: no picture that can be read."_s.arg(file.shownPath)
                : u"%1: cannot be opened."_s.arg(file.shownPath));
        return CommandLine::Failure;
    }
    int cutColumns = columns;
    int cutRows = rows;
    QList<Cell> cells;
    // Frames are laid out by the box counts, 4 by 4 when neither was given, and no grid is guessed
    // for them; a single frame is cut as a picture.
    if (loaded.frames && loaded.frames->size() > 1) {
        cells = FileCells(*loaded.frames).all();
    } else {
        if (line.detectGrid) {
            const GridGuess guess = detectGrid(loaded.picture);
            // An unsure guess leaves the box counts in place.
            if (guess.sure) {
                cutColumns = guess.columns;
                cutRows = guess.rows;
            }
        }
        const CellExport::Cut cut = CellExport::cut(loaded.picture, cutColumns, cutRows);
        if (!cut.error.isEmpty()) {
            report(u"%1: %2"_s.arg(file.shownPath, cut.error));
            return CommandLine::Failure;
        }
        cells = cut.cells;
    }
    const ExportResult written =
        CellSheet::write(cells, cutColumns, cutRows, line.sheetPath, line.sheetFormat, Overwrite::Refuse);
    if (!written.ok()) {
        report(u"%1: %2"_s.arg(file.shownPath, written.error));
        return CommandLine::Failure;
    }
    return CommandLine::Success;
}

} // namespace sheetexport
