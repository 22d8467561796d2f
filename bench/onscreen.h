#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <bitset>

class XServer;

// Programs started on an X server of the benchmark's own and watched from outside, the same way whatever
// the program: when its window shows the picture, and how much memory it took for that.
namespace onscreen {

// The colours of a picture that a window's own drawing does not have: those of at least a few of its pixels
// in 5 bits a channel, widened by one step each way for another decoder's rounding and for a scaled
// picture's averaging, and none that is near grey (backgrounds, frames, text, black and white).
class PictureColours
{
public:
    explicit PictureColours(const QImage &picture);
    // The pixels of `shown` in the picture's colours.
    [[nodiscard]] qsizetype count(const QImage &shown) const;

private:
    std::bitset<1 << 15> m_colours;
};

// A window shows the picture once this many of its pixels are in the picture's colours: half of a
// 160 × 120 cell at 1:1, more than a thumbnail of the picture and far more than any window's frame has.
inline constexpr qsizetype ShownPixels = 10000;

struct Launch
{
    double mappedMs = 0; // from the start to the first window mapped
    double shownMs = 0; // from the start to the request of the first grab that showed the picture
    double peakKiB = 0; // VmHWM once the picture was shown (and, when asked, the process idle)
};

enum class Wait { Shown, ShownAndIdle };

// Starts `program` with `arguments` on the server and returns once one of its windows shows the picture
// (or, with ShownAndIdle, once after that the process has used at most a clock tick of processor time in
// 300 ms), then ends it. The windows are read whenever the server tells of one mapped or drawn into. The
// times are taken from just before the process is started. Stops the benchmark when the program ends or
// shows nothing within a minute.
[[nodiscard]] Launch launch(XServer &server, const QString &program, const QStringList &arguments,
    const PictureColours &colours, Wait wait);

// The most pixels in the picture's colours that any window of `program` shows, started with `arguments`,
// once it has been idle for 300 ms: a window that shows no picture must count far less than ShownPixels.
[[nodiscard]] qsizetype countWithoutPicture(
    XServer &server, const QString &program, const QStringList &arguments, const PictureColours &colours);

// For a process to start: sends it SIGTERM when the benchmark ends, even on a failure.
void endWithTheBenchmark();

} // namespace onscreen
