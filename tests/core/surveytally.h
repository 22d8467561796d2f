#pragma once

// The tables the grid survey and the evaluation print: per kind of picture, how many are right, unsure, and
// wrong and sure.

#include "detection/griddetection.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <map>

namespace surveytally {

struct Tally
{
    int pictures = 0;
    int right = 0;
    int unsure = 0;
    int wrong = 0;

    void add(bool isRight, bool isWrong)
    {
        ++pictures;
        right += isRight;
        wrong += isWrong;
        unsure += !isRight && !isWrong;
    }
};

inline QString describe(const GridGuess &guess)
{
    return QStringLiteral("%1x%2, %3")
        .arg(guess.columns)
        .arg(guess.rows)
        .arg(guess.sure ? QStringLiteral("sure") : QStringLiteral("unsure"));
}

inline QString share(int part, int whole)
{
    return QStringLiteral("%1 (%2 %)").arg(part).arg(100.0 * part / whole, 0, 'f', 1);
}

// The table, in Markdown, and the pictures that were not right.
inline void print(const std::map<QString, Tally> &tallies, const QStringList &misses)
{
    std::printf("| pictures | count | right | unsure | wrong and sure |\n|---|---|---|---|---|\n");
    for (const auto &[kind, tally] : tallies)
        std::printf("| %s | %d | %s | %s | %s |\n", qPrintable(kind), tally.pictures,
            qPrintable(share(tally.right, tally.pictures)), qPrintable(share(tally.unsure, tally.pictures)),
            qPrintable(share(tally.wrong, tally.pictures)));
    std::printf("\nNot right:\n%s\n", qPrintable(misses.join(u'\n')));
}

} // namespace surveytally
