#include "detection/gridaxis.h"

#include <QTest>

#include "detection/celllikeness.h"
#include "detection/seamprofile.h"

#include <vector>

Q_DECLARE_METATYPE(AxisProfile)
Q_DECLARE_METATYPE(std::vector<double>)

namespace {

// 600 lines of content with a jump that varies from line to line as in a photograph.
AxisProfile texture()
{
    AxisProfile profile {
        std::vector<float>(600), std::vector<float>(600, 0.3f), std::vector<float>(600, 50.0f)};
    quint32 state = 12345;
    for (float &jump : profile.jump) {
        state = state * 1664525u + 1013904223u;
        jump = 6.0f + float(state >> 24) / 16.0f;
    }
    profile.jump[0] = 0;
    return profile;
}

} // namespace

// One axis decided from its line measures alone, where the picture would hide what is measured.
class TestGridAxis : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void whatASureOneNeeds_data();
    void whatASureOneNeeds();
    void finerCountNearlyPassing_data();
    void finerCountNearlyPassing();
};

void TestGridAxis::whatASureOneNeeds_data()
{
    QTest::addColumn<AxisProfile>("profile");
    QTest::addColumn<std::vector<double>>("likeness");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("sure");

    // A few counts' seams all land on larger jumps by chance, no more than the lines between them do.
    const AxisProfile texture = ::texture();
    const std::vector<double> usual(31, 1.0);
    QTest::addRow("texture") << texture << usual << 1 << true;

    // The same with its first half of one colour: a seam there could not have shown.
    AxisProfile halfPlain = texture;
    std::fill_n(halfPlain.spread.begin(), 300, 0.0f);
    QTest::addRow("first half plain") << halfPlain << usual << 1 << false;

    // Two seams that peak across every line, between cells that look nothing alike: unrelated pictures,
    // three of them.
    AxisProfile unrelated = texture;
    for (const int seam : {200, 400})
        unrelated.peaks[size_t(seam)] = 1.0f;
    std::vector<double> unlike = usual;
    unlike[3] = 2.5;
    QTest::addRow("unrelated pictures") << unrelated << unlike << 3 << true;
    // As often as the seams, at other places too: a texture's lines.
    AxisProfile lines = unrelated;
    for (const int line : {96, 160, 296, 360, 496, 560})
        lines.peaks[size_t(line)] = 1.0f;
    QTest::addRow("lines of a texture") << lines << unlike << 1 << false;
    // Seams that peak where the lines around peak nowhere, but in few lines: the edges of one figure on
    // a plain ground, not pictures side by side.
    AxisProfile figure = texture;
    std::fill(figure.peaks.begin(), figure.peaks.end(), 0.02f);
    for (const int seam : {200, 400})
        figure.peaks[size_t(seam)] = 0.2f;
    QTest::addRow("edges of a figure") << figure << unlike << 1 << false;
}

void TestGridAxis::whatASureOneNeeds()
{
    QFETCH(AxisProfile, profile);
    QFETCH(std::vector<double>, likeness);
    QFETCH(int, count);
    QFETCH(bool, sure);
    const AxisGuess guess = GridAxis(profile, 30, {likeness, 100.0}, 0).guess();
    QCOMPARE(guess.count, count);
    QCOMPARE(guess.sure, sure);
}

void TestGridAxis::finerCountNearlyPassing_data()
{
    QTest::addColumn<float>("finerJump");
    QTest::addColumn<int>("count");

    // Three cells with clear seams, that look unlike; the seams between them, of six cells that look
    // much alike, short of enough but near it: the sheet's every other seam blurred.
    QTest::addRow("nearly passing") << 27.0f << 6;
    QTest::addRow("faint") << 12.0f << 3;
}

void TestGridAxis::finerCountNearlyPassing()
{
    QFETCH(float, finerJump);
    QFETCH(int, count);
    AxisProfile profile = texture();
    std::fill(profile.peaks.begin(), profile.peaks.end(), 0.05f);
    for (const int seam : {200, 400})
        profile.jump[size_t(seam)] = 60.0f;
    for (const int seam : {100, 300, 500})
        profile.jump[size_t(seam)] = finerJump;
    std::vector<double> likeness(31, 1.0);
    likeness[3] = 0.95;
    likeness[6] = 0.36;
    const GridAxis axis(profile, 30, {likeness, 100.0}, 0);
    // The fixture as described: three cells pass, six do not, and six have more strength.
    QVERIFY(axis.evidence(3).passes() && !axis.evidence(6).passes());
    QVERIFY(axis.evidence(6).strength > axis.evidence(3).strength);
    QCOMPARE(axis.guess().count, count);
}

QTEST_GUILESS_MAIN(TestGridAxis)
#include "tst_gridaxis.moc"
