#pragma once

#include "gridpicture.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

// Made-up bursts and sheets for grid detection: frames of a moving scene laid out in a grid of cells of
// floor(width / columns) x floor(height / rows), as a camera or a sprite tool would.
struct BurstRecipe
{
    enum class Scene {
        Photograph, // a panning view of a landscape with a ball crossing it, with sensor grain
        Sprites, // a walking figure of a few flat colours, on a transparent or flat background
        Flat, // one colour everywhere
        Sky, // a panning view of a soft sky, sea or snow field: hardly any edge, grain only
        Spark, // a small burst of separate specks, growing and fading, centred in a large clear cell
    };
    Scene scene = Scene::Photograph;
    int columns = 4;
    int rows = 4;
    QSize frame {160, 120};
    // Pixels of gutterColour on every side of each frame, inside its cell.
    int gutter = 0;
    QColor gutterColour = Qt::white;
    QColor background = Qt::transparent; // the sprites' background
    QSize remainder {0, 0}; // pixels past the last cell at the right and the bottom
    bool jpeg = false; // encoded at quality and decoded again
    int quality = 85;
    // Frames drawn (0 for every cell): the cells after the last one are left empty, as in a sprite sheet
    // whose last row is not full.
    int drawn = 0;
    // Frames after which the animation starts again (0 for none): a loop repeated across the sheet.
    int loop = 0;
    double spriteScale = 0; // the figure's size in its frame, 0 for any from 0.5 to 1.05
    // Each frame a view of a landscape of its own, as on a contact sheet of different photographs.
    bool unrelated = false;
    // The sheet scaled smoothly by this much after it is drawn, so that its seams fall between pixels.
    double resize = 1.0;
    quint32 seed = 1;

    [[nodiscard]] QSize cell() const { return frame + QSize(2 * gutter, 2 * gutter); }
    [[nodiscard]] int drawnFrames() const { return drawn > 0 ? drawn : columns * rows; }
    [[nodiscard]] QSize drawnSize() const
    {
        return {columns * cell().width() + remainder.width(), rows * cell().height() + remainder.height()};
    }
    [[nodiscard]] QSize pictureSize() const
    {
        return resize == 1.0
            ? drawnSize()
            : QSize(int(drawnSize().width() * resize + 0.5), int(drawnSize().height() * resize + 0.5));
    }
    // The layout of the cells: the frames with gutters as seams, on a ground for the scene to be drawn on.
    [[nodiscard]] gridpicture::Grid grid() const;
    [[nodiscard]] QString describe() const;
};

[[nodiscard]] QImage makeBurst(const BurstRecipe &recipe);
// The picture saved as a JPEG of that quality and read back.
[[nodiscard]] QImage throughJpeg(const QImage &picture, int quality = 85);
