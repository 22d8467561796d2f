/*
 * Checks how commandline::parse turns raw argument bytes and a working directory into a
 * CommandLine: an action, the files, the option texts and an error. Each test goes through
 * parsed(), which adds the program name, and looks at the fields that matter for the action. File
 * names are compared as bytes, since a name on disk need not be valid text, while option values
 * arrive as text. The tests create none of the files they name and pass the working directory in,
 * so the results do not depend on where they run.
 */
#include "app/commandline.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;
using Action = CommandLine::Action;

namespace {

// The base for relative names: "x.jpg" is expected as "/home/u/x.jpg".
const QByteArray Home = "/home/u"_ba;

// The first item stands for argv[0]. The parser skips it, so a list without further arguments
// yields no files.
CommandLine parsed(const QList<QByteArray> &arguments, const QByteArray &workingDirectory = Home)
{
    return commandline::parse(QList<QByteArray> {"sorvane"_ba} + arguments, workingDirectory);
}

// Keeps order and repeats. It takes the native bytes rather than the shown text, as two different
// names can be shown alike.
QList<QByteArray> nativePaths(const CommandLine &line)
{
    QList<QByteArray> paths;
    for (const ListedFile &file : line.files)
        paths.append(file.nativePath);
    return paths;
}

} // namespace

// The slots without a _data twin run once and check several command lines in a row, each parsed
// anew.
class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filesAsADropNamesThem_data();
    void filesAsADropNamesThem();
    void fileShownByItsText();
    void boxTexts_data();
    void boxTexts();
    void exportSettings();
    void helpAndVersion_data();
    void helpAndVersion();
    void refused_data();
    void refused();
    void framesAndSheet();
};

void TestCommandLine::filesAsADropNamesThem_data()
{
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<QByteArray>("workingDirectory");
    QTest::addColumn<QList<QByteArray>>("expected");

    // Nothing to open is no error: the window is still the action, with an empty list.
    QTest::addRow("no argument") << QList<QByteArray> {} << Home << QList<QByteArray> {};
    QTest::addRow("absolute, in order")
        << QList<QByteArray> {"/b/y.png", "/a/x.jpg"} << Home << QList<QByteArray> {"/b/y.png", "/a/x.jpg"};
    QTest::addRow("relative") << QList<QByteArray> {"x.jpg", "d/y.png"} << Home
                              << QList<QByteArray> {"/home/u/x.jpg", "/home/u/d/y.png"};
    QTest::addRow("dot steps and doubled separators")
        << QList<QByteArray> {"./d//./x.jpg"} << Home << QList<QByteArray> {"/home/u/d/x.jpg"};
    // ".." goes up from where a link leads: only the file system can resolve it.
    QTest::addRow("parent kept") << QList<QByteArray> {"../x.jpg"} << Home
                                 << QList<QByteArray> {"/home/u/../x.jpg"};
    // The root already ends in a separator, so plain joining would give "//x.jpg".
    QTest::addRow("from the root") << QList<QByteArray> {"x.jpg"} << "/"_ba << QList<QByteArray> {"/x.jpg"};
    // The byte e9 alone is not valid UTF-8. A detour through text would lose it, and the path
    // would no longer name the file.
    QTest::addRow("Latin-1 name") << QList<QByteArray> {"caf\xe9.jpg"} << Home
                                  << QList<QByteArray> {"/home/u/caf\xe9.jpg"};
    // Both read as the same text, U+FFFD; each still names its own file, and so does the option value.
    QTest::addRow("names that are no text") << QList<QByteArray> {"--interval", "\xff", "/p/\xfe", "/p/\xff",
        "\xfe"} << Home << QList<QByteArray> {"/p/\xfe", "/p/\xff", "/home/u/\xfe"};
    QTest::addRow("working directory that is no text")
        << QList<QByteArray> {"a.jpg"} << "/h\xe9"_ba << QList<QByteArray> {"/h\xe9/a.jpg"};
    // "2x2" belongs to --grid and must not be taken for a file.
    QTest::addRow("options among the files") << QList<QByteArray> {"/a.jpg", "--grid", "2x2", "/b.jpg"}
                                             << Home << QList<QByteArray> {"/a.jpg", "/b.jpg"};
    // Behind "--" even a known option is a file name, and it is joined to the working directory
    // like any relative one.
    QTest::addRow("after --") << QList<QByteArray> {"--", "--grid", "-x.jpg"} << Home
                              << QList<QByteArray> {"/home/u/--grid", "/home/u/-x.jpg"};
    // Repeats are kept, not merged.
    QTest::addRow("the same file twice")
        << QList<QByteArray> {"/a.jpg", "/a.jpg"} << Home << QList<QByteArray> {"/a.jpg", "/a.jpg"};
}

void TestCommandLine::filesAsADropNamesThem()
{
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(QByteArray, workingDirectory);
    QFETCH(QList<QByteArray>, expected);
    const CommandLine line = parsed(arguments, workingDirectory);
    // Checked before the paths, as a refused line has no files and would only show up as a missing
    // path.
    QCOMPARE(line.action, Action::Window);
    QCOMPARE(line.error, QString());
    QCOMPARE(nativePaths(line), expected);
}

void TestCommandLine::fileShownByItsText()
{
    // c3 a9 is é in UTF-8; ff occurs in no valid UTF-8.
    const CommandLine line = parsed({"/p/caf\xc3\xa9.jpg", "/p/\xff.jpg"});
    QCOMPARE(line.files.size(), 2);
    QCOMPARE(line.files.at(0).shownPath, u"/p/café.jpg"_s);
    // As a drop shows a name that is no text: U+FFFD for the byte it cannot show.
    QCOMPARE(line.files.at(1).shownPath, QFile::decodeName("/p/\xff.jpg"));
    // Makes sure that the name really has a byte that cannot be shown, so that the comparison
    // above tests that case.
    QVERIFY(line.files.at(1).shownPath.contains(QChar::ReplacementCharacter));
}

// The "-" stands for an option text that was not set, which differs from one set to an empty text:
// the first leaves a box alone, the second is a value.
void TestCommandLine::boxTexts_data()
{
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<QString>("columns"); // "-" for untouched
    QTest::addColumn<QString>("rows");
    QTest::addColumn<bool>("detect");
    QTest::addColumn<QString>("interval");

    QTest::addRow("nothing") << QList<QByteArray> {"/a.jpg"} << u"-"_s << u"-"_s << false << u"-"_s;
    QTest::addRow("3x2") << QList<QByteArray> {"--grid", "3x2"} << u"3"_s << u"2"_s << false << u"-"_s;
    QTest::addRow("=, capital X") << QList<QByteArray> {"--grid=12X1"} << u"12"_s << u"1"_s << false
                                  << u"-"_s;
    // The sign takes two bytes in UTF-8, so it can only be found as a separator in the decoded
    // text.
    QTest::addRow("multiplication sign")
        << QList<QByteArray> {"--grid", "3×2"} << u"3"_s << u"2"_s << false << u"-"_s;
    // The boxes judge the texts: they are handed over as they stand.
    QTest::addRow("the most cells counted")
        << QList<QByteArray> {"--grid", "0x32767"} << u"0"_s << u"32767"_s << false << u"-"_s;
    // Splits at the x into 0 and 3 and is not read as a hexadecimal number.
    QTest::addRow("0x3 as typed") << QList<QByteArray> {"--grid", "0x3"} << u"0"_s << u"3"_s << false
                                  << u"-"_s;
    // Nothing after the x gives a rows text that is set but empty, hence QString() and not "-".
    QTest::addRow("fraction, empty side")
        << QList<QByteArray> {"--grid", "2.5x"} << u"2.5"_s << QString() << false << u"-"_s;
    // The later grid replaces both sides of the earlier one.
    QTest::addRow("the last one counts")
        << QList<QByteArray> {"--grid", "2x2", "--grid", "5x1"} << u"5"_s << u"1"_s << false << u"-"_s;
    // Auto is accepted in either case and sets only the flag; columns and rows stay unset.
    QTest::addRow("auto") << QList<QByteArray> {"--grid", "Auto"} << u"-"_s << u"-"_s << true << u"-"_s;
    QTest::addRow("interval") << QList<QByteArray> {"--interval", "0.2"} << u"-"_s << u"-"_s << false
                              << u"0.2"_s;
    QTest::addRow("interval 0 as typed")
        << QList<QByteArray> {"--interval=0"} << u"-"_s << u"-"_s << false << u"0"_s;
}

void TestCommandLine::boxTexts()
{
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(QString, columns);
    QFETCH(QString, rows);
    QFETCH(bool, detect);
    QFETCH(QString, interval);
    const CommandLine line = parsed(arguments);
    QCOMPARE(line.action, Action::Window);
    // Maps an unset text to the rows' "-" and leaves an empty one empty.
    const auto text = [](const std::optional<QString> &value) {
        return value.value_or(u"-"_s);
    };
    QCOMPARE(text(line.columnsText), columns);
    QCOMPARE(text(line.rowsText), rows);
    QCOMPARE(line.detectGrid, detect);
    QCOMPARE(text(line.intervalText), interval);
}

void TestCommandLine::exportSettings()
{
    CommandLine line = parsed({"--export", "out", "x.png"});
    QCOMPARE(line.action, Action::Export);
    // The folder stays relative as typed, unlike the picture below, which is joined to the working
    // directory.
    QCOMPARE(line.exportFolder, u"out"_s);
    // PNG is the format when --format is not given.
    QCOMPARE(line.format, CellExport::Format::Png);
    QCOMPARE(line.animationPath, QString());
    QCOMPARE(nativePaths(line), QList<QByteArray> {"/home/u/x.png"});

    // Mixed order, the "=" form and odd capitals at once: format names and file endings match in
    // any case, while the animation path keeps its own.
    line = parsed({"--format", "JPG", "--animation", "a.WebP", "--grid", "auto", "--export=/o", "/x.png"});
    QCOMPARE(line.action, Action::Export);
    QCOMPARE(line.exportFolder, u"/o"_s);
    QCOMPARE(line.format, CellExport::Format::Jpeg);
    QCOMPARE(line.animationPath, u"a.WebP"_s);
    QCOMPARE(line.animationFormat, AnimationWriter::Format::WebP);
    QVERIFY(line.detectGrid);

    // The animation alone: no folder of cells.
    line = parsed({"--animation", "loop.gif", "x.png"});
    // An animation is enough to make this an export. The empty folder tells it from one that also
    // writes cells.
    QCOMPARE(line.action, Action::Export);
    QCOMPARE(line.exportFolder, QString());
    QCOMPARE(line.animationPath, u"loop.gif"_s);
    QCOMPARE(line.animationFormat, AnimationWriter::Format::Gif);
    QCOMPARE(nativePaths(line), QList<QByteArray> {"/home/u/x.png"});
}

void TestCommandLine::helpAndVersion_data()
{
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addRow("--help") << QList<QByteArray> {"--help"} << Action::Help;
    QTest::addRow("-h with files") << QList<QByteArray> {"/a.jpg", "-h"} << Action::Help;
    // An export without a file is an error elsewhere, so help has to win before the options are
    // checked against each other.
    QTest::addRow("--help beside --export") << QList<QByteArray> {"--export", "d", "--help"} << Action::Help;
    QTest::addRow("--version") << QList<QByteArray> {"--version"} << Action::Version;
    QTest::addRow("-v") << QList<QByteArray> {"-v"} << Action::Version;
}

void TestCommandLine::helpAndVersion()
{
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(Action, action);
    // Only the action is compared; what else stood on the line does not matter for help and
    // version.
    QCOMPARE(parsed(arguments).action, action);
}

// "said" is only a fragment, such as the quoted value or the option's name, so that the wording
// around it can change.
void TestCommandLine::refused_data()
{
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<QString>("said"); // a part of the error

    QTest::addRow("grid without separator") << QList<QByteArray> {"--grid", "3"} << u"'3'"_s;
    QTest::addRow("grid without value") << QList<QByteArray> {"--grid"} << u"grid"_s;
    // The message has to name the limit, 32767 cells.
    QTest::addRow("more cells than can be counted")
        << QList<QByteArray> {"--grid", "10000x10000"} << u"32767"_s;
    // Each side is small by itself; it is the product, 200 * 200 = 40000, that is over the limit.
    QTest::addRow("200 x 200") << QList<QByteArray> {"--grid", "200x200"} << u"'200x200'"_s;
    QTest::addRow("unknown option") << QList<QByteArray> {"--zoom", "/a.jpg"} << u"zoom"_s;
    // Qt's own options are none of the program's: they never reach Qt, which would take a file's name.
    QTest::addRow("Qt's option") << QList<QByteArray> {"-platform", "offscreen"} << u"p"_s;
    // The escape ends at ff because "o" is no hexadecimal digit. Only the part before that byte is
    // looked for, as the byte itself cannot be shown.
    QTest::addRow("unknown option that is no text") << QList<QByteArray> {"--zo\xffom"} << u"zo"_s;
    // Joined to the working directory, an empty name would mean the folder itself. One such name
    // refuses the whole line, along with the good file before it.
    QTest::addRow("empty file name") << QList<QByteArray> {"/a.jpg", ""} << u"empty"_s;
    QTest::addRow("format without export")
        << QList<QByteArray> {"--format", "png", "/a.jpg"} << u"--export"_s;
    QTest::addRow("animation without a file") << QList<QByteArray> {"--animation", "a.gif"} << u"FILE"_s;
    QTest::addRow("animation alone of two files")
        << QList<QByteArray> {"--animation", "a.gif", "/a.jpg", "/b.jpg"} << u"2 files"_s;
    QTest::addRow("export without file") << QList<QByteArray> {"--export", "d"} << u"FILE"_s;
    // The folder is handed on as text, so bytes that are no text would end up naming another
    // folder. Picture files go by their bytes and need no such rule.
    QTest::addRow("export into a folder that is no text")
        << QList<QByteArray> {"--export", "d\xff", "/a.jpg"} << u"folder"_s;
    QTest::addRow("unknown format") << QList<QByteArray> {"--export", "d", "--format", "bmp", "/a.jpg"}
                                    << u"'bmp'"_s;
    // PNG serves for cells and sheets but is no animation format, and the ending alone decides.
    QTest::addRow("animation of no known kind")
        << QList<QByteArray> {"--export", "d", "--animation", "a.png", "/a.jpg"} << u"a.png"_s;
    QTest::addRow("animation of two files")
        << QList<QByteArray> {"--export", "d", "--animation", "a.gif", "/a.jpg", "/b.jpg"} << u"2 files"_s;
}

void TestCommandLine::refused()
{
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(QString, said);
    const CommandLine line = parsed(arguments);
    QCOMPARE(line.action, Action::Error);
    QVERIFY2(line.error.contains(said), qPrintable(line.error));
    // A null character would end the message early wherever it is printed as a C string.
    QVERIFY2(!line.error.contains(QChar(0)), qPrintable(line.error));
    // A refused line hands over no files, so a caller cannot go on with half of it.
    QVERIFY(line.files.isEmpty());
}

void TestCommandLine::framesAndSheet()
{
    // Off unless asked for, even for a GIF.
    QVERIFY(!parsed({"/a.gif"}).frames);
    CommandLine line = parsed({"--frames", "/a.gif"});
    QCOMPARE(line.action, Action::Window);
    QVERIFY(line.frames);
    // The flag is independent of the action: it holds for the window, an export and a sheet alike.
    QVERIFY(parsed({"--frames", "--export", "d", "/a.gif"}).frames);

    // A sheet is an action of its own, with the image format taken from the file's ending in any
    // case and the grid texts passed on as for the window.
    line = parsed({"--frames", "--grid", "4x3", "--sheet", "s.WEBP", "/a.gif"});
    QCOMPARE(line.action, Action::Sheet);
    QVERIFY(line.frames);
    QCOMPARE(line.sheetPath, u"s.WEBP"_s);
    QCOMPARE(line.sheetFormat, CellExport::Format::WebP);
    QCOMPARE(line.columnsText, u"4"_s);
    // Neither --frames nor --grid is needed for a sheet.
    QCOMPARE(parsed({"--sheet", "s.png", "a.gif"}).sheetFormat, CellExport::Format::Png);

    // In order: no file, two files, an ending that is no sheet format, a sheet together with
    // --export, one with --format, and a sheet path that is no text.
    const QList<QList<QByteArray>> wrong {{"--sheet", "s.png"}, {"--sheet", "s.png", "/a.gif", "/b.gif"},
        {"--sheet", "s.gif", "/a.gif"}, {"--sheet", "s.png", "--export", "d", "/a.gif"},
        {"--sheet", "s.png", "--format", "jpg", "/a.gif"}, {"--sheet", "s\xff.png", "/a.gif"}};
    for (const QList<QByteArray> &arguments : wrong) {
        line = parsed(arguments);
        QCOMPARE(line.action, Action::Error);
        // Each message has to mention the sheet, even where the other option could be blamed, as
        // with --export and --format.
        QVERIFY2(line.error.contains(u"sheet"_s), qPrintable(line.error));
    }
}

// Parsing needs no GUI application, so none is created and the tests run without a display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
