#pragma once

#include "burstmaker.h"
#include "detection/griddetection.h"

#include <QString>

// The generated pictures that grid detection is tuned and measured on, each made from its seed, so that
// every run makes the same set; and what counts as right for each.
struct SurveySample
{
    QString kind;
    BurstRecipe recipe;
};

[[nodiscard]] SurveySample surveySample(quint32 seed);

enum class Verdict {
    Right, // a grid found and sure; a single picture sure of 1 x 1; a picture of one colour unsure
    Unsure, // the boxes are kept
    Wrong, // a wrong grid given as sure, which would change the boxes
};

[[nodiscard]] Verdict judge(const BurstRecipe &recipe, const GridGuess &guess);
