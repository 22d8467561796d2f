#pragma once

#include <QImage>

#include <vector>

// Line measures of a picture along one axis, the raw material of grid detection. For the columns, with
// boundary x lying between columns x - 1 and x (boundary 0 is the picture's edge and stays 0):
// - jump[x]: the mean colour difference across boundary x;
// - peaks[x]: the share of rows in which that difference is larger than across each of the three boundaries
//   on either side, which a seam is in most rows and grain or an edge of the scene in few;
// - spread[x]: the mean difference between neighbouring samples down column x, 0 for a line of one colour.
// The rows are measured the same way. Colours are compared premultiplied, so that every fully transparent
// pixel is alike; a difference adds the four channels' (0 .. 1020).
struct AxisProfile
{
    std::vector<float> jump;
    std::vector<float> peaks;
    std::vector<float> spread;
};

// The picture reduced to at most ThumbnailSize x ThumbnailSize (and no more rows than were sampled), each
// pixel the premultiplied mean of the sampled pixels in its part of the picture, four channels a pixel.
struct Thumbnail
{
    int width = 0;
    int height = 0;
    std::vector<float> channels;

    [[nodiscard]] const float *pixel(int x, int y) const
    {
        return channels.data() + 4 * (size_t(y) * size_t(width) + size_t(x));
    }
};

struct SeamProfiles
{
    AxisProfile columns;
    AxisProfile rows;
    Thumbnail thumbnail;
};

// Every pixel of evenly spaced rows, and of evenly spaced columns: all of them in a small picture, and in
// a large one as many as SampledPixels pixels hold (but at least MinSamples lines), so that the work
// hardly grows with the picture past reading it.
[[nodiscard]] SeamProfiles seamProfiles(const QImage &picture);

inline constexpr qint64 SampledPixels = 500'000;
inline constexpr int MinSamples = 128;
inline constexpr int ThumbnailSize = 192;
