#include "onscreen.h"

#include "benchsupport.h"
#include "xserver.h"

#include <QFile>
#include <QProcess>

#include <sys/prctl.h>

#include <algorithm>
#include <csignal>
#include <vector>

using namespace Qt::StringLiterals;

namespace onscreen {

namespace {

constexpr int Steps = 32; // levels of a channel in 5 bits
constexpr int NearGrey = 24; // the least spread between the channels of a colour that is not grey

int bin(int red, int green, int blue)
{
    return (red << 10) | (green << 5) | blue;
}

int bin(QRgb pixel)
{
    return bin(qRed(pixel) >> 3, qGreen(pixel) >> 3, qBlue(pixel) >> 3);
}

bool nearGrey(int red, int green, int blue)
{
    const int most = std::max({red, green, blue}), least = std::min({red, green, blue});
    return (most - least) * 8 < NearGrey;
}

// The processor time the process has used, in clock ticks (utime + stime of /proc/PID/stat).
qint64 processorTicks(qint64 pid)
{
    QFile file(u"/proc/%1/stat"_s.arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The fields after the command's name, which is in brackets and may hold spaces: state is the first.
    const QByteArray text = file.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields.at(11).toLongLong() + fields.at(12).toLongLong() : -1;
}

// VmHWM of /proc/PID/status, in KiB.
double peakResidentKiB(qint64 pid)
{
    QFile file(u"/proc/%1/status"_s.arg(pid));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    for (QByteArray line = file.readLine(); !line.isEmpty(); line = file.readLine()) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble();
    }
    return -1;
}

} // namespace

void endWithTheBenchmark()
{
    // The benchmark may stop on a failure without ending what it started.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
}

namespace {

// A program started on the server, ended when this goes.
class Started
{
public:
    Started(XServer &server, const QString &program, const QStringList &arguments)
        : m_server(server)
        , m_name(program.section(u'/', -1))
    {
        if (!server.mappedWindows().isEmpty())
            bench::fail(u"a window is still on the X server before %1 starts"_s.arg(m_name));
        m_process.setProcessEnvironment(server.environment());
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setChildProcessModifier(endWithTheBenchmark);
        m_start = bench::nowNs();
        m_process.start(program, arguments);
        if (!m_process.waitForStarted(10000))
            bench::fail(u"%1 did not start: %2"_s.arg(m_name, m_process.errorString()));
    }
    ~Started()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
        // The server lets go of the windows once it sees the connection closed.
        const qint64 ended = bench::nowNs();
        while (!m_server.mappedWindows().isEmpty() && bench::msSince(ended) < 5000)
            m_server.waitForNotice(10);
    }
    Started(const Started &) = delete;
    Started &operator=(const Started &) = delete;

    [[nodiscard]] qint64 start() const { return m_start; }
    [[nodiscard]] qint64 pid() { return m_process.processId(); }
    // Stops the benchmark when the program has ended or `what` took more than a minute.
    void checkRunning(const QString &what)
    {
        if (m_process.waitForFinished(0) || m_process.state() == QProcess::NotRunning)
            bench::fail(u"%1 ended before %2: %3"_s.arg(
                m_name, what, QString::fromLocal8Bit(m_process.readAllStandardError())));
        if (bench::msSince(m_start) > 60000)
            bench::fail(u"%1: %2 took more than a minute"_s.arg(m_name, what));
    }
    // Returns once the process has used at most one clock tick of processor time in 300 ms.
    void waitUntilIdle()
    {
        qint64 since = bench::nowNs(), ticks = processorTicks(pid());
        while (bench::msSince(since) < 300) {
            checkRunning(u"it was idle"_s);
            m_server.waitForNotice(50);
            const qint64 now = processorTicks(pid());
            if (now < 0 || now - ticks > 1) {
                since = bench::nowNs();
                ticks = now;
            }
        }
    }
    // The most pixels in the picture's colours any window shows; `asked` receives when that window's
    // picture was asked for.
    [[nodiscard]] qsizetype mostShown(const PictureColours &colours, qint64 *asked = nullptr)
    {
        qsizetype most = 0;
        for (const std::uint32_t window : m_server.mappedWindows()) {
            qint64 time = 0;
            const QImage shown = m_server.grab(window, &time);
            const qsizetype count = shown.isNull() ? 0 : colours.count(shown);
            if (count > most) {
                most = count;
                if (asked)
                    *asked = time;
            }
        }
        return most;
    }

private:
    XServer &m_server;
    QString m_name;
    QProcess m_process;
    qint64 m_start = 0;
};

} // namespace

PictureColours::PictureColours(const QImage &picture)
{
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    std::vector<qint64> counts(m_colours.size(), 0);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            ++counts[std::size_t(bin(line[x]))];
    }
    const qint64 least = std::max<qint64>(2, qint64(pixels.width()) * pixels.height() / 100000);
    for (int r = 0; r < Steps; ++r) {
        for (int g = 0; g < Steps; ++g) {
            for (int b = 0; b < Steps; ++b) {
                if (counts[std::size_t(bin(r, g, b))] < least)
                    continue;
                for (int dr = std::max(0, r - 1); dr <= std::min(Steps - 1, r + 1); ++dr) {
                    for (int dg = std::max(0, g - 1); dg <= std::min(Steps - 1, g + 1); ++dg) {
                        for (int db = std::max(0, b - 1); db <= std::min(Steps - 1, b + 1); ++db) {
                            if (!nearGrey(dr, dg, db))
                                m_colours.set(std::size_t(bin(dr, dg, db)));
                        }
                    }
                }
            }
        }
    }
    if (m_colours.none())
        bench::fail(u"the picture has no colours to tell it on screen by"_s);
}

qsizetype PictureColours::count(const QImage &shown) const
{
    qsizetype pixels = 0;
    for (int y = 0; y < shown.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
        for (int x = 0; x < shown.width(); ++x)
            pixels += m_colours.test(std::size_t(bin(line[x])));
    }
    return pixels;
}

Launch launch(XServer &server, const QString &program, const QStringList &arguments,
    const PictureColours &colours, Wait wait)
{
    Launch launch;
    Started started(server, program, arguments);
    qint64 lastLook = 0;
    for (;;) {
        started.checkRunning(u"its picture was shown"_s);
        const bool mapped = !server.mappedWindows().isEmpty();
        if (mapped && launch.mappedMs == 0)
            launch.mappedMs = bench::msSince(started.start());
        // The windows are looked at when one was mapped or drawn into, as the server tells at once, and
        // every 50 ms besides should a drawing go untold.
        if (mapped && (server.takeDrawn() || bench::msSince(lastLook) >= 50)) {
            lastLook = bench::nowNs();
            qint64 asked = 0;
            if (started.mostShown(colours, &asked) >= ShownPixels) {
                launch.shownMs = double(asked - started.start()) / 1e6;
                break;
            }
        }
        server.waitForNotice(10);
    }
    if (wait == Wait::ShownAndIdle)
        started.waitUntilIdle();
    launch.peakKiB = peakResidentKiB(started.pid());
    if (launch.peakKiB <= 0)
        bench::fail(u"the peak memory of %1 could not be read"_s.arg(program));
    return launch;
}

qsizetype countWithoutPicture(
    XServer &server, const QString &program, const QStringList &arguments, const PictureColours &colours)
{
    Started started(server, program, arguments);
    while (server.mappedWindows().isEmpty()) {
        started.checkRunning(u"its window was mapped"_s);
        server.waitForNotice(20);
    }
    started.waitUntilIdle();
    return started.mostShown(colours);
}

} // namespace onscreen
