/*
 * Turns raw samples into the rows of a result table and carries measurements from child processes
 * back to the parent. A child prints lines through report(), and runChild() in the parent parses
 * them into a map. Samples reach the table through ratioRow(), which reduces them with median(),
 * and both table writers render rows through cells(), so their columns agree. Remarks gather in
 * one list per process, which skippedRow() also adds to, and failures end the process through
 * fail().
 */
#include "benchsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace Qt::StringLiterals;

namespace bench {

double quantile(std::vector<double> samples, double q)
{
    // The size is unsigned, so for no samples size() - 1 below would wrap round to a huge index.
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    // With four samples and q = 0.5 the position is 1.5: below is 1, above is 2, and the result
    // lies halfway between the second and third smallest.
    const double position = q * double(samples.size() - 1);
    const auto below = std::size_t(position);
    // At q = 1 below is already the last index, so the neighbour is held there instead of running
    // past the end.
    const std::size_t above = std::min(below + 1, samples.size() - 1);
    const double fraction = position - double(below);
    return samples[below] + (samples[above] - samples[below]) * fraction;
}

namespace {

// The value of a "Key: value" line of a /proc file, without its unit.
QString procField(const QString &path, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString prefix = key + u':';
    QTextStream in(&file);
    // readLine() gives a null string only at the end; a blank line is empty but not null and does
    // not stop the search.
    for (QString line = in.readLine(); !line.isNull(); line = in.readLine()) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed();
    }
    return {};
}

} // namespace

qint64 peakResidentKiB()
{
    const QString value = procField(u"/proc/self/status"_s, u"VmHWM"_s); // "123456 kB"
    bool ok = false;
    // A missing field gives an empty string, which fails to convert and so ends as -1.
    const qint64 kib = value.section(u' ', 0, 0).toLongLong(&ok);
    return ok ? kib : -1;
}

QMap<QString, QString> runChild(const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    // Taken before start(), so that a start-up time counted from it includes creating the process.
    const qint64 started = nowNs();
    child.start(QCoreApplication::applicationFilePath(), arguments);
    // A child that calls fail() exits with 2 and ends up here, its own message passed on from
    // standard error.
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit
        || child.exitCode() != 0) {
        fail(u"child '%1' failed: %2\n%3"_s.arg(
            arguments.join(u' '), child.errorString(), QString::fromLocal8Bit(child.readAllStandardError())));
    }
    QMap<QString, QString> values {{u"started"_s, QString::number(started)}};
    const QStringList lines =
        QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Only the first space separates: "file a.jpg 42" gives the key "file" and the value "a.jpg
    // 42". A repeated key keeps its last value.
    for (const QString &line : lines)
        values.insert(line.section(u' ', 0, 0), line.section(u' ', 1));
    return values;
}

void report(const char *key, const QString &value)
{
    std::printf("%s %s\n", key, value.toUtf8().constData());
    // Standard output into a pipe is block-buffered, so without the flush a line would wait until
    // the buffer fills or the process exits.
    std::fflush(stdout);
}

namespace {

QStringList &noteList()
{
    static QStringList list;
    return list;
}

} // namespace

void note(const QString &text)
{
    noteList().append(text);
}

const QStringList &notes()
{
    return noteList();
}

QStringList machineDescription()
{
    QFile cpuinfo(u"/proc/cpuinfo"_s);
    QString model;
    int processors = 0;
    if (cpuinfo.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&cpuinfo);
        for (QString line = in.readLine(); !line.isNull(); line = in.readLine()) {
            // Each logical processor has its own block, so these lines are counted, while the
            // model is taken from the first block that names one.
            if (line.startsWith(u"processor"_s))
                ++processors;
            else if (model.isEmpty() && line.startsWith(u"model name"_s))
                model = line.section(u':', 1).trimmed();
        }
    }
    const qint64 memoryKiB = procField(u"/proc/meminfo"_s, u"MemTotal"_s).section(u' ', 0, 0).toLongLong();
    return {
        u"CPU: %1 (/proc/cpuinfo model name)"_s.arg(model.isEmpty() ? u"unknown"_s : model),
        u"Cores: %1 logical processors in /proc/cpuinfo, %2 usable by this process"_s.arg(processors)
            .arg(std::thread::hardware_concurrency()),
        u"Memory: %1 GiB (MemTotal %2 kB)"_s.arg(double(memoryKiB) / (1024.0 * 1024.0), 0, 'f', 1)
            .arg(memoryKiB),
        u"System: %1, kernel %2"_s.arg(QSysInfo::prettyProductName(), QSysInfo::kernelVersion()),
        u"Qt %1, %2, platform %3"_s.arg(QString::fromLatin1(qVersion()), QStringLiteral("GCC " __VERSION__),
            qEnvironmentVariable("QT_QPA_PLATFORM")),
    };
}

QString formatMs(double ms)
{
    // The unrounded value decides the format: 9.9996 prints as "10.000 ms", 10 as "10.0 ms".
    return ms < 10 ? u"%1 ms"_s.arg(ms, 0, 'f', 3) : u"%1 ms"_s.arg(ms, 0, 'f', 1);
}

QString formatRatio(double ratio)
{
    return QString::number(ratio, 'f', 3);
}

QString formatMiB(double kib)
{
    return u"%1 MiB"_s.arg(kib / 1024.0, 0, 'f', 1);
}

namespace {

QString result(const Row &row, const QString &fail)
{
    switch (row.judgement) {
    case Row::Judgement::Target:
        return row.pass ? u"pass"_s : fail;
    case Row::Judgement::Informational:
        return u"—"_s;
    case Row::Judgement::Skipped:
        return u"skipped"_s;
    }
    return fail;
}

QStringList cells(const Row &row, const QString &fail = u"FAIL"_s)
{
    // The order must match Header, since both tables pair cells with headings by position alone.
    return {row.figure, row.measured, row.baseline, row.ratio, row.target, result(row, fail),
        QString::number(row.runs)};
}

const QStringList Header {
    u"figure"_s, u"measured"_s, u"baseline"_s, u"ratio"_s, u"target"_s, u"result"_s, u"runs"_s};

} // namespace

QString textTable(const QList<Row> &rows)
{
    QList<QStringList> lines {Header};
    for (const Row &row : rows)
        lines.append(cells(row));
    // One width per heading: a row with more cells than Header would index past the end of this
    // list.
    QList<qsizetype> widths(Header.size(), 0);
    for (const QStringList &line : lines) {
        for (qsizetype i = 0; i < line.size(); ++i)
            widths[i] = std::max(widths[i], line.at(i).size());
    }
    QString text;
    for (const QStringList &line : lines) {
        QStringList padded;
        for (qsizetype i = 0; i < line.size(); ++i)
            padded.append(
                i == 0 ? line.at(i).leftJustified(widths[i]) : line.at(i).rightJustified(widths[i]));
        text += padded.join(u"  "_s) + u'\n';
    }
    return text;
}

QString markdownTable(const QList<Row> &rows)
{
    // Cells are inserted as they are, so a '|' in a figure's text would start another column.
    QString text = u"| "_s + Header.join(u" | "_s) + u" |\n|"_s;
    for (qsizetype i = 0; i < Header.size(); ++i)
        text += i == 0 ? u"---|"_s : u"--:|"_s;
    text += u'\n';
    for (const Row &row : rows) {
        const QStringList line = cells(row, u"**FAIL**"_s);
        text += u"| "_s + line.join(u" | "_s) + u" |\n"_s;
    }
    return text;
}

Row skippedRow(const QString &figure, const QString &target, const QString &reason)
{
    note(u"%1: skipped, %2"_s.arg(figure, reason));
    // The Skipped judgement, not the pass flag, is what puts "skipped" in the result column.
    return {figure, u"—"_s, u"—"_s, u"—"_s, target, true, 0, Row::Judgement::Skipped};
}

void fail(const QString &message)
{
    std::fprintf(stderr, "sorvane_bench: %s\n", message.toLocal8Bit().constData());
    std::exit(2);
}

// The row of a figure measured in pairs: measured[i] and baseline[i] were taken one right after the other.
// The ratio is the median of the pairs' ratios, so that a slow spell of the machine, which falls on both
// of a pair, cancels out; the two medians are shown beside it.
Row ratioRow(const QString &figure, const std::vector<double> &measured, const std::vector<double> &baseline,
    double limit, QString (*format)(double))
{
    std::vector<double> ratios;
    // Medians of pairs can differ from the ratio of medians: 10, 30, 12 against 10, 20, 8 gives
    // 1.0, 1.5, 1.5 and so 1.5, not 12 / 10 = 1.2.
    for (std::size_t i = 0; i < measured.size() && i < baseline.size(); ++i)
        ratios.push_back(measured[i] / baseline[i]);
    const double ratio = median(ratios);
    // Each median with the least and the most of its runs beside it.
    const auto spread = [](const std::vector<double> &samples, QString (*shown)(double)) {
        // Both iterators are dereferenced below, so each series needs at least one sample.
        const auto [least, most] = std::minmax_element(samples.begin(), samples.end());
        return u"%1 (%2–%3)"_s.arg(shown(median(samples)), shown(*least), shown(*most));
    };
    // The unrounded ratio is judged: against a limit of 1.15, 1.1504 is shown as 1.150 and still
    // fails.
    return {figure, spread(measured, format), spread(baseline, format), spread(ratios, formatRatio),
        u"≤ %1"_s.arg(limit, 0, 'f', 2), ratio <= limit, int(measured.size())};
}

} // namespace bench
