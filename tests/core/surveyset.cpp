/*
 * Turns a seed into the recipe of one test picture with a name for its kind, and judges a detected
 * grid against that recipe. The seed's remainder by 8 chooses the family of pictures, and a
 * generator started from the same seed settles the rest, so a seed gives the same recipe on every
 * run. Two families are finished by helpers that take over the half-filled recipe and the
 * generator where it stands. The order and number of draws are therefore part of the set: an added
 * or moved draw changes the recipes of existing seeds.
 */
#include "surveyset.h"

#include <QRandomGenerator>

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

// Draws one entry evenly, so an entry listed twice comes up twice as often. The list must not be
// empty, as the chosen entry is read without a check.
QSize pick(QRandomGenerator &random, std::initializer_list<QSize> choices)
{
    return *(choices.begin() + random.bounded(int(choices.size())));
}

QColor anyColour(QRandomGenerator &random)
{
    // Each draw is a statement of its own, so that every compiler makes the same set.
    const int red = random.bounded(256);
    const int green = random.bounded(256);
    const int blue = random.bounded(256);
    return QColor(red, green, blue);
}

QSize spriteFrame(QRandomGenerator &random, int from, int to)
{
    // The upper end of bounded() is excluded, hence the + 1: 16 and 128 give sides from 16 to 128.
    const int width = random.bounded(from, to + 1);
    return {width, random.bounded(from, to + 1)};
}

QSize photoFrame(QRandomGenerator &random, int columns, int rows)
{
    const QSize aspect = pick(random, {{4, 3}, {4, 3}, {3, 2}, {16, 9}, {1, 1}, {3, 4}});
    // Keeps the frames of a row within 2400 pixels together: 16 columns allow 150 each, while 4
    // would allow 600 and are held to 320. Height follows from the aspect and may go beyond that:
    // 8 rows of 300 x 400 frames stand 3200 high.
    const int longest = std::min(2400 / std::max(columns, rows), 320);
    // The 49 keeps the range from being empty when a large count makes the longest side smaller
    // than 48.
    const int width = random.bounded(48, std::max(longest, 49) + 1);
    return {width, std::max(24, width * aspect.height() / aspect.width())};
}

// The kinds made beside the bursts: sheets as sprite tools draw them, soft scenes, resized sheets and
// thumbnails.
SurveySample drawnSheet(QRandomGenerator &random, BurstRecipe recipe);
SurveySample softOrResized(QRandomGenerator &random, BurstRecipe recipe);

SurveySample sample(quint32 seed)
{
    QRandomGenerator random(seed);
    const QSize grid = pick(random,
        {{2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {3, 2}, {2, 3}, {5, 4}, {4, 5}, {7, 3},
            {3, 7}, {6, 4}, {8, 2}, {2, 8}, {4, 1}, {1, 4}, {8, 1}, {12, 2}, {16, 1}});
    BurstRecipe recipe;
    recipe.seed = seed;
    recipe.columns = grid.width();
    recipe.rows = grid.height();
    // Drawn before the kind is known, and used only by the kinds that leave the switch with break;
    // the others return first.
    const bool remainder = random.bounded(3) == 0;
    QString kind;
    // Eight seeds in a row hold two of photographs, two of sprites and one of each other case;
    // seed 13 leaves 5 and goes to default.
    switch (seed % 8) {
    case 6:
        return drawnSheet(random, recipe);
    case 7:
        return softOrResized(random, recipe);
    case 0:
    case 1:
        kind = u"photograph"_s;
        recipe.frame = photoFrame(random, recipe.columns, recipe.rows);
        recipe.jpeg = random.bounded(2) == 0;
        break;
    case 2:
    case 3:
        kind = u"sprites"_s;
        recipe.scene = BurstRecipe::Scene::Sprites;
        recipe.frame = spriteFrame(random, 16, 128);
        recipe.background = random.bounded(2) == 0 ? QColor(Qt::transparent) : anyColour(random);
        // JPEG has no transparency, so only an opaque background may get it. With a transparent
        // one the && skips the draw as well.
        recipe.jpeg = recipe.background.alpha() > 0 && random.bounded(2) == 0;
        break;
    case 4:
        kind = u"gutters"_s;
        recipe.gutter = random.bounded(1, 5);
        if (random.bounded(2) == 0) {
            recipe.frame = photoFrame(random, recipe.columns, recipe.rows);
            recipe.gutterColour = random.bounded(2) == 0 ? Qt::white : Qt::black;
            recipe.jpeg = random.bounded(2) == 0;
            // A contact sheet of different photographs, with gutters or without.
            if (random.bounded(3) == 0) {
                kind = u"contact sheets"_s;
                recipe.unrelated = true;
                // Half of the contact sheets lose their gutter, so that only the change of
                // photograph marks a seam.
                if (random.bounded(2) == 0)
                    recipe.gutter = 0;
            }
        } else {
            recipe.scene = BurstRecipe::Scene::Sprites;
            recipe.frame = spriteFrame(random, 16, 128);
            recipe.background = anyColour(random);
            recipe.gutterColour = random.bounded(2) == 0 ? QColor(Qt::transparent) : QColor(Qt::magenta);
        }
        break;
    default:
        switch (random.bounded(4)) {
        case 0:
            kind = u"camera sizes"_s;
            recipe.columns = recipe.rows = 4;
            // Four by four of these make sheets of 640 x 480, 2048 x 1536, 1280 x 960 and 480 x
            // 640.
            recipe.frame = pick(random, {{160, 120}, {512, 384}, {320, 240}, {120, 160}});
            recipe.jpeg = true;
            return {kind, recipe};
        case 1:
            kind = u"single pictures"_s;
            recipe.columns = recipe.rows = 1;
            // Three of these sizes are also sheet sizes of the case above, so the size alone
            // cannot tell a single picture from a 4 x 4 sheet.
            recipe.frame =
                pick(random, {{640, 480}, {2048, 1536}, {800, 600}, {1024, 768}, {300, 200}, {480, 640}});
            recipe.jpeg = random.bounded(2) == 0;
            return {kind, recipe};
        case 2:
            kind = u"single sprites"_s;
            recipe.columns = recipe.rows = 1;
            recipe.scene = BurstRecipe::Scene::Sprites;
            recipe.frame = spriteFrame(random, 32, 256);
            return {kind, recipe};
        default:
            kind = u"flat"_s;
            recipe.scene = BurstRecipe::Scene::Flat;
            recipe.frame = pick(random, {{640, 480}, {200, 100}, {64, 64}});
            recipe.columns = recipe.rows = 1;
            recipe.background = random.bounded(2) == 0 ? QColor(Qt::transparent) : QColor(Qt::gray);
            recipe.jpeg = random.bounded(2) == 0;
            return {kind, recipe};
        }
    }
    if (remainder) {
        // Stays below the count, as the rest of a division does: 4 columns leave 0 to 3 pixels.
        // Both sides may come out as 0.
        const int right = random.bounded(recipe.columns);
        recipe.remainder = QSize(right, random.bounded(recipe.rows));
    }
    return {kind, recipe};
}

SurveySample drawnSheet(QRandomGenerator &random, BurstRecipe recipe)
{
    recipe.scene = BurstRecipe::Scene::Sprites;
    recipe.background = random.bounded(2) == 0 ? QColor(Qt::transparent) : anyColour(random);
    switch (random.bounded(3)) {
    case 0: {
        // The last row not full, or the last rows empty.
        const QSize grid =
            pick(random, {{6, 3}, {4, 3}, {5, 4}, {8, 4}, {4, 4}, {5, 3}, {6, 4}, {3, 3}, {8, 8}});
        recipe.columns = grid.width();
        recipe.rows = grid.height();
        recipe.frame = spriteFrame(random, 24, 96);
        // From one cell to a whole row: 6 x 3 with 6 empty leaves 12 drawn, the last row bare.
        const int empty = random.bounded(1, recipe.columns + 1);
        recipe.drawn = recipe.columns * recipe.rows - empty;
        return {u"empty cells"_s, recipe};
    }
    case 1: {
        // An animation of one or two rows, drawn again on every row after.
        const int side = random.bounded(4, 11);
        recipe.columns = recipe.rows = side;
        recipe.frame = spriteFrame(random, 20, 64);
        // One or two rows' worth of cells: a side of 5 gives 5 or 10. With at least 4 rows, the
        // loop is seen twice or more.
        recipe.loop = side * random.bounded(1, 3);
        return {u"loops"_s, recipe};
    }
    default: {
        const QSize grid = pick(random, {{4, 4}, {5, 5}, {6, 4}, {8, 2}, {4, 2}, {3, 3}, {8, 8}});
        recipe.columns = grid.width();
        recipe.rows = grid.height();
        const int side = random.bounded(48, 129);
        recipe.frame = {side, side};
        // Replaces the background drawn above the switch, whose draws still count in the sequence.
        recipe.background = Qt::transparent;
        if (random.bounded(2) == 0) {
            recipe.scene = BurstRecipe::Scene::Spark;
            recipe.spriteScale = 0.3 + 0.1 * random.bounded(4);
        } else {
            recipe.spriteScale = 0.3 + 0.05 * random.bounded(4);
        }
        return {u"small sprites"_s, recipe};
    }
    }
}

SurveySample softOrResized(QRandomGenerator &random, BurstRecipe recipe)
{
    switch (random.bounded(3)) {
    case 0: {
        const QSize grid = pick(random, {{2, 2}, {3, 3}, {4, 4}, {5, 5}, {3, 2}, {4, 3}});
        recipe.columns = grid.width();
        recipe.rows = grid.height();
        recipe.scene = BurstRecipe::Scene::Sky;
        recipe.frame = photoFrame(random, recipe.columns, recipe.rows);
        recipe.jpeg = random.bounded(2) == 0;
        return {u"sky and snow"_s, recipe};
    }
    case 1: {
        const QSize grid =
            pick(random, {{2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {8, 8}, {5, 4}, {8, 2}, {4, 1}});
        recipe.columns = grid.width();
        recipe.rows = grid.height();
        if (random.bounded(2) == 0) {
            recipe.frame = photoFrame(random, recipe.columns, recipe.rows);
        } else {
            recipe.scene = BurstRecipe::Scene::Sprites;
            recipe.frame = spriteFrame(random, 40, 128);
            recipe.background = anyColour(random);
        }
        // Runs from 0.55 to 1.40 in steps of 0.05. Step 9 comes out as exactly 1.0, which would
        // leave the sheet at its own size, so the next line turns it into 1.3. Other constants may
        // miss 1.0 by a rounding error and slip past that comparison.
        const double factor = 0.55 + 0.05 * random.bounded(18);
        recipe.resize = factor == 1.0 ? 1.3 : factor;
        recipe.jpeg = random.bounded(2) == 0;
        return {u"resized"_s, recipe};
    }
    default: {
        const QSize grid = pick(random, {{4, 4}, {5, 5}, {6, 6}, {8, 8}, {10, 10}, {6, 4}, {8, 5}});
        recipe.columns = grid.width();
        recipe.rows = grid.height();
        recipe.frame = pick(random, {{32, 24}, {32, 24}, {24, 32}, {40, 30}});
        recipe.jpeg = true;
        recipe.quality = 75;
        // Of one burst, or of different photographs.
        recipe.unrelated = random.bounded(2) == 0;
        return {u"thumbnails"_s, recipe};
    }
    }
}

} // namespace

SurveySample surveySample(quint32 seed)
{
    return sample(seed);
}

// A flat picture has no grid to find, so only the guess's sureness counts there and its counts are
// ignored. Elsewhere sureness comes first: an unsure guess is Unsure even when its counts match,
// and a single picture is Right only for a sure 1 x 1.
Verdict judge(const BurstRecipe &recipe, const GridGuess &guess)
{
    const bool flat = recipe.scene == BurstRecipe::Scene::Flat;
    const bool gridRight = guess.columns == recipe.columns && guess.rows == recipe.rows;
    if (flat)
        return guess.sure ? Verdict::Wrong : Verdict::Right;
    if (!guess.sure)
        return Verdict::Unsure;
    return gridRight ? Verdict::Right : Verdict::Wrong;
}
