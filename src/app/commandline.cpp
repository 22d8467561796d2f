/*
 * Turns the raw bytes of argv into a CommandLine. The arguments go to Qt's parser as text; parse
 * then checks the options against each other and returns either one action with its settings or an
 * error for stderr. An argument that does not survive decoding carries a mark through the parser,
 * a NUL and its position: a file to read gets its own bytes back by it, while an output path that
 * has it is refused. helpText sets up the same options again to print them.
 */
#include "app/commandline.h"

#include "viewer/countreading.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The long names without their dashes, shared by addOptions and the look-ups in parse and
// readSheet, which must agree on them.
const QString GridOption = u"grid"_s;
const QString IntervalOption = u"interval"_s;
const QString ExportOption = u"export"_s;
const QString FormatOption = u"format"_s;
const QString AnimationOption = u"animation"_s;
const QString FramesOption = u"frames"_s;
const QString SheetOption = u"sheet"_s;

// The keys of the window and the cell view's context menu, for --help (the man page and the README list
// the same).
const QString Keys = uR"(
Keys in the window (they work while a box has the focus, too):
  Page Down, Page Up            the next, the previous cell
  mouse wheel over the cell     the next, the previous cell
  Ctrl+Page Down, Ctrl+Page Up  the next, the previous file
  Ctrl+Home                     the first file
  Ctrl+P, Esc                   play, stop
  F11                           full screen
  Ctrl+wheel                    zoom in, out
  double-click on the cell      fit the cell to the frame, or back to 1:1
  Ctrl+C                        copy the cell shown (in a box with text selected: the text)
A cell larger than its frame is moved by dragging it, or by the arrow keys while the cell has the focus.

The cell's context menu (right click), each entry with its key:
  画像をｺﾋﾟｰ              Ctrl+C          copy the cell shown, as a picture
  画像を保存...           Ctrl+S          save the cell shown (PNG, JPEG or WebP)
  全ての画像を保存...     Ctrl+Shift+S    save every cell of the file as numbered files (name_01 ...)
  ｱﾆﾒｰｼｮﾝとして保存...    no key          save the cells as a looping animation (GIF or WebP)
  分割数を検出            Ctrl+G          find the grid in the picture and write it into the boxes
  拡大                    Ctrl++, Ctrl+=  zoom in
  縮小                    Ctrl+-          zoom out
  等倍                    Ctrl+0          the cell at its own size (1:1)
  ﾌﾚｰﾑに合わせる          double-click    fit the cell to the frame, or back to 1:1
  ﾌﾚｰﾑをｺﾏとして表示      no key          (ticked) the frames of an animation as its cells, as --frames
  ﾌﾚｰﾑの間隔で再生        no key          (ticked) play each frame for its own delay
  ｺﾏを1枚の画像として保存 no key          save the cells as one picture of the grid, as --sheet
  ﾌｧｲﾙごとに分割数を検出  no key          (ticked) guess the grid of every file shown, as --grid auto
)"_s;

// Used by parse and by helpText, so that what is accepted and what --help lists stay the same.
void addOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        u"Shows the cells of burst-shot pictures (a grid of frames in one picture) one at a time."_s);
    // Qt's own --help-all would list options of Qt's that the program does not take.
    parser.addOptions({
        {{u"h"_s, u"help"_s}, u"Show this help and end."_s},
        {{u"v"_s, u"version"_s}, u"Show the version and end."_s},
        {GridOption,
            u"Cut the pictures into COLUMNSxROWS cells (such as 3x2), as if typed into the two count boxes; "
            u"auto finds the grid in the first readable picture, and in every file the window shows after it (with "
            u"--export, in every one)."_s,
            u"CxR|auto"_s},
        {IntervalOption,
            u"Show one cell every SECONDS when playing, as typed into the interval box; "
            u"also the frame time of --animation."_s,
            u"SECONDS"_s},
        {ExportOption,
            u"Write the cells of every readable FILE into the folder DIR as numbered pictures "
            u"(name_01.png ...), without a window. Existing files are never replaced: when a name to "
            u"write exists already, or two files would write the same name, nothing is written. A file "
            u"that cannot be read or cut is passed over, and the exit status is then 1."_s,
            u"DIR"_s},
        {FormatOption, u"With --export: the cells' format, png (the default), jpg or webp."_s, u"FORMAT"_s},
        {AnimationOption,
            u"The cells of the one FILE as a looping animation, GIF or WebP by the name's suffix, without "
            u"a window; with --export, beside the numbered cells."_s,
            u"OUT"_s},
        {FramesOption,
            u"The frames of an animated GIF or WebP are its cells, in order, in place of the grid's (in the "
            u"window, with --export and with --sheet); --animation then keeps the frames' own delays "
            u"unless --interval is given. Other pictures are cut by the grid as usual."_s},
        {SheetOption,
            u"Write the cells of the one FILE as one picture OUT of the grid's columns and rows, in reading "
            u"order (PNG, JPEG or WebP by the name's suffix), without a window; the reverse of a cut. An "
            u"existing file is never replaced."_s,
            u"OUT"_s},
    });
    parser.addPositionalArgument(u"files"_s,
        u"Picture files to show, as if dropped on the window. A folder stands for the pictures in it "
        u"(not its sub-folders), in name order with numbers by their value (b1, b2, b10). A name that "
        u"does not exist or cannot be read is told on stderr and left out."_s,
        u"[FILE...]"_s);
}

// Each argument as text for the parser. One whose bytes are no text in the locale's encoding gets a NUL
// and its position appended (no argument holds a NUL), so that it can be told apart and its bytes found.
QString argumentText(const QByteArray &bytes, qsizetype position)
{
    const QString text = QFile::decodeName(bytes);
    // Bytes that are invalid in the encoding are lost in decoding, so encoding the text again does
    // not give them back; that difference is the test.
    if (QFile::encodeName(text) == bytes)
        return text;
    // An undecodable argument at position 3 becomes its damaged text, a NUL and "3".
    return text + QChar(0) + QString::number(position);
}

// The argument's own text, without the mark argumentText() gave it.
QString plainText(const QString &text)
{
    const qsizetype mark = text.indexOf(QChar(0));
    return mark < 0 ? text : text.first(mark);
}

// The same for a text that quotes arguments, such as the parser's error.
QString withoutMarks(QString text)
{
    qsizetype mark;
    // The text may quote more than one marked argument, so marks are removed until none is left,
    // each with the digits of its position.
    while ((mark = text.indexOf(QChar(0))) >= 0) {
        qsizetype end = mark + 1;
        while (end < text.size() && text.at(end).isDigit())
            ++end;
        text.remove(mark, end - mark);
    }
    return text;
}

// The bytes a parsed name came as. An unmarked text encodes back to the same bytes, as
// argumentText checked; a marked one is looked up by its position, so the list must be the one the
// marks were made from. value() gives an empty array for a position outside the list.
QByteArray argumentBytes(const QString &text, const QList<QByteArray> &arguments)
{
    const qsizetype mark = text.indexOf(QChar(0));
    if (mark < 0)
        return QFile::encodeName(text);
    return arguments.value(text.sliced(mark + 1).toLongLong());
}

// A relative name joined to the working directory, without the "." steps and doubled separators of the
// name: the path a file manager's drop would name. ".." is kept, since it goes up from where a link leads.
QByteArray absolutePath(const QByteArray &name, const QByteArray &workingDirectory)
{
    // Without a known working directory a relative name stays relative.
    if (QDir::isAbsolutePath(QFile::decodeName(name)) || workingDirectory.isEmpty())
        return name;
    QByteArray path = workingDirectory;
    const QList<QByteArray> steps = name.split('/');
    for (const QByteArray &step : steps) {
        // In /home/u the name ./a//b.png becomes /home/u/a/b.png: the "." and the empty step
        // between the two slashes are skipped.
        if (step.isEmpty() || step == ".")
            continue;
        // The root directory ends in a separator already; a second one would give //a instead of
        // /a.
        if (!path.endsWith('/'))
            path.append('/');
        path.append(step);
    }
    return path;
}

// Starts from a fresh CommandLine, so that no file or setting read before the error goes along
// with it.
CommandLine failed(const QString &error)
{
    CommandLine line;
    line.action = CommandLine::Action::Error;
    line.error = error;
    return line;
}

// "3x2" (or 3X2, 3×2) as the texts of the two boxes, each as it stands: the boxes' rules judge them.
bool readGrid(const QString &value, CommandLine &line)
{
    if (value.compare(u"auto"_s, Qt::CaseInsensitive) == 0) {
        line.detectGrid = true;
        return true;
    }
    for (const QChar separator : {u'x', u'X', u'×'}) {
        const qsizetype at = value.indexOf(separator);
        if (at >= 0) {
            // The split is at the first separator found, so 3x2 gives "3" and "2". The texts are
            // set before the product is checked; when the check fails, parse drops this line for
            // an error.
            line.columnsText = value.first(at);
            line.rowsText = value.sliced(at + 1);
            // A grid of more cells than can be counted would never be cut.
            return bool(multiplyCounts(boxCount(*line.columnsText), boxCount(*line.rowsText)));
        }
    }
    return false;
}

// Completes a line whose files and grid parse has read already. The line is taken by value and
// comes back either as a whole Sheet action or replaced by an error.
CommandLine readSheet(const QCommandLineParser &parser, CommandLine line)
{
    if (parser.isSet(ExportOption) || parser.isSet(FormatOption) || parser.isSet(AnimationOption))
        return failed(u"--sheet goes without --export, --format and --animation."_s);
    const QString path = parser.value(SheetOption);
    // A path that differs from its plain text carries the mark. Unlike the files to read, the
    // output is kept as text, so there would be no bytes to name it by.
    if (path != plainText(path) || path.isEmpty())
        return failed(u"The file of --sheet must be named in text of this system's encoding."_s);
    // The suffix is what follows the last dot: a.b.png is a png, and a name without a dot has an
    // empty suffix.
    const std::optional<CellExport::Format> format = CellExport::formatNamed(QFileInfo(path).suffix());
    if (!format)
        return failed(u"--sheet writes a .png, .jpg or .webp file; not '%1'."_s.arg(path));
    // This counts the names as given, so a folder is one name here, however many pictures it
    // holds.
    if (line.files.size() != 1)
        return failed(
            u"--sheet lays out the cells of one file; %1 files were named."_s.arg(line.files.size()));
    line.action = CommandLine::Action::Sheet;
    line.sheetPath = path;
    line.sheetFormat = *format;
    return line;
}

} // namespace

namespace commandline {

// Copies the bytes and keeps the program's name at index 0, so that a position in the list is the
// position in argv.
QList<QByteArray> arguments(int argc, const char *const *argv)
{
    QList<QByteArray> list;
    for (int i = 0; i < argc; ++i)
        list.append(QByteArray(argv[i]));
    return list;
}

// The overload with an error code does not throw when the directory is gone; the empty result
// makes absolutePath leave relative names as they are.
QByteArray workingDirectory()
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::current_path(error);
    if (error)
        return {};
    return QByteArray::fromStdString(path.string());
}

CommandLine parse(const QList<QByteArray> &arguments, const QByteArray &workingDirectory)
{
    QCommandLineParser parser;
    addOptions(parser);
    QStringList texts {u"sorvane"_s}; // the parser passes over the program's name
    // Starting at 1 behind the program's name keeps the indexes of texts and arguments equal,
    // which the marks rely on.
    for (qsizetype i = 1; i < arguments.size(); ++i)
        texts.append(argumentText(arguments.at(i), i));
    // parse() reports an error where process() would print it and end the program itself.
    if (!parser.parse(texts))
        return failed(withoutMarks(parser.errorText()));
    CommandLine line;
    // Asked before the values are checked, so --help works beside a bad --grid, and wins over
    // --version. An option the parser does not know is still an error before this.
    if (parser.isSet(u"help"_s)) {
        line.action = CommandLine::Action::Help;
        return line;
    }
    if (parser.isSet(u"version"_s)) {
        line.action = CommandLine::Action::Version;
        return line;
    }

    // Without --grid both texts stay unset, which is different from empty: the counts the boxes
    // start with then hold.
    if (parser.isSet(GridOption) && !readGrid(plainText(parser.value(GridOption)), line))
        return failed(
            u"--grid takes COLUMNSxROWS of at most 32767 cells, such as 3x2, or auto; not '%1'."_s.arg(
                plainText(parser.value(GridOption))));
    // Taken as it was typed, without a check; the interval's own rules correct it where it is
    // used.
    if (parser.isSet(IntervalOption))
        line.intervalText = plainText(parser.value(IntervalOption));

    const QStringList names = parser.positionalArguments();
    for (const QString &name : names) {
        // The original bytes, not the decoded name, make the path to open; the decoded one beside
        // it is for showing.
        const QByteArray bytes = argumentBytes(name, arguments);
        if (bytes.isEmpty())
            return failed(u"An empty argument names no file."_s);
        const QByteArray path = absolutePath(bytes, workingDirectory);
        line.files.append({path, QFile::decodeName(path)});
    }

    // Set before the branch to readSheet, which passes it on with the line.
    line.frames = parser.isSet(FramesOption);
    if (parser.isSet(SheetOption))
        return readSheet(parser, std::move(line));
    const bool cells = parser.isSet(ExportOption);
    const bool animation = parser.isSet(AnimationOption);
    // --format applies to the numbered cells, so --animation alone does not allow it.
    if (!cells && parser.isSet(FormatOption))
        return failed(u"--format goes with --export DIR."_s);
    // With neither output asked for, the action is still the default, Window.
    if (!cells && !animation)
        return line;
    line.action = CommandLine::Action::Export;
    if (cells) {
        const QString folder = parser.value(ExportOption);
        if (folder != plainText(folder) || folder.isEmpty())
            return failed(u"The folder of --export must be named in text of this system's encoding."_s);
        line.exportFolder = folder;
    }
    // Checked before the animation's own count below, so that naming no file gets the usage hint
    // and not "0 files were named".
    if (line.files.isEmpty()) {
        return failed(cells ? u"--export needs the picture files to cut: sorvane --export DIR FILE..."_s
                            : u"--animation needs the picture file to cut: sorvane --animation OUT FILE"_s);
    }
    if (parser.isSet(FormatOption)) {
        const QString name = plainText(parser.value(FormatOption));
        const std::optional<CellExport::Format> format = CellExport::formatNamed(name);
        if (!format)
            return failed(u"--format takes png, jpg or webp; not '%1'."_s.arg(name));
        line.format = *format;
    }
    // The same checks as for --sheet: text that decodes, a known suffix and exactly one name. An
    // empty path has no suffix and fails at the format.
    if (parser.isSet(AnimationOption)) {
        const QString path = parser.value(AnimationOption);
        if (path != plainText(path))
            return failed(u"The file of --animation must be named in text of this system's encoding."_s);
        const std::optional<AnimationWriter::Format> format =
            AnimationWriter::formatNamed(QFileInfo(path).suffix());
        if (!format)
            return failed(u"--animation writes a .gif or a .webp file; not '%1'."_s.arg(path));
        if (line.files.size() != 1)
            return failed(u"--animation makes the animation of one file; %1 files were named."_s.arg(
                line.files.size()));
        line.animationPath = path;
        line.animationFormat = *format;
    }
    return line;
}

QString helpText()
{
    QCommandLineParser parser;
    addOptions(parser);
    // The parser names the program by the path it was started by.
    const QString text = parser.helpText();
    // Everything before the first line break is replaced by a fixed usage line. Without a line
    // break indexOf gives -1, which max raises to 0, so that the whole text is kept.
    return u"Usage: sorvane [options] [FILE...]"_s + text.sliced(std::max(text.indexOf(u'\n'), qsizetype(0)))
        + Keys;
}

} // namespace commandline
