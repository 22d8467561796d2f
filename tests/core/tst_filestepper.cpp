/*
 * Checks where a FileStepper ends up when it looks for the first picture of a list, or steps
 * forward or back from the current file. Data rows give short names whose first letter decides
 * what a fake loader answers, and the loader records each path it is asked for. The tests compare
 * both the position reached and the exact sequence of loads, so a needless read fails as clearly
 * as a wrong position.
 */
#include "files/filestepper.h"

#include <QTest>

using namespace Qt::StringLiterals;
using Status = PictureLoader::Status;

// A loader over named outcomes: "p…" loads, "t…" is no picture, "m…" cannot be opened.
class FakeLoader
{
public:
    // Anything that begins with neither "p" nor "t", an empty path included, ends as OtherFailure,
    // which the rows below expect the stepper to take rather than pass over.
    Status operator()(const ListedFile &file)
    {
        const QString &path = file.shownPath;
        // Recorded before the outcome is decided, so that files passed over show up in the list
        // too.
        m_loaded.append(path);
        if (path.startsWith(u'p'))
            return Status::Loaded;
        return path.startsWith(u't') ? Status::InvalidPicture : Status::OtherFailure;
    }
    QStringList m_loaded;
};

class TestFileStepper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findFirst_data();
    void findFirst();
    void steps_data();
    void steps();
    void previousFromBeyondAShorterList();

private:
    static QList<ListedFile> listed(const QStringList &names)
    {
        QList<ListedFile> files;
        for (const QString &name : names)
            files.append({name.toUtf8(), name});
        return files;
    }
    // The position is stored unchecked, which lets a test start from one past the end of the list.
    static ViewerState state(const QStringList &names, qint16 current)
    {
        ViewerState s;
        s.FileList = listed(names);
        s.FileMax = qint16(names.size());
        s.FileNum = current;
        return s;
    }
};

void TestFileStepper::findFirst_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("first"); // -1: none taken
    QTest::addColumn<QStringList>("loaded");
    QTest::addRow("text then pictures")
        << QStringList {u"t0"_s, u"p1"_s, u"p2"_s} << 1 << QStringList {u"t0"_s, u"p1"_s};
    QTest::addRow("missing file is taken")
        << QStringList {u"t0"_s, u"m1"_s, u"p2"_s} << 1 << QStringList {u"t0"_s, u"m1"_s};
    QTest::addRow("no picture at all")
        << QStringList {u"t0"_s, u"t1"_s} << -1 << QStringList {u"t0"_s, u"t1"_s};
    QTest::addRow("empty list") << QStringList() << -1 << QStringList();
}

void TestFileStepper::findFirst()
{
    QFETCH(QStringList, files);
    QFETCH(int, first);
    QFETCH(QStringList, loaded);
    FakeLoader loader;
    // By reference, so that the loads are recorded in this loader and not in a copy of it.
    const FileStepper stepper(std::ref(loader));
    const std::optional<qint16> found = stepper.findFirst(listed(files));
    QCOMPARE(found.value_or(-1), first);
    QCOMPARE(loader.m_loaded, loaded);
}

void TestFileStepper::steps_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("fileNum");
    QTest::addColumn<QStringList>("loaded");

    // Positions 0 to 5. Forward from 0, t1 and t2 are loaded and passed over, then p3 is loaded
    // and taken: FileNum becomes 3 after three loads.
    const QStringList files {u"p0"_s, u"t1"_s, u"t2"_s, u"p3"_s, u"m4"_s, u"t5"_s};
    QTest::addRow("next passes over no-pictures")
        << files << 0 << true << true << 3 << QStringList {u"t1"_s, u"t2"_s, u"p3"_s};
    QTest::addRow("next takes an unopenable file")
        << files << 3 << true << true << 4 << QStringList {u"m4"_s};
    // Every later path is no picture: FileNum stays on the file still shown.
    QTest::addRow("next finds nothing") << files << 4 << true << false << 4 << QStringList {u"t5"_s};
    QTest::addRow("next passes over no-pictures and finds nothing") << QStringList {
        u"p0"_s, u"t1"_s, u"t2"_s} << 0 << true << false << 0 << QStringList {u"t1"_s, u"t2"_s};
    QTest::addRow("next on the last file") << files << 5 << true << false << 5 << QStringList();
    QTest::addRow("previous passes over no-pictures")
        << files << 3 << false << true << 0 << QStringList {u"t2"_s, u"t1"_s, u"p0"_s};
    QTest::addRow("previous on the first file") << files << 0 << false << false << 0 << QStringList();
    QTest::addRow("previous finds nothing")
        << QStringList {u"t0"_s, u"p1"_s} << 1 << false << false << 1 << QStringList {u"t0"_s};
}

void TestFileStepper::steps()
{
    QFETCH(QStringList, files);
    QFETCH(int, from);
    QFETCH(bool, forward);
    QFETCH(bool, taken);
    QFETCH(int, fileNum);
    QFETCH(QStringList, loaded);
    FakeLoader loader;
    const FileStepper stepper(std::ref(loader));
    ViewerState s = state(files, qint16(from));
    // The step changes s in place, and one that returns false has to leave FileNum as it was.
    QCOMPARE(forward ? stepper.next(s) : stepper.previous(s), taken);
    QCOMPARE(int(s.FileNum), fileNum);
    QCOMPARE(loader.m_loaded, loaded);
}

void TestFileStepper::previousFromBeyondAShorterList()
{
    // A FileNum past the end of the list (which no drop leaves behind) never reads outside the list.
    FakeLoader loader;
    const FileStepper stepper(std::ref(loader));
    // Only positions 0 and 1 exist. Going back from 9 has to start at 1, the last file, and not at
    // 8.
    ViewerState s = state({u"t0"_s, u"p1"_s}, 9);
    QVERIFY(stepper.previous(s));
    QCOMPARE(int(s.FileNum), 1);
    QCOMPARE(loader.m_loaded, QStringList {u"p1"_s}); // nothing outside the list was read

    ViewerState next = state({u"t0"_s, u"p1"_s}, 9);
    QVERIFY(!stepper.next(next));
    QCOMPARE(int(next.FileNum), 9);
    // Still the single load of the step back: going forward from 9 asked for none.
    QCOMPARE(loader.m_loaded, QStringList {u"p1"_s});
}

QTEST_GUILESS_MAIN(TestFileStepper)
#include "tst_filestepper.moc"
