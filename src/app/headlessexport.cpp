#include "app/headlessexport.h"

#include <QFileInfo>

#include <optional>

#include "app/commandline.h"
#include "playback/intervalreading.h"
#include "export/animationwriter.h"
#include "export/cellexport.h"
#include "viewer/countreading.h"
#include "export/exportfolder.h"
#include "detection/griddetection.h"
#include "reading/pictureloader.h"

using namespace Qt::StringLiterals;

namespace {

struct BoxCounts
{
    int columns = 4; // what the boxes hold at start
    int rows = 4;
    int intervalMs = 500;
};

// A count as its box takes it, told when the box corrects it.
int boxCountTold(const QString &text, const QString &what, const headlessexport::Report &report)
{
    if (!usableCount(text))
        report(u"--grid: '%1' is no count of %2; the box makes it 1."_s.arg(text, what));
    return boxCount(text);
}

// The counts and the interval as the boxes end up with them once the texts are typed into them, by the
// readings and corrections of the boxes' rules.
BoxCounts typedIntoBoxes(const CommandLine &line, const headlessexport::Report &report)
{
    BoxCounts counts;
    if (line.columnsText)
        counts.columns = boxCountTold(*line.columnsText, u"columns"_s, report);
    if (line.rowsText)
        counts.rows = boxCountTold(*line.rowsText, u"rows"_s, report);
    if (line.intervalText) {
        const QString text = intervalreading::boxText(*line.intervalText);
        if (text != *line.intervalText) {
            report(u"--interval: '%1' is no interval of 0.1 seconds or more; the box makes it %2."_s.arg(
                *line.intervalText, text));
        }
        counts.intervalMs = intervalreading::timerInterval(text, counts.intervalMs);
    }
    return counts;
}

QString unreadable(const ListedFile &file, PictureLoader::Status status)
{
    if (status == PictureLoader::Status::InvalidPicture)
        return u"%1: no picture that can be read."_s.arg(file.shownPath);
    return u"%1: cannot be opened."_s.arg(file.shownPath);
}

// Checked before anything is written, so that a run that cannot end well writes nothing.
QString animationObstacle(const QString &path, const ExportFolder &folder)
{
    if (!folder.isOpen())
        return u"The folder of %1 does not exist; nothing was written."_s.arg(path);
    if (folder.isTaken(ExportFolder::nameOf(path)))
        return u"%1 exists already; nothing was written."_s.arg(path);
    return {};
}

// The frames of an animation as its cells: numbered files, and the animation at the frames' own pace
// unless an interval was given.
bool exportFrames(const CommandLine &line, const ListedFile &file, const Frames &frames,
    const ExportFolder &folder, const std::optional<ExportFolder> &animationFolder, const BoxCounts &boxes,
    const headlessexport::Report &report)
{
    const FileCells cells(frames);
    const ExportResult written = CellExport::saveCells(
        cells.all(), folder, QFileInfo(file.shownPath).completeBaseName(), line.format, Overwrite::Refuse);
    if (!written.ok()) {
        report(u"%1: %2"_s.arg(file.shownPath, written.error));
        return false;
    }
    if (!animationFolder)
        return true;
    QList<int> delays {boxes.intervalMs};
    if (!line.intervalText) {
        delays.clear();
        for (int index = 0; index < cells.count(); ++index)
            delays.append(*cells.delayMs(index));
    }
    const ExportResult animation = AnimationWriter::write(cells.all(), delays, *animationFolder,
        ExportFolder::nameOf(line.animationPath), line.animationFormat, Overwrite::Refuse);
    if (!animation.ok())
        report(u"%1: %2"_s.arg(file.shownPath, animation.error));
    return animation.ok();
}

} // namespace

namespace headlessexport {

PictureLoader::Result load(const ListedFile &file, bool frames)
{
    PictureLoader::Options options;
    options.frames = frames;
    return PictureLoader::load(file.nativePath, options);
}

int run(const CommandLine &line, const Report &report)
{
    // Each folder is opened once: the files land in it whatever its path names while they are written.
    const ExportFolder folder(line.exportFolder);
    if (folder.isMissing()) {
        report(u"The folder %1 does not exist; nothing was written."_s.arg(line.exportFolder));
        return CommandLine::Failure;
    }
    if (!folder.isOpen()) {
        report(u"The folder %1 cannot be opened: %2; nothing was written."_s.arg(
            line.exportFolder, folder.openError()));
        return CommandLine::Failure;
    }
    const bool animate = !line.animationPath.isEmpty();
    std::optional<ExportFolder> animationFolder;
    if (animate)
        animationFolder.emplace(ExportFolder::folderOf(line.animationPath));
    if (const QString obstacle =
            animate ? animationObstacle(line.animationPath, *animationFolder) : QString();
        !obstacle.isEmpty()) {
        report(obstacle);
        return CommandLine::Failure;
    }
    const BoxCounts boxes = typedIntoBoxes(line, report);

    int exported = 0;
    for (const ListedFile &file : line.files) {
        const PictureLoader::Result loaded = load(file, line.frames);
        if (loaded.status != PictureLoader::Status::Loaded) {
            report(unreadable(file, loaded.status));
            continue;
        }
        if (loaded.frames && loaded.frames->size() > 1) {
            if (!exportFrames(line, file, *loaded.frames, folder, animationFolder, boxes, report))
                return CommandLine::Failure;
            ++exported;
            continue;
        }
        int columns = boxes.columns;
        int rows = boxes.rows;
        if (line.detectGrid) {
            const GridGuess guess = detectGrid(loaded.picture);
            if (guess.sure) {
                columns = guess.columns;
                rows = guess.rows;
            } else {
                report(u"%1: the grid could not be told for sure; it is cut %2 x %3, as the boxes say."_s
                           .arg(file.shownPath)
                           .arg(columns)
                           .arg(rows));
            }
        }
        if (const CellExport::Cut cut = CellExport::cut(loaded.picture, columns, rows);
            !cut.error.isEmpty()) {
            report(u"%1: %2"_s.arg(file.shownPath, cut.error));
            continue;
        }
        const QString baseName = QFileInfo(file.shownPath).completeBaseName();
        const ExportResult cells = CellExport::saveCells(
            loaded.picture, columns, rows, folder, baseName, line.format, Overwrite::Refuse);
        if (!cells.ok()) {
            report(u"%1: %2"_s.arg(file.shownPath, cells.error));
            return CommandLine::Failure;
        }
        if (animate) {
            const ExportResult animation =
                AnimationWriter::write(loaded.picture, columns, rows, boxes.intervalMs, *animationFolder,
                    ExportFolder::nameOf(line.animationPath), line.animationFormat, Overwrite::Refuse);
            if (!animation.ok()) {
                report(u"%1: %2"_s.arg(file.shownPath, animation.error));
                return CommandLine::Failure;
            }
        }
        ++exported;
    }
    return exported > 0 ? CommandLine::Success : CommandLine::Failure;
}

} // namespace headlessexport
