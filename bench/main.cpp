// sorvane_bench: measures the viewer against Qt's own decoder, painter and window in the same run and
// prints each figure with its baseline and their ratio.
//
//   sorvane_bench [--markdown FILE] [--only 1,3]
//                                       every figure, or those numbered; FILE receives the machine and the
//                                       table in Markdown
//   sorvane_bench --child MODE [FILE]   one measurement in a process of its own (the benchmark runs these)

#include "benchsupport.h"
#include "figures.h"
#include "inputs.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Flushed after every call because stdout is fully buffered when it goes to a pipe or a file: the
// progress lines would otherwise come late.
void print(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

} // namespace

// Runs as parent or child. The parent returns 0 when no row misses its target and 1 otherwise; a
// child returns what runChild gives.
int main(int argc, char *argv[])
{
    // The window runs on the offscreen platform, in this process and in every child.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Both variables must be in place before QApplication is constructed, which picks its platform
    // then; child processes inherit them. A bus address set by the caller is kept, while an empty
    // one counts as unset.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    // Handled before the pictures are made, so a child writes none of its own. `--child` without a
    // mode falls through to the usage message below.
    if (arguments.size() >= 3 && arguments.at(1) == u"--child")
        return figures::runChild(arguments.mid(2));

    QString markdownPath;
    // Numbers are kept and compared as text: `--only 1,3` becomes "1" and "3", with no spaces
    // allowed around the comma.
    QStringList only {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s};
    // Options come as pairs of name and value, hence the step of two. A name at the end without
    // its value fails the bounds check and reaches the usage message.
    for (qsizetype i = 1; i < arguments.size(); i += 2) {
        if (arguments.at(i) == u"--markdown" && i + 1 < arguments.size())
            markdownPath = arguments.at(i + 1);
        else if (arguments.at(i) == u"--only" && i + 1 < arguments.size())
            only = arguments.at(i + 1).split(u',');
        else
            bench::fail(u"usage: sorvane_bench [--markdown FILE] [--only 1,2,3,4,5,6,7,8,9]"_s);
    }

    const QStringList machine = bench::machineDescription();
    print(machine.join(u'\n') + u"\n\n"_s);

    // Must outlive every figure: the folder and its pictures are deleted when this object goes.
    QTemporaryDir folder;
    if (!folder.isValid())
        bench::fail(u"no temporary folder: %1"_s.arg(folder.errorString()));
    print(u"Making the pictures in %1 ...\n"_s.arg(folder.path()));
    const inputs::Files files = inputs::make(folder.path());
    for (const QString &path : files.photos + QStringList {files.cell, files.strip, files.burst})
        print(u"  %1: %2 KiB\n"_s.arg(path.section(u'/', -1)).arg(QFile(path).size() / 1024));

    QList<bench::Row> rows;
    // The figure is passed as a function so that one left out by `--only` costs no time.
    const auto measure = [&](const char *number, const char *what,
                             const std::function<QList<bench::Row>()> &figure) {
        if (!only.contains(QString::fromLatin1(number)))
            return;
        print(u"Measuring %1 ...\n"_s.arg(QString::fromUtf8(what)));
        rows += figure();
    };
    measure("1", "drop to first cell",
        [&] { return figures::dropToFirstCell(files) + figures::stepDuringRead(files); });
    measure("2", "peak memory", [&] { return figures::peakMemory(files); });
    measure("3", "cell steps", [&] { return figures::cellStep(files); });
    measure("4", "playback pacing (5 s)", [&] { return figures::playbackPacing(files); });
    measure("5", "start-up", [] { return figures::startUp(); });
    measure(
        "6", "whole picture on one processor", [&] { return figures::wholePictureOnOneProcessor(files); });
    measure("7", "file step onto a file read ahead", [&] { return figures::fileStepOntoReadAhead(files); });
    measure("8", "peak memory against feh", [&] { return figures::peakMemoryAgainstFeh(files); });
    measure("9", "start to picture against sxiv and feh",
        [&] { return figures::startToPictureAgainstPeers(files); });

    print(u"\n"_s + bench::textTable(rows));
    // Read only after the measurements, since figures add their notes while they run.
    for (const QString &line : bench::notes())
        print(u"- "_s + line + u'\n');
    // Also true when there are no rows at all.
    const bool allPass =
        std::none_of(rows.begin(), rows.end(), [](const bench::Row &row) { return row.misses(); });

    if (!markdownPath.isEmpty()) {
        QFile out(markdownPath);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            bench::fail(u"could not write %1"_s.arg(markdownPath));
        QString text;
        for (const QString &line : machine)
            text += u"- "_s + line + u'\n';
        // The empty line ends the list above, so that Markdown does not take the table for part of
        // its last item.
        text += u'\n' + bench::markdownTable(rows) + u'\n';
        for (const QString &line : bench::notes())
            text += u"- "_s + line + u'\n';
        out.write(text.toUtf8());
    }
    return allPass ? 0 : 1;
}
