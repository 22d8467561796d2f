#include <QRandomGenerator>
#include <QTest>

#include "eventwindow.h"

using namespace Qt::StringLiterals;

using namespace eventwindow;

namespace {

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
            // A cell again, or at once, from the lines of the whole picture decoded so far: the first, or
            // one asked for.
            const Cell inPicture {look(), look().rect()};
            if (random.bounded(4) == 0) {
                search.handlers.cellInPicture(index, {*search.request.firstCell, 0}, inPicture);
                return;
            }
            for (const auto &ask : std::as_const(source.asks)) {
                if (ask.reading == search.id && random.bounded(2) == 0) {
                    const int at = ask.index == index ? index : ask.index;
                    if (random.bounded(2) == 0)
                        search.handlers.cell(at, ask.at, look());
                    else
                        search.handlers.cellInPicture(at, ask.at, inPicture);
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

// Runs a script of events without ticks, and of answers, on a window whose readings end where the script
// says and, event by event, on one whose readings end at once. Words: N, P, R, > and < the buttons; D:LIL a
// drop of entries with those outcomes; ~d/i a change on disk of entry i of drop d; "." answers the oldest
// reading under way, "*" every one; t a tick of the playback timer, T its button. Whenever the first has
// nothing waiting, all that both show must be the same. Returns the first difference, or an empty text.
QString runScript(const QStringList &words)
{
    SyncWindow sync;
    HeldWindow held;
    int drops = 0;
    for (qsizetype at = 0; at < words.size(); ++at) {
        const QString &word = words.at(at);
        if (word == u".") {
            if (!held.m.source.held.isEmpty())
                held.m.source.finish();
        } else if (word == u"*") {
            while (!held.m.source.held.isEmpty())
                held.m.source.finish();
        } else if (word == u"t") {
            // A tick of the playback timer, where it runs: the script gives it once the clicks before it
            // have been delivered, so that it runs in the order given.
            give(held, {Event::Kind::Tick, {}, {}}, drops);
            give(sync, {Event::Kind::Tick, {}, {}}, drops);
        } else if (word.startsWith(u'~')) {
            const QByteArray path = "d" + word.mid(1).section(u'/', 0, 0).toLatin1() + "/"
                + modelfixture::pathOf(word.section(u'/', 1).toInt());
            for (modelfixture::FakeLoader *loader : {&sync.m.loader, &held.m.loader}) {
                loader->results.insert(path, {L, modelfixture::gridPicture(90 + int(at))});
                loader->stamps.insert(path, {true, 99, qint64(at)});
            }
        } else {
            Event event {Event::Kind::Click, word, {}};
            if (word.startsWith(u"D:")) {
                event = {Event::Kind::Drop, {}, {}};
                for (const QChar outcome : word.mid(2))
                    event.outcomes.append(outcome == u'L' ? L : outcome == u'I' ? I : O);
                ++drops;
            }
            give(held, event, drops);
            give(sync, event, drops);
        }
        if (held.m.intents.isIdle() && sync.observed() != held.observed()) {
            return u"after word %1 (%2):\n  at once: %3\n  held:    %4"_s.arg(at).arg(
                word, sync.observed(), held.observed());
        }
    }
    return {};
}

} // namespace

class TestEventOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void randomEventsGiveWhatTheyGiveOneAfterTheOther_data();
    void randomEventsGiveWhatTheyGiveOneAfterTheOther();
    void longerRunByHand();
    void stepsOntoTheNeighboursGiveWhatTheyGiveOneAfterTheOther_data();
    void stepsOntoTheNeighboursGiveWhatTheyGiveOneAfterTheOther();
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

void TestEventOrder::stepsOntoTheNeighboursGiveWhatTheyGiveOneAfterTheOther_data()
{
    QTest::addColumn<QString>("script");
    // Steps back onto the previous file read ahead: held, under way, not yet started, changed since.
    QTest::addRow("back, both held") << u"D:LLL * N * P > *"_s;
    QTest::addRow("back while the previous is read") << u"D:LLL * N . P > < *"_s;
    QTest::addRow("back while the next is read") << u"D:LLL * N P > *"_s;
    QTest::addRow("back onto a file changed") << u"D:LLL * N * ~1/0 P *"_s;
    QTest::addRow("back over no pictures") << u"D:LILIL * N * N * P * P . P *"_s;
    QTest::addRow("back and forth") << u"D:LLLL * N * N * P P N > * N *"_s;
    QTest::addRow("back at the first file") << u"D:LL * P * N P * P *"_s;
    QTest::addRow("forward onto a file changed") << u"D:LLL * N * ~1/2 N *"_s;
    // A new list, or the reset, while both neighbours are held or one is read.
    QTest::addRow("drop, both held") << u"D:LLL * N * D:LL * P N *"_s;
    QTest::addRow("drop, previous under way") << u"D:LLL * N . D:IL * P *"_s;
    QTest::addRow("drop of nothing readable, both held") << u"D:LLL * N * D:II * P * N *"_s;
    QTest::addRow("reset, both held") << u"D:LLL * N * R * N *"_s;
    QTest::addRow("reset, previous under way") << u"D:LLL * N . R P N *"_s;
    QTest::addRow("drops in turn, both held") << u"D:LLL * N * D:LIL D:IIL P * N *"_s;
    // Playback ticks on into the next file read ahead: held, being read, changed since; and a step back
    // once it has stopped.
    const QString intoTheNext = u"t "_s.repeated(16);
    QTest::addRow("ticks into the next, held") << u"D:LLL * T "_s + intoTheNext + u"t *"_s;
    QTest::addRow("ticks into the next while it is read") << u"D:LLL . T "_s + intoTheNext + u"t * t"_s;
    QTest::addRow("ticks into the next, changed") << u"D:LLL * T ~1/1 "_s + intoTheNext + u"*"_s;
    QTest::addRow("ticks over no picture") << u"D:LIL * T "_s + intoTheNext + u"* t"_s;
    QTest::addRow("ticks to the end, then back") << u"D:LL * N * T "_s + intoTheNext + u"* P * N *"_s;
    QTest::addRow("stop, then back") << u"D:LLL * T "_s + intoTheNext + u"* T P * P *"_s;
}

void TestEventOrder::stepsOntoTheNeighboursGiveWhatTheyGiveOneAfterTheOther()
{
    QFETCH(QString, script);
    const QString difference = runScript(script.split(u' '));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

QTEST_GUILESS_MAIN(TestEventOrder)
#include "tst_eventorder.moc"
