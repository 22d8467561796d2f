#include "detection/seamprofile.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Within this many boundaries on either side, a peak is the largest jump.
constexpr int PeakReach = 3;
// A jump this small is no peak, however flat its neighbourhood (JPEG noise in a flat gutter).
constexpr int PeakFloor = 4;

// Differences along a line up to this are noise (JPEG's, around an edge nearby) and spread nothing.
constexpr int SpreadNoise = 12;

// The difference of two pixels, read as their four bytes, whichever channel each is.
inline int difference(const uchar *a, const uchar *b)
{
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) + std::abs(a[3] - b[3]);
}

// The picture's lines as premultiplied ARGB. Opaque pictures as the loader holds them are read in place;
// any other, the loader's pictures with alpha among them (held unpremultiplied), is converted a line at a
// time, so that no copy of the whole picture is ever made.
class ScanLines
{
public:
    explicit ScanLines(const QImage &picture)
        : m_picture(picture)
        , m_direct(picture.format() == QImage::Format_RGB32
              || picture.format() == QImage::Format_ARGB32_Premultiplied)
    { }

    const QRgb *line(int y)
    {
        if (m_direct)
            return reinterpret_cast<const QRgb *>(m_picture.constScanLine(y));
        m_line =
            m_picture.copy(0, y, m_picture.width(), 1).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return reinterpret_cast<const QRgb *>(m_line.constScanLine(0));
    }

private:
    const QImage &m_picture;
    bool m_direct;
    QImage m_line;
};

// Rows gathered at a time into the sampled columns.
constexpr int GatherBlock = 64;

// The step between the sampled lines across length, each other pixels long.
int sampleStep(int length, int other)
{
    const qint64 lines = std::max<qint64>(MinSamples, SampledPixels / other);
    return int((length + lines - 1) / lines);
}

// Accumulates the measures of one axis over sample lines of its length, each the next one across.
class ProfileBuilder
{
public:
    explicit ProfileBuilder(int length)
        : m_length(length)
        , m_jumps(size_t(length) + 2 * PeakReach, -1)
        , m_jumpSums(size_t(length))
        , m_peakCounts(size_t(length))
        , m_spreadSums(size_t(length))
    { }

    void add(const QRgb *line)
    {
        // m_jumps holds the jump across boundary x at x + PeakReach, with -1 for the boundaries outside.
        int *jumps = m_jumps.data() + PeakReach;
        const auto *bytes = reinterpret_cast<const uchar *>(line);
        for (int x = 1; x < m_length; ++x)
            jumps[x] = difference(bytes + 4 * x, bytes + 4 * x - 4);
        for (int x = 1; x < m_length; ++x) {
            const int jump = jumps[x];
            const int before = std::max(std::max(jumps[x - 3], jumps[x - 2]), jumps[x - 1]);
            const int after = std::max(std::max(jumps[x + 1], jumps[x + 2]), jumps[x + 3]);
            m_jumpSums[size_t(x)] += jump;
            m_peakCounts[size_t(x)] += int(jump > std::max(before, after)) & int(jump >= PeakFloor);
        }
        if (m_previous) {
            const auto *previous = reinterpret_cast<const uchar *>(m_previous);
            for (int x = 0; x < m_length; ++x)
                m_spreadSums[size_t(x)] +=
                    std::max(0, difference(bytes + 4 * x, previous + 4 * x) - SpreadNoise);
        }
        m_previous = line;
        ++m_lines;
    }

    // The line that the next one is compared with, if not the one added last.
    void keep(const QRgb *line) { m_previous = line; }

    AxisProfile finish() const
    {
        AxisProfile profile {std::vector<float>(size_t(m_length)), std::vector<float>(size_t(m_length)),
            std::vector<float>(size_t(m_length))};
        const float lines = float(std::max(m_lines, 1));
        const float pairs = float(std::max(m_lines - 1, 1));
        for (size_t x = 0; x < size_t(m_length); ++x) {
            profile.jump[x] = float(m_jumpSums[x]) / lines;
            profile.peaks[x] = float(m_peakCounts[x]) / lines;
            profile.spread[x] = float(m_spreadSums[x]) / pairs;
        }
        return profile;
    }

private:
    int m_length;
    int m_lines = 0;
    std::vector<int> m_jumps;
    // At most 1020 for each line, of fewer than 2^21.
    std::vector<qint32> m_jumpSums;
    std::vector<qint32> m_peakCounts;
    std::vector<qint32> m_spreadSums;
    const QRgb *m_previous = nullptr; // the line before, which the caller keeps
};

// Adds up the sampled rows into the thumbnail's pixels.
class ThumbnailBuilder
{
public:
    // lines: how many sampled rows will be added.
    ThumbnailBuilder(int width, int lines)
        : m_width(width)
        , m_lines(lines)
        , m_columnOf(size_t(width))
    {
        m_thumbnail.width = std::min(width, ThumbnailSize);
        m_thumbnail.height = std::min(lines, ThumbnailSize);
        const size_t pixels = size_t(m_thumbnail.width) * size_t(m_thumbnail.height);
        m_sums.assign(4 * pixels, 0);
        m_samples.assign(pixels, 0);
        for (int x = 0; x < width; ++x)
            m_columnOf[size_t(x)] = int(qint64(x) * m_thumbnail.width / width);
    }

    void add(const QRgb *line)
    {
        const size_t row =
            size_t(qint64(m_added++) * m_thumbnail.height / m_lines) * size_t(m_thumbnail.width);
        const auto *bytes = reinterpret_cast<const uchar *>(line);
        for (int x = 0; x < m_width; ++x) {
            const size_t at = row + size_t(m_columnOf[size_t(x)]);
            quint32 *sums = m_sums.data() + 4 * at;
            for (int channel = 0; channel < 4; ++channel)
                sums[channel] += bytes[4 * x + channel];
            ++m_samples[at];
        }
    }

    Thumbnail finish()
    {
        m_thumbnail.channels.resize(m_sums.size());
        for (size_t at = 0; at < m_samples.size(); ++at) {
            for (size_t channel = 0; channel < 4; ++channel)
                m_thumbnail.channels[4 * at + channel] =
                    float(m_sums[4 * at + channel]) / float(std::max(m_samples[at], 1));
        }
        return std::move(m_thumbnail);
    }

private:
    int m_width;
    int m_lines;
    int m_added = 0;
    std::vector<int> m_columnOf;
    std::vector<quint32> m_sums; // four channels a pixel
    std::vector<int> m_samples;
    Thumbnail m_thumbnail;
};

} // namespace

SeamProfiles seamProfiles(const QImage &picture)
{
    const int width = picture.width();
    const int height = picture.height();
    if (width == 0 || height == 0)
        return {};

    // The columns are measured along the sampled rows as they are read. The sampled columns are gathered
    // into lines of their own, a column each, and then measured the same way for the rows; they are
    // gathered a block of rows at a time, so that each column's part is written in one go.
    const int rowStep = sampleStep(height, width);
    const int columnStep = sampleStep(width, height);
    const int sampledColumns = (width + columnStep - 1) / columnStep;
    std::vector<QRgb> columns(size_t(sampledColumns) * size_t(height));
    ProfileBuilder acrossColumns(width);
    ThumbnailBuilder thumbnail(width, (height + rowStep - 1) / rowStep);
    ScanLines lines(picture);
    std::vector<QRgb> block(size_t(sampledColumns) * GatherBlock);
    std::vector<QRgb> previousSample;
    for (int top = 0; top < height; top += GatherBlock) {
        const int rows = std::min(GatherBlock, height - top);
        for (int row = 0; row < rows; ++row) {
            const int y = top + row;
            const QRgb *line = lines.line(y);
            for (int column = 0; column < sampledColumns; ++column)
                block[size_t(row) * size_t(sampledColumns) + size_t(column)] = line[column * columnStep];
            if (y % rowStep == 0) {
                acrossColumns.add(line);
                thumbnail.add(line);
                // The next sampled row is compared with this one, which a converted line does not outlive.
                previousSample.assign(line, line + width);
                acrossColumns.keep(previousSample.data());
            }
        }
        for (int column = 0; column < sampledColumns; ++column) {
            QRgb *to = columns.data() + size_t(column) * size_t(height) + size_t(top);
            for (int row = 0; row < rows; ++row)
                to[row] = block[size_t(row) * size_t(sampledColumns) + size_t(column)];
        }
    }
    ProfileBuilder acrossRows(height);
    for (int column = 0; column < sampledColumns; ++column)
        acrossRows.add(columns.data() + size_t(column) * size_t(height));
    return {acrossColumns.finish(), acrossRows.finish(), thumbnail.finish()};
}
