#include "gridinput.h"
#include "windowtesting.h"

#include "intents/intentqueue.h"
#include "viewer/cellforesight.h"
#include "viewer/cellview.h"
#include "viewer/thumbnailview.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace windowtesting;
using Kind = Foreseen::Kind;

// Input to the grid boxes and their spinners held while a file is read: what the window foresees of it
// is what it does once delivered, and the cell of the grid it chooses shows before the whole picture, as
// that of a cell step does. What the window shows afterwards is what the same input gives at once.
class TestGridWhileReading : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void foresightIsWhatTheInputDoes_data();
    void foresightIsWhatTheInputDoes();
    void heldGridInputShowsItsCellEarly_data();
    void heldGridInputShowsItsCellEarly();

private:
    // A shown, active window with a small picture taken, so that the grid boxes take input.
    std::unique_ptr<MainWindow> readyWindow();
    // The labels the cell counter and the cell count show.
    static QString counters(const MainWindow &window);

    QTemporaryDir m_dir;
    QString m_small;
    QString m_large;
};

void TestGridWhileReading::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_small = save(m_dir, u"small.png"_s, burst(4, 4, {6, 6}));
    // Read for tens of milliseconds, its cells far fewer.
    m_large = save(m_dir, u"large.jpg"_s, burst(15, 15, {200, 134}, 40), 95);
}

std::unique_ptr<MainWindow> TestGridWhileReading::readyWindow()
{
    auto window = showWindow();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get()))
        qFatal("the main window did not become active");
    dropFiles(thumbnail(*window), {m_small});
    QGuiApplication::clipboard()->setText(u"7"_s); // what a paste gives, alike in every run
    return window;
}

QString TestGridWhileReading::counters(const MainWindow &window)
{
    return control<QLabel>(window, "labelPicNum")->text() + u' '
        + control<QLabel>(window, "labelMaxNum")->text();
}

void TestGridWhileReading::foresightIsWhatTheInputDoes_data()
{
    // A seed for random input, or none and the input given.
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("input");
    for (quint32 seed = 1; seed <= 40; ++seed)
        QTest::addRow("seed %u", seed) << seed << QStringList() << QStringList();
    QTest::newRow("cut, typed over a selection")
        << 0u << QStringList {u"T=45"_s, u"focus:TextTate"_s, u"select:TextTate:0:1"_s}
        << QStringList {u"k:s-del"_s, u"k:2"_s, u"k:ctrl-a"_s, u"k:7"_s};
    QTest::newRow("a selection made backwards, shortened and typed over")
        << 0u << QStringList {u"T=12"_s, u"focus:TextTate"_s, u"select:TextTate:2:-2"_s}
        << QStringList {u"k:s-right"_s, u"k:3"_s, u"k:home"_s, u"k:del"_s};
    QTest::newRow("an arrow at the top, then the other")
        << 0u << QStringList {u"Y=20"_s, u"focus:UpDownYoko"_s}
        << QStringList {u"upY"_s, u"k:up"_s, u"k:down"_s, u"downY"_s};
}

// Random input held behind a reading: each input foreseen before the first unknown one changes the
// boxes' texts as the same input given at once does, the cell steps and the new grids foreseen end on
// the cell it shows, and nothing given to a box or a spinner after an unknown input is foreseen.
void TestGridWhileReading::foresightIsWhatTheInputDoes()
{
    QFETCH(quint32, seed);
    QFETCH(QStringList, given);
    QFETCH(QStringList, input);
    QRandomGenerator random(seed);
    const auto pick = [&random](const QStringList &from) {
        return from.at(random.bounded(from.size()));
    };
    const QString focus = pick(
        {u"TextTate"_s, u"TextYoko"_s, u"UpDownTate"_s, u"UpDownYoko"_s, u"TextTate"_s, u"textInterval"_s});
    QStringList setup {u"T="_s + pick({u"4"_s, u"12"_s, u"30"_s, u"1"_s}),
        u"Y="_s + pick({u"4"_s, u"20"_s, u"2"_s}), u"focus:"_s + focus};
    if (focus.startsWith(u"Text") && random.bounded(2))
        setup << u"select:%1:%2"_s.arg(focus, pick({u"0:1"_s, u"1:-1"_s, u"0:2"_s}));
    static const QStringList words {u"upT"_s, u"downT"_s, u"upY"_s, u"downY"_s, u"upT"_s, u"downY"_s,
        u"@upT"_s, u"@downY"_s, u"slipT"_s, u"next"_s, u"thumb"_s, u"intoT:3"_s, u"intoY:30"_s, u"k:1"_s,
        u"k:2"_s, u"k:5"_s, u"k:0"_s, u"k:3"_s, u"k:x"_s, u"k:-"_s, u"k:."_s, u"k:bs"_s, u"k:bs"_s,
        u"k:del"_s, u"k:left"_s, u"k:right"_s, u"k:home"_s, u"k:end"_s, u"k:s-left"_s, u"k:s-home"_s,
        u"k:s-right"_s, u"k:up"_s, u"k:down"_s, u"k:up"_s, u"k:tab"_s, u"k:ctrl-a"_s, u"k:pgdn"_s,
        u"k:space"_s, u"k:s-del"_s, u"k:ctrl-v"_s, u"k:ctrl-z"_s, u"@T:3"_s, u"@T:bs"_s, u"@Y:9"_s,
        u"@Y:s-left"_s, u"im:2"_s, u"im:"_s, u"pre:4"_s};
    QStringList script = input;
    for (int i = 0; seed != 0 && i < 12; ++i)
        script << pick(words);
    if (seed == 0)
        setup = given;
    const QString said = u"setup %1, input %2"_s.arg(setup.join(u' '), script.join(u' '));

    // At once: what each input does.
    struct Done
    {
        QStringList edits;
        qint16 cell = 0;
        qint16 cells = 0;
    };
    std::vector<Done> done;
    QString atOnce;
    {
        const auto window = readyWindow();
        gridinput::prepare(*window, setup);
        QStringList edits;
        for (const char *name : {"TextTate", "TextYoko"}) {
            connect(control<QLineEdit>(*window, name), &QLineEdit::textChanged, this,
                [&edits, name](const QString &text) { edits << QString::fromLatin1(name) + u':' + text; });
        }
        for (const QString &word : script) {
            gridinput::give(*window, word);
            QVERIFY(window->isIdle());
            done.push_back({std::exchange(edits, {}), window->state().PicNum, window->state().MaxNum});
        }
        atOnce = gridinput::shown(*window);
    }

    // Held: what the window foresees of each input.
    const auto window = readyWindow();
    gridinput::prepare(*window, setup);
    const cellforesight::Start start {control<QLineEdit>(*window, "TextTate")->text(),
        control<QLineEdit>(*window, "TextYoko")->text(), false};
    auto *queue = window->findChild<IntentQueue *>();
    QVERIFY(queue);
    const std::function<void()> resume = queue->wait();
    std::vector<Foreseen> foreseen;
    bool unknown = false;
    for (std::size_t i = 0; i < std::size_t(script.size()); ++i) {
        gridinput::give(*window, script.at(qsizetype(i)));
        const std::vector<Foreseen> now = queue->foreseen();
        QStringList edits;
        for (std::size_t n = foreseen.size(); n < now.size(); ++n) {
            const Foreseen &input = now.at(n);
            const bool text = input.kind == Kind::ColumnsText || input.kind == Kind::RowsText;
            QVERIFY2(!(unknown && text), qPrintable(u"foreseen after an unknown input: "_s + said));
            unknown = unknown || input.kind == Kind::Unknown;
            if (text)
                edits << (input.kind == Kind::ColumnsText ? u"TextTate:"_s : u"TextYoko:"_s) + input.text;
        }
        foreseen = now;
        if (unknown)
            continue;
        const QString step = u"%1 (%2)"_s.arg(script.at(qsizetype(i)), said);
        QCOMPARE_EQ(edits, done.at(i).edits);
        const std::optional<cellforesight::Target> target = cellforesight::follow(start, foreseen);
        QVERIFY2(target, qPrintable(step));
        QVERIFY2(target->cell == done.at(i).cell, qPrintable(step));
        QVERIFY2(int(target->grid.columns) * int(target->grid.rows) == done.at(i).cells, qPrintable(step));
    }
    // Foreseeing touched nothing: what was cut or copied is not on the clipboard before it is delivered.
    QCOMPARE(QGuiApplication::clipboard()->text(), u"7"_s);
    resume();
    QVERIFY(settle(*window));
    QCOMPARE(gridinput::shown(*window), atOnce);
}

void TestGridWhileReading::heldGridInputShowsItsCellEarly_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QStringList>("input");
    // The counters of the last cell the input is foreseen to go to; empty where none is foreseen.
    QTest::addColumn<QString>("early");
    QTest::newRow("arrow clicks") << QStringList {} << QStringList {u"upT"_s, u"upT"_s, u"downY"_s}
                                  << u"1/18 18"_s;
    QTest::newRow("clicks sent to the arrows")
        << QStringList {} << QStringList {u"@upT"_s, u"@downY"_s} << u"1/15 15"_s;
    QTest::newRow("arrow keys on a focused spinner")
        << QStringList {u"focus:UpDownYoko"_s} << QStringList {u"k:up"_s, u"k:up"_s, u"k:up"_s}
        << u"1/28 28"_s;
    QTest::newRow("arrow keys past the top")
        << QStringList {u"T=30"_s, u"focus:UpDownTate"_s} << QStringList {u"k:up"_s, u"k:up"_s, u"k:down"_s}
        << u"1/116 116"_s;
    QTest::newRow("typed digits") << QStringList {u"focus:TextTate"_s, u"select:TextTate:0:1"_s}
                                  << QStringList {u"k:1"_s, u"k:2"_s} << u"1/48 48"_s;
    QTest::newRow("backspace over a selection")
        << QStringList {u"T=15"_s, u"focus:TextTate"_s, u"select:TextTate:0:1"_s} << QStringList {u"k:bs"_s}
        << u"1/20 20"_s;
    QTest::newRow("a selection made backwards, then shortened")
        << QStringList {u"T=12"_s, u"focus:TextTate"_s, u"select:TextTate:1:-1"_s}
        << QStringList {u"k:s-right"_s, u"k:5"_s} << u"1/608 608"_s;
    QTest::newRow("typed beyond the spinner's range, then its arrow")
        << QStringList {u"focus:TextTate"_s, u"select:TextTate:0:1"_s}
        << QStringList {u"k:4"_s, u"k:5"_s, u"downT"_s} << u"1/116 116"_s;
    QTest::newRow("an input method's text") << QStringList {u"focus:TextYoko"_s, u"select:TextYoko:0:1"_s}
                                            << QStringList {u"im:6"_s} << u"1/24 24"_s;
    QTest::newRow("cell steps, then a grid that keeps the cell")
        << QStringList {} << QStringList {u"next"_s, u"next"_s, u"next"_s, u"upT"_s} << u"4/20 20"_s;
    // A click on a cell button takes the focus from the box: the keys after it are not foreseen.
    QTest::newRow("a cell step, then typing")
        << QStringList {u"focus:TextTate"_s} << QStringList {u"next"_s, u"k:2"_s, u"upT"_s} << u"2/16 16"_s;
    QTest::newRow("a cell step, then a key sent to the box")
        << QStringList {u"focus:TextTate"_s, u"select:TextTate:0:1"_s} << QStringList {u"next"_s, u"@T:3"_s}
        << u"2/16 16"_s;
    // The box could undo what was typed before; its copy could not.
    QTest::newRow("undo, then an arrow")
        << QStringList {u"focus:TextTate"_s, u"select:TextTate:0:1"_s, u"keys:TextTate:5"_s}
        << QStringList {u"k:ctrl-z"_s, u"upT"_s} << QString();
    // A click on another control is not foreseen: what comes after it waits for the whole picture.
    QTest::newRow("a click elsewhere, then typing")
        << QStringList {u"focus:TextTate"_s, u"select:TextTate:0:1"_s} << QStringList {u"thumb"_s, u"k:2"_s}
        << QString();
    QTest::newRow("a click into the box, then typing")
        << QStringList {u"focus:TextTate"_s} << QStringList {u"intoT:2"_s, u"k:7"_s} << QString();
}

void TestGridWhileReading::heldGridInputShowsItsCellEarly()
{
    QFETCH(QStringList, setup);
    QFETCH(QStringList, input);
    QFETCH(QString, early);
    QString atOnce;
    QStringList passed; // the counters after each input given at once
    {
        const auto window = readyWindow();
        gridinput::prepare(*window, setup);
        dropFiles(thumbnail(*window), {m_large});
        for (const QString &word : input) {
            gridinput::give(*window, word);
            QVERIFY(settle(*window));
            passed << counters(*window);
        }
        atOnce = gridinput::shown(*window);
    }
    // What may show while the picture is read: the cells the input goes through up to the last one
    // foreseen.
    const QStringList reached = passed.mid(0, passed.lastIndexOf(early) + 1);
    QVERIFY(early.isEmpty() || !reached.isEmpty());
    bool shownEarly = false;
    for (int attempt = 0; attempt < 10 && !shownEarly; ++attempt) {
        const auto window = readyWindow();
        gridinput::prepare(*window, setup);
        bool given = false;
        QString first; // the counters of the first cell
        QStringList seen; // what the counters showed while the picture was read, after the input
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (window->isIdle())
                return;
            const bool previewed = cellView(*window)->cell().source.width() > 50; // not the small picture's
            if (!given && previewed) {
                given = true;
                first = counters(*window);
                gridinput::give(*window, input);
            } else if (given && !seen.contains(counters(*window))) {
                seen << counters(*window);
            }
        });
        watch.start(0);
        dragAndDrop(thumbnail(*window), fileUrls({m_large}), Qt::CopyAction);
        QVERIFY(settle(*window));
        watch.stop();
        if (!given)
            continue; // the whole picture came before its first cell could be seen
        // The early cell is no final state: once read, the window shows what the input gives at once.
        QCOMPARE(gridinput::shown(*window), atOnce);
        seen.removeAll(first);
        if (early.isEmpty()) {
            QCOMPARE(seen, QStringList());
            return;
        }
        // Only cells the input goes through: the window system's input is handled one event at a time,
        // and a cell of the input given so far may come before the rest is.
        for (const QString &counter : std::as_const(seen))
            QVERIFY2(reached.contains(counter), qPrintable(u"showed "_s + counter));
        shownEarly = seen.contains(early);
    }
    if (!early.isEmpty())
        QVERIFY2(shownEarly, "the cell foreseen never showed before the whole picture");
}

QTEST_MAIN(TestGridWhileReading)
#include "tst_gridwhilereading.moc"
