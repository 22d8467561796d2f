// The main window at double density (QT_SCALE_FACTOR=2: 192 dpi in device pixels): the controls keep the
// layout they have at scale 1, and the picture buttons and the window icon are drawn from their @2x
// pictures instead of blown-up single-density ones.
//
// The layout at scale 1 comes from this same program run again with QT_SCALE_FACTOR=1 and the argument
// --layout, which prints the window's geometry through the same steps as the test here.
#include "windowtesting.h"

#include "main_window/simplestatusbar.h"
#include "viewer/cellview.h"
#include "viewer/thumbnailview.h"

#include <QApplication>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace windowtesting;

namespace {

void appendGeometry(QStringList &lines, const QWidget &window)
{
    lines.append(u"window %1x%2 minimum %3x%4"_s.arg(window.width())
                     .arg(window.height())
                     .arg(window.minimumWidth())
                     .arg(window.minimumHeight()));
    const QList<QWidget *> controls = window.findChildren<QWidget *>();
    for (const QWidget *control : controls) {
        if (control->objectName().isEmpty() || !control->isVisibleTo(&window))
            continue;
        const QRect g = control->geometry();
        lines.append(u"%1 %2,%3 %4x%5 font %6px"_s.arg(control->objectName())
                         .arg(g.x())
                         .arg(g.y())
                         .arg(g.width())
                         .arg(g.height())
                         .arg(QFontInfo(control->font()).pixelSize()));
    }
}

// A shown main window without a frame. The offscreen platform gives windows a frame of 2 device pixels,
// which is 2 logical pixels at scale 1 but 1 at scale 2, and the window's layout follows its outer size:
// without the frame the two runs see the same outer size.
std::unique_ptr<MainWindow> showFramelessWindow()
{
    auto window = std::make_unique<MainWindow>();
    window->setWindowFlag(Qt::FramelessWindowHint);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qFatal("the main window was not exposed");
    return window;
}

// The window's geometry and its controls' font sizes, in logical pixels, after each step of a short session:
// shown, a 4 x 4 burst dropped (the cell view takes the size of a cell), made larger, and made too small (it
// stops at its minimum size).
QStringList layoutSession(const QTemporaryDir &dir)
{
    QStringList lines;
    const auto window = showFramelessWindow();
    appendGeometry(lines, *window);

    const QString picture = save(dir, u"burst.png"_s, burst(4, 4, QSize(100, 75)));
    dropFiles(thumbnail(*window), {picture});
    lines.append(u"-- dropped, cell %1x%2"_s.arg(cellView(*window)->cell().rect.width())
                     .arg(cellView(*window)->cell().rect.height()));
    appendGeometry(lines, *window);

    window->resize(700, 620);
    lines.append(u"-- resized to 700x620"_s);
    appendGeometry(lines, *window);

    window->resize(50, 50);
    lines.append(u"-- resized to 50x50"_s);
    appendGeometry(lines, *window);
    return lines;
}

QImage toArgb(const QImage &image)
{
    QImage converted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    converted.setDevicePixelRatio(1);
    return converted;
}

// The largest difference of a channel between two pictures of the same size.
int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            largest =
                std::max({largest, std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                    std::abs(qBlue(p[x]) - qBlue(q[x])), std::abs(qAlpha(p[x]) - qAlpha(q[x]))});
        }
    }
    return largest;
}

// Whether `shown` is `background` with `picture` painted over it 1:1 somewhere: the two differ only inside
// one place of the picture's size, and there `shown` is the picture over the background.
bool showsPictureOver(const QImage &shown, const QImage &background, const QImage &picture)
{
    QRect changed;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, y) != background.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
        }
    }
    if (changed.isEmpty())
        return false;
    for (int y = changed.bottom() - picture.height() + 1; y <= changed.top(); ++y) {
        for (int x = changed.right() - picture.width() + 1; x <= changed.left(); ++x) {
            const QRect place(QPoint(x, y), picture.size());
            if (!shown.rect().contains(place))
                continue;
            QImage expected = background.copy(place);
            QPainter painter(&expected);
            painter.drawImage(0, 0, picture);
            painter.end();
            if (largestDifference(expected, shown.copy(place)) <= 1)
                return true;
        }
    }
    return false;
}

struct PictureButton
{
    const char *name;
    QString picture; // the resource it shows, without ".png"
};

} // namespace

class TestHighDensity : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void layoutMatchesSingleDensity();
    void pictureButtonsUseDoubleDensityPictures_data();
    void pictureButtonsUseDoubleDensityPictures();
    void windowIconUsesDoubleDensityPicture();

private:
    QTemporaryDir m_dir;
};

void TestHighDensity::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
    const auto window = showWindow();
    QCOMPARE(window->devicePixelRatio(), 2.0);
    QCOMPARE(window->logicalDpiX(), 96);
    // The status bar is 375 twips high: at 96 logical dpi 25 logical pixels, which the 192-dpi screen
    // draws with 50 of its own.
    QCOMPARE(statusBar(*window)->height(), 25);
    QCOMPARE(statusBar(*window)->grab().height(), 50);
}

void TestHighDensity::layoutMatchesSingleDensity()
{
    QProcess single;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_SCALE_FACTOR"_s, u"1"_s);
    single.setProcessEnvironment(env);
    single.start(QCoreApplication::applicationFilePath(), {u"--layout"_s});
    QVERIFY2(single.waitForFinished(60000), "the scale 1 run did not finish");
    QVERIFY2(single.exitStatus() == QProcess::NormalExit && single.exitCode() == 0,
        single.readAllStandardError().constData());
    QStringList expected = QString::fromUtf8(single.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(expected.takeFirst(), u"device pixel ratio 1"_s);

    const QStringList actual = layoutSession(m_dir);
    QVERIFY2(actual.size() > 30, "too few controls were laid out");
    for (qsizetype i = 0; i < std::min(actual.size(), expected.size()); ++i)
        QCOMPARE(actual.at(i), expected.at(i));
    QCOMPARE(actual.size(), expected.size());
}

void TestHighDensity::pictureButtonsUseDoubleDensityPictures_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("playing");
    QTest::newRow("BtnPreFile") << u"BtnPreFile"_s << u"btn_prefile"_s << false;
    QTest::newRow("BtnPRE") << u"BtnPRE"_s << u"btn_pre"_s << false;
    QTest::newRow("koma stopped") << u"koma"_s << u"koma_play"_s << false;
    QTest::newRow("koma playing") << u"koma"_s << u"koma_stop"_s << true;
    QTest::newRow("BtnNEXT") << u"BtnNEXT"_s << u"btn_next"_s << false;
    QTest::newRow("BtnNextFile") << u"BtnNextFile"_s << u"btn_nextfile"_s << false;
    QTest::newRow("BtnRESET") << u"BtnRESET"_s << u"btn_reset"_s << false;
}

void TestHighDensity::pictureButtonsUseDoubleDensityPictures()
{
    QFETCH(QString, button);
    QFETCH(QString, picture);
    QFETCH(bool, playing);

    const auto window = showWindow();
    // Two files, so that every button works.
    dropFiles(thumbnail(*window),
        {save(m_dir, u"a.png"_s, burst(4, 4, QSize(40, 30))),
            save(m_dir, u"b.png"_s, burst(4, 4, QSize(40, 30), 5))});
    if (playing)
        control<QPushButton>(*window, "koma")->click();
    auto *target = control<QPushButton>(*window, qPrintable(button));
    QVERIFY(target->isEnabled());

    const QImage single(u":/%1.png"_s.arg(picture));
    const QImage twice(u":/%1@2x.png"_s.arg(picture));
    QVERIFY(!single.isNull() && !twice.isNull());
    QCOMPARE(twice.size(), single.size() * 2);
    // The button leaves room for the picture (the play and stop pictures share one room).
    QCOMPARE(target->iconSize().expandedTo(single.size()), target->iconSize());
    // The @2x picture is drawn anew, not the 1x one blown up: otherwise the checks below could not tell.
    const QImage blownUp = toArgb(single.scaled(twice.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    QVERIFY(largestDifference(blownUp, toArgb(twice)) > 16);

    // What the icon gives at each density.
    const QPixmap at1 = target->icon().pixmap(target->iconSize(), 1.0);
    QCOMPARE(at1.size(), single.size());
    QCOMPARE(toArgb(at1.toImage()), toArgb(single));
    const QPixmap at2 = target->icon().pixmap(target->iconSize(), 2.0);
    QCOMPARE(at2.devicePixelRatio(), 2.0);
    QCOMPARE(at2.size(), twice.size());
    QCOMPARE(toArgb(at2.toImage()), toArgb(twice));

    // What the button paints on the double-density screen: the @2x picture, pixel for pixel.
    const QImage shown = toArgb(target->grab().toImage());
    QCOMPARE(shown.size(), target->size() * 2);
    const QIcon icon = target->icon();
    target->setIcon(QIcon());
    const QImage background = toArgb(target->grab().toImage());
    target->setIcon(icon);
    QVERIFY2(showsPictureOver(shown, background, toArgb(twice)), "the button does not show its @2x picture");
    QVERIFY(!showsPictureOver(shown, background, blownUp));
    if (playing)
        control<QPushButton>(*window, "koma")->click();
}

void TestHighDensity::windowIconUsesDoubleDensityPicture()
{
    const auto window = showWindow();
    const QIcon icon = window->windowIcon();
    const QImage single(u":/icon32.png"_s);
    const QImage twice(u":/icon32@2x.png"_s);
    QCOMPARE(twice.size(), single.size() * 2);
    QVERIFY(largestDifference(toArgb(single.scaled(twice.size())), toArgb(twice)) > 16);

    const QPixmap at1 = icon.pixmap(single.size(), 1.0);
    QCOMPARE(toArgb(at1.toImage()), toArgb(single));
    const QPixmap at2 = icon.pixmap(single.size(), 2.0);
    QCOMPARE(at2.devicePixelRatio(), 2.0);
    QCOMPARE(at2.size(), twice.size());
    QCOMPARE(toArgb(at2.toImage()), toArgb(twice));
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], "--layout") == 0) {
        QTemporaryDir dir;
        if (!dir.isValid())
            return 1;
        std::printf("device pixel ratio %g\n", QGuiApplication::primaryScreen()->devicePixelRatio());
        for (const QString &line : layoutSession(dir))
            std::printf("%s\n", qPrintable(line));
        return 0;
    }
    TestHighDensity test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_highdensity.moc"
