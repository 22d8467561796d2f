#include "app/headlessexport.h"

#include <QFileInfo>
#include <QHash>

#include <optional>

#include "app/commandline.h"
#include "detection/griddetection.h"
#include "export/animationwriter.h"
#include "export/cellexport.h"
#include "export/exportfolder.h"
#include "files/droppedfiles.h"
#include "files/namedfiles.h"
#include "playback/intervalreading.h"
#include "reading/filestamp.h"
#include "reading/pictureloader.h"
#include "viewer/countreading.h"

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

// A file the export will write, as it was looked at before anything is written.
struct Planned
{
    ListedFile file;
    FileStamp stamp; // just after it was read
    int columns = 0;
    int rows = 0;
    QStringList cellNames; // empty when no cells are written
    QImage picture; // kept while the pictures kept are small; null: read again to write
    bool animated = false; // with --frames: the frames of an animation are its cells
    Frames frames = {}; // kept as the picture is
};

// The pictures looked at are kept for writing up to this many bytes; the others are read again.
constexpr qint64 KeptPictureBytes = qint64(256) << 20;

struct Export
{
    const CommandLine &line;
    const headlessexport::Report &report;
    BoxCounts boxes;
    std::optional<ExportFolder> cells; // with --export
    std::optional<ExportFolder> animation; // with --animation
    QList<Planned> planned;
    qint64 keptBytes = 0;
    int failed = 0; // inputs that were named but are not exported

    void fail(const QString &message)
    {
        report(message);
        ++failed;
    }
};

QString baseNameOf(const ListedFile &file)
{
    return QFileInfo(file.shownPath).completeBaseName();
}

// The grid the file is cut in: the boxes', or the one found in it.
void chooseGrid(Export &run, const ListedFile &file, const QImage &picture, int &columns, int &rows)
{
    columns = run.boxes.columns;
    rows = run.boxes.rows;
    if (!run.line.detectGrid)
        return;
    const GridGuess guess = detectGrid(picture);
    if (guess.sure) {
        columns = guess.columns;
        rows = guess.rows;
        return;
    }
    run.report(
        u"%1: the grid could not be told for sure; it is cut %2 x %3, as the boxes say."_s.arg(file.shownPath)
            .arg(columns)
            .arg(rows));
}

// Reads the file and finds what it will write; a file that cannot be read or cut is told and passed over.
void plan(Export &run, const ListedFile &file)
{
    PictureLoader::Result loaded = headlessexport::load(file, run.line.frames);
    if (loaded.status != PictureLoader::Status::Loaded) {
        run.fail(unreadable(file, loaded.status));
        return;
    }
    Planned planned {file, stampOf(file.nativePath), 0, 0, {}, {}};
    if (loaded.frames && loaded.frames->size() > 1) {
        planned.animated = true;
        if (run.cells)
            planned.cellNames =
                CellExport::numberedNames(baseNameOf(file), int(loaded.frames->size()), run.line.format);
        const qint64 bytes = loaded.frames->size() * loaded.frames->first().picture.sizeInBytes();
        if (run.keptBytes + bytes <= KeptPictureBytes) {
            run.keptBytes += bytes;
            planned.frames = std::move(*loaded.frames);
        }
        run.planned.append(std::move(planned));
        return;
    }
    chooseGrid(run, file, loaded.picture, planned.columns, planned.rows);
    const CellExport::Cut cut = CellExport::cut(loaded.picture, planned.columns, planned.rows);
    if (!cut.error.isEmpty()) {
        run.fail(u"%1: %2 It is passed over."_s.arg(file.shownPath, cut.error));
        return;
    }
    if (run.cells)
        planned.cellNames =
            CellExport::numberedNames(baseNameOf(file), int(cut.cells.size()), run.line.format);
    if (run.keptBytes + loaded.picture.sizeInBytes() <= KeptPictureBytes) {
        run.keptBytes += loaded.picture.sizeInBytes();
        planned.picture = std::move(loaded.picture);
    }
    run.planned.append(std::move(planned));
}

// Why the export cannot write every name it would: a name taken already (a link that leads nowhere
// included), or one name for two files. Empty when nothing stands in the way.
QString obstacle(const Export &run)
{
    QHash<QString, const Planned *> writers;
    QStringList taken;
    for (const Planned &planned : run.planned) {
        for (const QString &name : planned.cellNames) {
            if (const Planned *other = writers.value(name)) {
                return u"%1 and %2 would both be written as %3; nothing was written."_s.arg(
                    other->file.shownPath, planned.file.shownPath, run.cells->filePath(name));
            }
            writers.insert(name, &planned);
            if (run.cells->isTaken(name))
                taken.append(run.cells->filePath(name));
        }
    }
    if (run.animation) {
        const QString name = ExportFolder::nameOf(run.line.animationPath);
        const Planned *cell =
            run.cells && run.cells->isSameFolder(*run.animation) ? writers.value(name) : nullptr;
        if (cell) {
            return u"The animation and a cell of %1 would both be written as %2; nothing was written."_s.arg(
                cell->file.shownPath, run.line.animationPath);
        }
        if (run.animation->isTaken(name))
            taken.append(run.line.animationPath);
    }
    if (taken.size() == 1)
        return u"%1 exists already; nothing was written."_s.arg(taken.first());
    if (!taken.isEmpty()) {
        return u"%1 exists already, and %2 more of the names to write; nothing was written."_s
            .arg(taken.first())
            .arg(taken.size() - 1);
    }
    return {};
}

FileCells cutCells(const QImage &picture, const Planned &planned)
{
    PictureClip clip;
    clip.setPicture(picture);
    clip.setGrid(qint16(planned.columns), qint16(planned.rows));
    return FileCells(clip);
}

// The cells as they were looked at (the picture's cut, or the frames), or nothing when the file is no
// longer the one looked at.
std::optional<FileCells> cellsOf(const Planned &planned)
{
    if (!planned.picture.isNull())
        return cutCells(planned.picture, planned);
    if (!planned.frames.isEmpty())
        return FileCells(planned.frames);
    if (stampOf(planned.file.nativePath) != planned.stamp)
        return std::nullopt;
    PictureLoader::Result loaded = headlessexport::load(planned.file, planned.animated);
    if (loaded.status != PictureLoader::Status::Loaded || stampOf(planned.file.nativePath) != planned.stamp)
        return std::nullopt;
    if (!planned.animated)
        return cutCells(loaded.picture, planned);
    if (!loaded.frames || loaded.frames->size() < 2)
        return std::nullopt;
    return FileCells(std::move(*loaded.frames));
}

// Writes what was planned; false when a write failed, which ends the export.
bool write(Export &run, const Planned &planned, int &written)
{
    const std::optional<FileCells> picture = cellsOf(planned);
    if (!picture) {
        run.fail(u"%1 changed while the export ran; it was passed over."_s.arg(planned.file.shownPath));
        return true;
    }
    QStringList errors;
    if (run.cells) {
        const ExportResult cells = CellExport::saveCells(
            *picture, *run.cells, baseNameOf(planned.file), run.line.format, Overwrite::Refuse);
        written += int(cells.files.size());
        if (!cells.ok())
            errors.append(cells.error);
    }
    if (run.animation && errors.isEmpty()) {
        // Frames keep their own delays unless an interval was given.
        const QList<int> delays = picture->isFrames() && !run.line.intervalText
            ? picture->delaysMs()
            : QList<int> {run.boxes.intervalMs};
        const ExportResult animation = AnimationWriter::write(*picture, delays, *run.animation,
            ExportFolder::nameOf(run.line.animationPath), run.line.animationFormat, Overwrite::Refuse);
        written += int(animation.files.size());
        if (!animation.ok())
            errors.append(animation.error);
    }
    if (errors.isEmpty())
        return true;
    // What the writer says of its own file; what the export as a whole wrote is said after it.
    QString error = errors.first();
    if (error.endsWith(u'.'))
        error.chop(1);
    if (const QString nothing = u"; nothing was written"_s; error.endsWith(nothing))
        error.chop(nothing.size());
    run.fail(written == 0
            ? u"%1: %2; the export stopped, and nothing was written."_s.arg(planned.file.shownPath, error)
            : u"%1: %2; the export stopped, and the %3 files written before are kept."_s
                  .arg(planned.file.shownPath, error)
                  .arg(written));
    return false;
}

// Opens a folder to write into; false, told, when it cannot be.
bool opened(const Export &run, const ExportFolder &folder, const QString &what)
{
    if (folder.isMissing())
        run.report(u"The folder %1 does not exist; nothing was written."_s.arg(what));
    else if (!folder.isOpen())
        run.report(
            u"The folder %1 cannot be opened: %2; nothing was written."_s.arg(what, folder.openError()));
    return folder.isOpen();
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
    Export run {line, report, {}, {}, {}, {}, 0, 0};
    // Each folder is opened once: the files land in it whatever its path names while they are written.
    if (!line.exportFolder.isEmpty()) {
        run.cells.emplace(line.exportFolder);
        if (!opened(run, *run.cells, line.exportFolder))
            return CommandLine::Failure;
    }
    if (!line.animationPath.isEmpty()) {
        run.animation.emplace(ExportFolder::folderOf(line.animationPath));
        if (!opened(run, *run.animation, u"of %1"_s.arg(line.animationPath)))
            return CommandLine::Failure;
    }

    const namedfiles::Listing listing =
        namedfiles::list(line.files, namedfiles::Unreadable::LeaveOut, droppedfiles::MaxFiles);
    for (const QString &note : listing.notes)
        report(note);
    run.failed = listing.leftOut + (listing.cut ? 1 : 0);
    if (run.animation && listing.files.size() > 1) {
        report(u"--animation makes the animation of one file; %1 pictures were found; nothing was written."_s
                   .arg(listing.files.size()));
        return CommandLine::Failure;
    }
    run.boxes = typedIntoBoxes(line, report);

    // Everything is looked at, and every name checked, before the first file is written.
    for (const ListedFile &file : listing.files)
        plan(run, file);
    if (const QString why = obstacle(run); !why.isEmpty()) {
        report(why);
        return CommandLine::Failure;
    }
    int written = 0;
    for (const Planned &planned : std::as_const(run.planned)) {
        if (!write(run, planned, written))
            return CommandLine::Failure;
    }
    return run.failed == 0 && !run.planned.isEmpty() ? CommandLine::Success : CommandLine::Failure;
}

} // namespace headlessexport
