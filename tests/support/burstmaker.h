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
    bool jpeg = false; // encoded at quality 85 and decoded again
    quint32 seed = 1;

    [[nodiscard]] QSize cell() const { return frame + QSize(2 * gutter, 2 * gutter); }
    [[nodiscard]] QSize pictureSize() const
    {
        return {columns * cell().width() + remainder.width(), rows * cell().height() + remainder.height()};
    }
    // The layout of the cells: the frames with gutters as seams, on a ground for the scene to be drawn on.
    [[nodiscard]] gridpicture::Grid grid() const;
    [[nodiscard]] QString describe() const;
};

[[nodiscard]] QImage makeBurst(const BurstRecipe &recipe);
