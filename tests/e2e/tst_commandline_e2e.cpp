// The built program started from a shell with files and a grid on its command line, in a real X server: the
// window shows the first readable file's first cell at the grid asked for. Run inside with_xvfb.sh.
#include "windowtesting.h"

#include <optional>

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace windowtesting;

namespace {

// Runs a helper program to its end; its standard output, or nothing when it failed.
std::optional<QByteArray> output(const QString &program, const QStringList &arguments, int timeoutMs = 30000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

// Whether the screen shows a block of exactly `size` pixels of one colour: the cell view at 1:1. The
// thumbnail stretches the whole picture into another size, and a cell of another grid has another size.
bool showsBlock(const QImage &screen, const QColor &colour, QSize size)
{
    const QRgb wanted = colour.rgb() | 0xff000000;
    const auto is = [&](int x, int y) {
        return screen.valid(x, y) && (screen.pixel(x, y) | 0xff000000) == wanted;
    };
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            if (!is(x, y) || is(x - 1, y) || is(x, y - 1))
                continue;
            int width = 0;
            while (is(x + width, y))
                ++width;
            int height = 0;
            while (is(x, y + height))
                ++height;
            if (QSize(width, height) == size)
                return true;
        }
    }
    return false;
}

} // namespace

class TestCommandLineE2e : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filesAndGridFromTheShell();
};

void TestCommandLineE2e::filesAndGridFromTheShell()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    save(dir, u"burst.png"_s, burst(2, 3, {70, 40}));
    writeFile(dir, u"notes.png"_s, "no picture"_ba);
    // Relative names from the working directory: a file that is no picture, passed over as in a drop, then
    // the picture under a name that is no text in UTF-8.
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"SORVANE"_s, QStringLiteral(SORVANE_PROGRAM));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(dir.path());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(u"/bin/sh"_s,
        {u"-c"_s,
            uR"(name=$(printf '\377.png'); mv burst.png "$name"; "$SORVANE" --grid 2x3 notes.png "$name";
                status=$?; rm -f "$name"; exit $status)"_s});
    QVERIFY(program.waitForStarted());

    const QByteArray window = output(
        u"xdotool"_s, {u"search"_s, u"--sync"_s, u"--onlyvisible"_s, u"--name"_s, u"^Sorvane$"_s}, 20000)
                                  .value_or(QByteArray())
                                  .trimmed();
    QVERIFY2(!window.isEmpty(), "no window named Sorvane");
    const QString shot = dir.filePath(u"screen.png"_s);
    const bool shown = QTest::qWaitFor(
        [&] {
            return output(QStringLiteral(SORVANE_X11HELPER), {u"screenshot"_s, shot})
                && showsBlock(QImage(shot), cellColour(0), {70, 40});
        },
        15000);
    QVERIFY2(shown, "the first cell of the 2 x 3 grid is not on the screen");

    QVERIFY(output(QStringLiteral(SORVANE_X11HELPER), {u"close"_s, QString::fromLatin1(window)}));
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestCommandLineE2e)
#include "tst_commandline_e2e.moc"
