/*
 * Walks both names in step: where each has a digit, the whole runs are compared by value,
 * otherwise single characters by their case-folded code. The first difference decides, and a name
 * that ends first sorts first. Leading zeros and then case count only between names equal so far.
 * Runs are compared digit by digit without being turned into integers, so a number of any length
 * cannot overflow.
 */
#include "files/naturalorder.h"

#include <QString>

namespace {

struct DigitRun
{
    qsizetype zeros = 0; // leading zeros
    QStringView significant; // the digits after them
};

// Moves `at` past the whole run: "0070" gives two zeros and "70", and "000" gives three zeros and
// no significant digits, which compares as the smallest value.
DigitRun digitRun(QStringView text, qsizetype &at)
{
    DigitRun run;
    while (at < text.size() && text[at].isDigit() && text[at].digitValue() == 0) {
        ++run.zeros;
        ++at;
    }
    const qsizetype start = at;
    while (at < text.size() && text[at].isDigit())
        ++at;
    run.significant = text.sliced(start, at - start);
    return run;
}

int sign(qsizetype value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

// Two numbers by their value: more significant digits make a larger one.
int compareNumbers(const DigitRun &a, const DigitRun &b)
{
    if (a.significant.size() != b.significant.size())
        return sign(a.significant.size() - b.significant.size());
    for (qsizetype i = 0; i < a.significant.size(); ++i) {
        const int difference = a.significant[i].digitValue() - b.significant[i].digitValue();
        if (difference != 0)
            return sign(difference);
    }
    return 0;
}

} // namespace

namespace naturalorder {

int compare(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    int zerosFirst = 0; // the first difference in leading zeros, for names otherwise equal
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const DigitRun left = digitRun(a, i);
            const DigitRun right = digitRun(b, j);
            if (const int order = compareNumbers(left, right); order != 0)
                return order;
            // Later differences do not count: a01b2 against a1b02 gives 1 at the first number, so
            // a1b02 comes first.
            if (zerosFirst == 0)
                zerosFirst = sign(left.zeros - right.zeros);
            // Each run held at least one digit, so both positions have moved on and the loop comes
            // to an end.
            continue;
        }
        const char32_t left = QChar::toCaseFolded(a[i].unicode());
        const char32_t right = QChar::toCaseFolded(b[j].unicode());
        if (left != right)
            return left < right ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    if (zerosFirst != 0)
        return zerosFirst;
    return sign(a.compare(b, Qt::CaseSensitive));
}

} // namespace naturalorder
