#include <QRandomGenerator>
#include <QTest>

#include "modelfixture.h"

using namespace Qt::StringLiterals;

namespace {

// What the window adds to the models: the three boxes with their spinners, the enabled state of every
// control, the play button's face, the status bar, the thumbnail and the counters, wired as the window
// wires them. Input reaches it as the window's input does: at once while nothing waits, otherwise held in
// the queue and delivered, in order, when the reading ends (see main_window/inputhold).
template<typename Source>
struct Window
{
    struct Box
    {
        QString text;
        int spinner;
        int spinnerMax;
    };

    ModelsOver<Source> m;
    Box columns {u"4"_s, 4, 30};
    Box rows {u"4"_s, 4, 20};
    Box interval {u"0.5"_s, 5, 100};
    QString face = u"PLAY"_s;
    QString status;
    QString thumbnail = u"start"_s;
    QString cellCount = u"16"_s;
    QString cell = u"empty"_s; // the view's start box, which a withdrawn first look shows again
    QString counters = u"1/1 1/1"_s;

    Window()
    {
        QObject::connect(
            &m.grid, &GridModel::columnsCorrected, [this](const QString &t) { columns.text = t; });
        QObject::connect(&m.grid, &GridModel::rowsCorrected, [this](const QString &t) { rows.text = t; });
        QObject::connect(&m.grid, &GridModel::columnsAccepted, [this](int n) { columns.spinner = n; });
        QObject::connect(&m.grid, &GridModel::rowsAccepted, [this](int n) { rows.spinner = n; });
        QObject::connect(&m.playback, &PlaybackModel::intervalTextChanged,
            [this](const QString &t) { interval.text = t; });
        QObject::connect(&m.playback, &PlaybackModel::playingChanged,
            [this](bool on) { face = on ? u"STOP"_s : u"PLAY"_s; });
        QObject::connect(
            &m.files, &FileListModel::statusTextChanged, [this](const QString &t) { status = t; });
        QObject::connect(&m.viewer, &ViewerModel::pictureChanged, [this](const QImage &picture) {
            thumbnail = modelfixture::describe(Cell {picture, picture.rect()});
        });
        QObject::connect(
            &m.viewer, &ViewerModel::cellCountChanged, [this](const QString &t) { cellCount = t; });
        QObject::connect(&m.viewer, &ViewerModel::cellShown,
            [this](const Cell &shown) { cell = modelfixture::describe(shown); });
        QObject::connect(&m.viewer, &ViewerModel::countersChanged,
            [this](const QString &c, const QString &f) { counters = c % u' ' % f; });
    }

    [[nodiscard]] bool buttonsEnabled() const { return m.files.hasFile(); }
    [[nodiscard]] bool gridEnabled() const { return m.files.hasFile() && !m.grid.isLocked(); }

    // Called with each event's number as it is delivered.
    std::function<void()> delivered = [] {
    };

    // Input from the user: held while an intent waits, as the window's input filter holds it, with what
    // the window foresees of it (main_window/inputforesight).
    void input(std::function<void()> deliver, Foreseen foreseen = {})
    {
        const auto deliverAndLog = [this, deliver = std::move(deliver), log = delivered] {
            log();
            deliver();
        };
        if (m.intents.holdsBack())
            m.intents.post(deliverAndLog, foreseen);
        else
            deliverAndLog();
    }

    void click(void (Window::*button)())
    {
        // A click on a cell button is a cell step: the button is enabled once the file read is taken.
        const Foreseen::Kind step = button == &Window::nextCell ? Foreseen::Kind::NextCell
            : button == &Window::previousCell                   ? Foreseen::Kind::PreviousCell
                                                                : Foreseen::Kind::Unknown;
        input([this, button] { (this->*button)(); }, {step, {}});
    }
    void nextCell()
    {
        if (buttonsEnabled())
            m.viewer.nextCell();
    }
    void previousCell()
    {
        if (buttonsEnabled())
            m.viewer.previousCell();
    }
    void nextFile()
    {
        if (buttonsEnabled())
            m.files.showNextFile();
    }
    void previousFile()
    {
        if (buttonsEnabled())
            m.files.showPreviousFile();
    }
    void reset()
    {
        if (buttonsEnabled())
            m.files.firstFile();
    }
    void play()
    {
        if (buttonsEnabled())
            m.playback.toggle();
    }

    // A change of a box's text, as a key or a spinner makes it; the box's rules hear it.
    void edit(Box &box, const QString &text)
    {
        if (box.text == text)
            return; // a line edit reports changes only
        box.text = text;
        if (&box == &columns)
            m.grid.columnsEdited(text);
        else if (&box == &rows)
            m.grid.rowsEdited(text);
        else
            m.playback.intervalEdited(text);
    }
    [[nodiscard]] bool enabled(const Box &box) const { return &box == &interval || gridEnabled(); }
    void type(Box &box, const QString &key)
    {
        input([this, &box, key] {
            if (!enabled(box))
                return;
            edit(box,
                key == u"<-"          ? box.text.chopped(std::min<qsizetype>(1, box.text.size()))
                    : key == u"clear" ? QString()
                                      : box.text + key);
        });
    }
    void spinUp(Box &box)
    {
        input([this, &box] {
            if (!enabled(box) || box.spinner >= box.spinnerMax)
                return;
            ++box.spinner;
            if (&box == &interval) {
                m.playback.spinnerChanged(box.spinner);
                return;
            }
            edit(box, QString::number(box.spinner));
        });
    }
    // The timer ticks only while it runs, with the queue's rule for ticks.
    void tick()
    {
        if (!m.playback.isTicking())
            return;
        m.intents.postTick([this, log = delivered] {
            log();
            m.playback.tick();
        });
    }
    // A drop is taken as it comes, as the window's drop filter takes it.
    void drop(const QList<ListedFile> &files) { m.files.takeDrop(files); }

    // Everything a user sees, and what the rules count.
    [[nodiscard]] QString observed() const
    {
        const ViewerState &s = m.state();
        const auto on = [](bool enabled) {
            return enabled ? u"on"_s : u"off"_s;
        };
        return u"%1 %2 | thumb %3 count %4 | boxes [%5|%6|%7] spin %8 %9 %10 | buttons %11 grid %12 | %13 | "
               u"%14 | file %15/%16 cell %17/%18 %19"_s
                   .arg(cell, counters, thumbnail, cellCount, columns.text, rows.text, interval.text)
                   .arg(columns.spinner)
                   .arg(rows.spinner)
                   .arg(interval.spinner)
                   .arg(on(buttonsEnabled()))
                   .arg(on(gridEnabled()))
                   .arg(face, status)
                   .arg(s.FileNum)
                   .arg(s.FileMax)
                   .arg(s.PicNum)
                   .arg(s.MaxNum)
                   .arg(m.playback.isTicking() ? u"ticking"_s : u"still"_s);
    }
};

using SyncWindow = Window<modelfixture::SyncSource>;
using HeldWindow = Window<modelfixture::HeldSource>;

// A drop's entries with their own paths, so that no two drops share a file: entry i of drop d is file
// 10 * d + i of the fixture's pictures.
template<typename Source>
QList<ListedFile> dropList(Window<Source> &w, int drop, const QList<Status> &outcomes, int columns, int rows)
{
    QList<ListedFile> entries;
    for (int i = 0; i < outcomes.size(); ++i) {
        const int file = 10 * drop + i;
        const QByteArray path = "d" + QByteArray::number(drop) + "/" + modelfixture::pathOf(i);
        PictureLoader::Result result {outcomes.at(i), {}};
        if (result.status == Status::Loaded)
            result.picture = modelfixture::gridPicture(file, columns, rows);
        w.m.loader.results.insert(path, result);
        entries.append({path, QString::fromLatin1(path)});
    }
    return entries;
}

// One event of a script, given to a window.
struct Event
{
    enum class Kind { Click, Type, SpinUp, Tick, Drop } kind;
    QString what; // the button, the box, the key
    QList<Status> outcomes; // of a drop
    int columns = 4;
    int rows = 4;
};

template<typename Source>
void give(Window<Source> &w, const Event &e, int dropNumber)
{
    using W = Window<Source>;
    const auto box = [&w](const QString &name) -> typename W::Box & {
        return name == u"columns" ? w.columns : name == u"rows" ? w.rows : w.interval;
    };
    switch (e.kind) {
    case Event::Kind::Click: {
        static const QHash<QString, void (W::*)()> buttons {{u">"_s, &W::nextCell},
            {u"<"_s, &W::previousCell}, {u"N"_s, &W::nextFile}, {u"P"_s, &W::previousFile},
            {u"R"_s, &W::reset}, {u"T"_s, &W::play}};
        w.click(buttons.value(e.what));
        break;
    }
    case Event::Kind::Type: {
        const qsizetype space = e.what.indexOf(u' ');
        w.type(box(e.what.left(space)), e.what.mid(space + 1));
        break;
    }
    case Event::Kind::SpinUp:
        w.spinUp(box(e.what));
        break;
    case Event::Kind::Tick:
        w.tick();
        break;
    case Event::Kind::Drop:
        w.drop(dropList(w, dropNumber, e.outcomes, e.columns, e.rows));
        break;
    }
}

Event randomEvent(QRandomGenerator &random)
{
    const int roll = random.bounded(100);
    static const QStringList buttons {u">"_s, u"<"_s, u"N"_s, u"P"_s, u"R"_s, u"T"_s};
    static const QStringList boxes {u"columns"_s, u"rows"_s, u"interval"_s};
    static const QStringList keys {u"1"_s, u"2"_s, u"3"_s, u"0"_s, u"."_s, u"x"_s, u"<-"_s, u"clear"_s};
    if (roll < 30)
        return {Event::Kind::Click, buttons.at(random.bounded(buttons.size())), {}};
    if (roll < 45) {
        return {Event::Kind::Type,
            boxes.at(random.bounded(boxes.size())) % u' ' % keys.at(random.bounded(keys.size())), {}};
    }
    if (roll < 52)
        return {Event::Kind::SpinUp, boxes.at(random.bounded(boxes.size())), {}};
    if (roll < 88)
        return {Event::Kind::Tick, {}, {}};
    Event drop {Event::Kind::Drop, {}, {}, 1 + random.bounded(3), 1 + random.bounded(3)};
    const int entries = 1 + random.bounded(4);
    for (int i = 0; i < entries; ++i) {
        static const QList<Status> kinds {L, L, I, O};
        drop.outcomes.append(kinds.at(random.bounded(kinds.size())));
    }
    return drop;
}

// What a reading thread tells of a held search before its end, at random: the first cell of an entry it
// reads (one that loads, or one it refuses, whose refusal then comes before the end), and the cells asked
// for of that entry. A cell shows as a tag of its own, which nothing shown once the window is idle may
// still hold.
struct Looks
{
    QHash<quint64, int> previewed; // by search, the entry whose first cell came
    QSet<quint64> refused;

    static QImage look()
    {
        QImage cell(4, 4, QImage::Format_RGB32);
        cell.fill(qRgb(200, 0, 0)); // not the blue of the pictures: describe() calls it "start"
        return cell;
    }
    void giveSome(modelfixture::HeldSource &source, QRandomGenerator &random)
    {
        for (const auto &search : std::as_const(source.held)) {
            if (!search.request.firstCell || search.request.frames || random.bounded(3) != 0)
                continue;
            if (!previewed.contains(search.id)) {
                const PictureSource::Result found = source.loader.search(search.request);
                if (found.reads.isEmpty())
                    continue;
                const QByteArray path = found.reads.at(random.bounded(found.reads.size())).nativePath;
                const int index = int(std::find_if(search.request.files.begin(), search.request.files.end(),
                                          [&path](const ListedFile &f) { return f.nativePath == path; })
                    - search.request.files.begin());
                if (source.loader.results.value(path).status == Status::OtherFailure)
                    continue;
                previewed.insert(search.id, index);
                search.handlers.firstCell(index, look());
                return; // the handlers may have changed what is held
            }
            const int index = previewed.value(search.id);
            for (const auto &ask : std::as_const(source.asks)) {
                if (ask.reading == search.id && random.bounded(2) == 0) {
                    search.handlers.cell(ask.index == index ? index : ask.index, ask.at, look());
                    return;
                }
            }
        }
    }
    // Before the end of search `at`: the refusal of its entry previewed, where the loader refuses it.
    void refuseBeforeEnd(modelfixture::HeldSource &source, qsizetype at)
    {
        const auto &search = source.held.at(at);
        const auto entry = previewed.constFind(search.id);
        if (entry == previewed.constEnd() || refused.contains(search.id))
            return;
        const QByteArray path = search.request.files.at(*entry).nativePath;
        if (source.loader.results.value(path).status == Status::InvalidPicture) {
            refused.insert(search.id);
            search.handlers.refused(*entry);
        }
    }
};

// Runs a script of random events on a window whose readings end at random later points, and the events
// in the order that window delivered them on one whose readings end at once. Whenever the first has
// nothing waiting, all that both show must be the same; and input and drops must have been delivered in
// the order they came. Returns the first difference, or an empty text.
QString runBothWays(quint32 seed, int events)
{
    QRandomGenerator random(seed);
    SyncWindow sync;
    HeldWindow held;
    QList<std::pair<Event, int>> given; // every event given to the held window, with its drop number
    QList<int> delivered; // what the held window has delivered, by number in `given`
    qsizetype caughtUp = 0; // of which the window of readings at once has been given so far
    int lastInput = -1;
    QString orderError;
    QList<std::pair<QList<ListedFile>, int>> dropsNotRead; // delivered when the search of its files starts
    Looks looks;

    const auto deliver = [&](int number, bool tick) {
        if (tick) {
            // A tick runs only once every event given before it has been handled.
            for (int earlier = lastInput + 1; earlier < given.size(); ++earlier) {
                if (given.at(earlier).first.kind != Event::Kind::Tick && !delivered.contains(earlier))
                    orderError = u"seed %1: a tick ran before event %2"_s.arg(seed).arg(earlier);
            }
        } else {
            if (number < lastInput)
                orderError =
                    u"seed %1: event %2 delivered after event %3"_s.arg(seed).arg(number).arg(lastInput);
            lastInput = number;
        }
        delivered.append(number);
    };
    held.m.source.started = [&](const PictureSource::Request &request) {
        const auto drop = std::find_if(dropsNotRead.begin(), dropsNotRead.end(),
            [&request](const auto &listed) { return listed.first == request.files; });
        if (request.direction == PictureSource::Direction::FromStart && drop != dropsNotRead.end()) {
            const int number = drop->second;
            dropsNotRead.erase(drop);
            deliver(number, false);
        }
    };

    const auto compare = [&](int at) -> QString {
        if (!held.m.intents.isIdle())
            return {};
        for (; caughtUp < delivered.size(); ++caughtUp) {
            const auto &[event, drop] = given.at(delivered.at(caughtUp));
            give(sync, event, drop);
        }
        if (sync.observed() != held.observed()) {
            return u"seed %1, after event %2:\n  at once: %3\n  held:    %4"_s.arg(seed).arg(at).arg(
                sync.observed(), held.observed());
        }
        return {};
    };

    for (int i = 0; i < events; ++i) {
        const Event event = randomEvent(random);
        const int drop = event.kind == Event::Kind::Drop ? i + 1 : 0;
        const int number = int(given.size());
        given.append({event, drop});
        if (event.kind == Event::Kind::Drop) {
            // The same files on both sides.
            dropsNotRead.append({dropList(sync, drop, event.outcomes, event.columns, event.rows), number});
        }
        held.delivered = [&deliver, number, tick = event.kind == Event::Kind::Tick] {
            deliver(number, tick);
        };
        give(held, event, drop);
        looks.giveSome(held.m.source, random);
        // Readings end now and then, the most recent or an older one first.
        while (!held.m.source.held.isEmpty() && random.bounded(3) == 0) {
            const qsizetype at = random.bounded(held.m.source.held.size());
            looks.refuseBeforeEnd(held.m.source, at);
            if (!held.m.source.held.isEmpty() && at < held.m.source.held.size())
                held.m.source.finish(at);
        }
        if (!orderError.isEmpty())
            return orderError;
        if (const QString difference = compare(i); !difference.isEmpty())
            return difference;
    }
    while (!held.m.source.held.isEmpty()) {
        looks.refuseBeforeEnd(held.m.source, 0);
        held.m.source.finish();
    }
    for (int number = 0; number < given.size(); ++number) {
        if (given.at(number).first.kind != Event::Kind::Tick && !delivered.contains(number))
            return u"seed %1: event %2 was never delivered"_s.arg(seed).arg(number);
    }
    return compare(events);
}

} // namespace

class TestEventOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void randomEventsGiveWhatTheyGiveOneAfterTheOther_data();
    void randomEventsGiveWhatTheyGiveOneAfterTheOther();
    void longerRunByHand();
};

void TestEventOrder::randomEventsGiveWhatTheyGiveOneAfterTheOther_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 60; ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

void TestEventOrder::randomEventsGiveWhatTheyGiveOneAfterTheOther()
{
    QFETCH(quint32, seed);
    const QString difference = runBothWays(seed, 300);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestEventOrder::longerRunByHand()
{
    // SORVANE_EVENT_ORDER_RUNS=1000 runs that many scripts from a seed of the clock, printed.
    const int runs = qEnvironmentVariableIntValue("SORVANE_EVENT_ORDER_RUNS");
    if (runs <= 0)
        return;
    const quint32 first = QRandomGenerator::global()->generate();
    qInfo("first seed %u, %d runs", first, runs);
    for (int run = 0; run < runs; ++run) {
        const QString difference = runBothWays(first + quint32(run), 1000);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
}

QTEST_GUILESS_MAIN(TestEventOrder)
#include "tst_eventorder.moc"
