#pragma once

#include <QImage>

// A guess at the grid a burst or a sprite sheet was laid out in, from what the picture shows. When sure is
// false the guess is no better than the counts the user has: keep those.
struct GridGuess
{
    int columns = 1;
    int rows = 1;
    double confidence = 0.0; // 0 (a blind guess) .. 1
    bool sure = false;
};

// Looks for the lines where one frame ends and the next begins, repeated at the pitch of a grid of
// floor(width / columns) x floor(height / rows) cells: a jump of content across the line, or a gutter of one
// colour (transparent, or flat) along it. Up to 30 columns and 20 rows; the layouts of known cameras (a
// 640 x 480 picture of 4 x 4 frames, and the like) need less evidence. A picture of one colour, or one too
// small to hold cells, gives no sure answer. Reads the picture once.
[[nodiscard]] GridGuess detectGrid(const QImage &picture);

// Whether a picture of this size is how a camera stores a burst of 4 x 4 frames (640 x 480 and the like, in
// either orientation), where 4 needs less evidence.
[[nodiscard]] bool isFourByFourCamera(QSize size);
