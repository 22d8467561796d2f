#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <vector>

// Clocks, statistics, child processes and the result table of the benchmark.
namespace bench {

// Nanoseconds on the monotonic clock, which every process of the machine shares.
[[nodiscard]] inline qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

[[nodiscard]] inline double msSince(qint64 startNs)
{
    return double(nowNs() - startNs) / 1e6;
}

// The q-quantile (0..1) of the samples, linearly interpolated; the median for 0.5.
[[nodiscard]] double quantile(std::vector<double> samples, double q);
[[nodiscard]] inline double median(const std::vector<double> &samples)
{
    return quantile(samples, 0.5);
}

// Measures a figure and its baseline one right after the other, the baseline first in odd runs, so that a
// slow spell of the machine falls on both and neither always runs on caches the other warmed.
template<typename Measure, typename Baseline>
void alternate(int run, Measure &&measure, Baseline &&baseline)
{
    if (run % 2) {
        baseline();
        measure();
    } else {
        measure();
        baseline();
    }
}

// The process's peak resident set (VmHWM in /proc/self/status), in KiB; -1 when it cannot be read.
[[nodiscard]] qint64 peakResidentKiB();

// Runs this program again with `arguments` and returns the "key value" lines it printed, and under
// "started" the time on nowNs() just before the child was started. Exits the
// benchmark with a message when the child fails: a figure without its measurement means nothing.
[[nodiscard]] QMap<QString, QString> runChild(const QStringList &arguments);

// Prints a "key value" line for the parent to read.
void report(const char *key, const QString &value);

// A remark on a figure, printed with the table: what a measurement shows beyond its ratio.
void note(const QString &text);
[[nodiscard]] const QStringList &notes();

// The machine the figures were taken on: CPU model, cores, memory, system, Qt, compiler.
[[nodiscard]] QStringList machineDescription();

// One line of the result table. Only a row judged against its target can miss it: an informational row
// has no target, and a skipped one (its baseline program is not installed) was not measured.
struct Row
{
    enum class Judgement { Target, Informational, Skipped };

    QString figure;
    QString measured;
    QString baseline;
    QString ratio;
    QString target;
    bool pass = false;
    int runs = 0;
    Judgement judgement = Judgement::Target;

    [[nodiscard]] bool misses() const { return judgement == Judgement::Target && !pass; }
};

// The row of a figure that was not measured, with the reason in the notes.
[[nodiscard]] Row skippedRow(const QString &figure, const QString &target, const QString &reason);

[[nodiscard]] QString formatMs(double ms);
[[nodiscard]] QString formatRatio(double ratio);
[[nodiscard]] QString formatMiB(double kib);

// The row of a figure measured in pairs: measured[i] and baseline[i] were taken one right after the other.
// The ratio is the median of the pairs' ratios; the two medians are shown beside it.
[[nodiscard]] Row ratioRow(const QString &figure, const std::vector<double> &measured,
    const std::vector<double> &baseline, double limit, QString (*format)(double));

// The table as fixed-width text and as Markdown.
[[nodiscard]] QString textTable(const QList<Row> &rows);
[[nodiscard]] QString markdownTable(const QList<Row> &rows);

// Stops the benchmark with a message on standard error.
[[noreturn]] void fail(const QString &message);

} // namespace bench
