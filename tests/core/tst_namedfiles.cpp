// What names on a command line or in a drop stand for: folders as their pictures in natural name order,
// names of nothing told and left out or kept, and a folder larger than the list cut to its first pictures.
#include "files/namedfiles.h"
#include "files/naturalorder.h"
#include "unprivileged.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Takes the encoded bytes from the same path that is shown, the pairing that
// folderStandsForItsPictures also expects of the entries a folder yields.
ListedFile listed(const QString &path)
{
    return {QFile::encodeName(path), path};
}

// Drops the directories, so that expected lists need not spell out the temporary folder. A picture
// taken from a subfolder would appear here by its bare name.
QStringList shownNames(const QList<ListedFile> &files)
{
    QStringList names;
    for (const ListedFile &file : files)
        names.append(QFileInfo(file.shownPath).fileName());
    return names;
}

// Holds PNG data whatever the suffix, so b2.jpg and noext are pictures by content alone. The
// format is passed because QImage would otherwise choose it from the suffix, and a name without
// one could not be saved.
void savePicture(const QString &path)
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    if (!picture.save(path, "PNG"))
        qFatal("could not write %s", qPrintable(path));
}

// The counterpart to savePicture: a readable file that is no picture, even when its name ends in
// .png.
void writeText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("could not write %s", qPrintable(path));
    file.write("no picture");
}

} // namespace

// The tests share no state: those that need files build them in a temporary folder of their own,
// which goes when the test returns, so each can run alone.
class TestNamedFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void naturalOrder_data();
    void naturalOrder();
    void folderStandsForItsPictures();
    void namesOfNothing_data();
    void namesOfNothing();
    void largeFolderKeepsItsFirstPictures();
};

void TestNamedFiles::naturalOrder_data()
{
    // Each row must ascend strictly, since naturalOrder accepts no two different names as equal.
    QTest::addColumn<QStringList>("names"); // in the order they must come
    QTest::addRow("numbers by value") << QStringList {u"b1"_s, u"b2"_s, u"b10"_s, u"b11"_s, u"b100"_s};
    // An earlier number outweighs a later one: s1_f10 comes before s2_f1 although 10 > 1.
    QTest::addRow("several numbers") << QStringList {u"s1_f2"_s, u"s1_f10"_s, u"s2_f1"_s, u"s10_f1"_s};
    // By plain character codes B1 and C would come before a2.
    QTest::addRow("case does not part letters") << QStringList {u"a2"_s, u"B1"_s, u"b3"_s, u"C"_s};
    QTest::addRow("zeros: by value, then fewer first")
        << QStringList {u"x1"_s, u"x01"_s, u"x001"_s, u"x2"_s, u"x010"_s, u"x11"_s};
    QTest::addRow("a name before its longer ones") << QStringList {u"burst"_s, u"burst1"_s, u"burst_a"_s};
    // Case decides only between names otherwise alike, so that they still have one fixed order.
    QTest::addRow("same letters, by case") << QStringList {u"IMG"_s, u"img"_s};
    // Compared by character codes, the full-width 1 of １０ would put it before ２.
    QTest::addRow("full-width digits by value") << QStringList {u"ｺﾏ２"_s, u"ｺﾏ１０"_s};
    // Both values exceed 2^64 - 1, which is 18446744073709551615, so an order that converted the
    // digits to a 64-bit integer would overflow.
    QTest::addRow("numbers longer than any integer")
        << QStringList {u"n99999999999999999999"_s, u"n100000000000000000000"_s};
}

void TestNamedFiles::naturalOrder()
{
    QFETCH(QStringList, names);
    for (qsizetype i = 0; i < names.size(); ++i) {
        QCOMPARE(naturalorder::compare(names.at(i), names.at(i)), 0);
        // Every pair is compared both ways, not just neighbours, so an order that contradicts
        // itself further along the row shows up too.
        for (qsizetype j = i + 1; j < names.size(); ++j) {
            QVERIFY2(naturalorder::compare(names.at(i), names.at(j)) < 0,
                qPrintable(names.at(i) + u" < "_s + names.at(j)));
            QVERIFY2(naturalorder::compare(names.at(j), names.at(i)) > 0,
                qPrintable(names.at(j) + u" > "_s + names.at(i)));
        }
    }
    QStringList shuffled = names;
    // Starts the sort from the opposite order. As no two names are equal, there is just one right
    // result, although std::sort is not stable.
    std::reverse(shuffled.begin(), shuffled.end());
    std::sort(shuffled.begin(), shuffled.end(), naturalorder::less);
    QCOMPARE(shuffled, names);
}

void TestNamedFiles::folderStandsForItsPictures()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(u"bursts"_s);
    QVERIFY(QDir().mkpath(folder + u"/inner"_s));
    // Of these, inner/deep.png and .hidden.png must not be listed: a folder stands neither for
    // what its subfolders hold nor for hidden files.
    for (const QString &name :
        {u"b10.png"_s, u"b2.jpg"_s, u"B1.png"_s, u"inner/deep.png"_s, u".hidden.png"_s, u"noext"_s})
        savePicture(QDir(folder).filePath(name));
    writeText(QDir(folder).filePath(u"notes.png"_s));
    // A link to a picture is listed under the link's own name, while the link to a folder below is
    // passed over like the folder itself.
    QVERIFY(QFile::link(QDir(folder).filePath(u"b2.jpg"_s), QDir(folder).filePath(u"b3-link.png"_s)));
    QVERIFY(QFile::link(QDir(folder).filePath(u"inner"_s), QDir(folder).filePath(u"b4-folder"_s)));
    const QString single = dir.filePath(u"single.png"_s);
    savePicture(single);

    // Every name given here can be read, so both modes must give the same listing.
    for (const namedfiles::Unreadable unreadable :
        {namedfiles::Unreadable::Keep, namedfiles::Unreadable::LeaveOut}) {
        const namedfiles::Listing listing =
            namedfiles::list({listed(single), listed(folder), listed(single)}, unreadable, 100);
        // At the folder's place, its pictures by name; the file named twice, twice.
        QCOMPARE(shownNames(listing.files),
            (QStringList {u"single.png"_s, u"B1.png"_s, u"b2.jpg"_s, u"b3-link.png"_s, u"b10.png"_s,
                u"noext"_s, u"single.png"_s}));
        QCOMPARE(listing.files.at(1).shownPath, QDir(folder).filePath(u"B1.png"_s));
        QCOMPARE(listing.files.at(1).nativePath, QFile::encodeName(listing.files.at(1).shownPath));
        // What the folder passes over, such as notes.png, is neither noted nor counted: only names
        // given directly are.
        QCOMPARE(listing.notes, QStringList());
        QCOMPARE(listing.leftOut, 0);
        QVERIFY(!listing.cut);
    }
}

void TestNamedFiles::namesOfNothing_data()
{
    // The wording matters to namesOfNothing: a kind that starts with "locked" needs an
    // unprivileged user, and one that ends in "folder" is expected to be dropped even by Keep.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said");
    QTest::addRow("missing") << u"missing"_s << u"No such file or directory"_s;
    QTest::addRow("below a file") << u"below a file"_s << u"Not a directory"_s;
    QTest::addRow("link to nowhere") << u"link"_s << u"No such file or directory"_s;
    QTest::addRow("device") << u"device"_s << u"no file that can be read"_s;
    QTest::addRow("folder without pictures") << u"empty folder"_s << u"holds no picture"_s;
    QTest::addRow("no read permission") << u"locked"_s << u"Permission denied"_s;
    QTest::addRow("folder without read permission") << u"locked folder"_s << u"Permission denied"_s;
}

void TestNamedFiles::namesOfNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, said);
    if (kind.startsWith(u"locked"_s) && unprivileged::needed()) {
        // Root reads every file: the case runs as nobody.
        QByteArray output;
        // The rerun's verdict stands for this row, and its output becomes the failure message.
        QVERIFY2(unprivileged::rerunCurrentTest(&output), output.constData());
        return;
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString good = dir.filePath(u"good.png"_s);
    savePicture(good);
    const QString text = dir.filePath(u"text.png"_s); // a file, if no picture: named, it stays
    writeText(text);
    // Stays as it is for "missing", which has no branch below.
    QString name = dir.filePath(u"nosuch.png"_s);
    if (kind == u"below a file"_s) {
        name = text + u"/x.png"_s;
    } else if (kind == u"link"_s) {
        name = dir.filePath(u"link.png"_s);
        QVERIFY(QFile::link(dir.filePath(u"nowhere.png"_s), name));
    } else if (kind == u"device"_s) {
        name = u"/dev/null"_s;
    } else if (kind == u"locked"_s) {
        name = dir.filePath(u"locked.png"_s);
        savePicture(name);
        QVERIFY(QFile::setPermissions(name, QFileDevice::WriteOwner));
    } else if (kind == u"locked folder"_s) {
        name = dir.filePath(u"locked"_s);
        QVERIFY(QDir().mkpath(name));
        savePicture(name + u"/inside.png"_s);
        // Without read permission the folder can be entered but not listed. The picture inside
        // keeps this case apart from a folder that holds none.
        QVERIFY(QFile::setPermissions(name, QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    } else if (kind == u"empty folder"_s) {
        name = dir.filePath(u"empty"_s);
        QVERIFY(QDir().mkpath(name));
        writeText(name + u"/readme.txt"_s);
    }
    // The name under test comes first, so that sliced(1) below is the list without it.
    const QList<ListedFile> names {listed(name), listed(text), listed(good)};

    const namedfiles::Listing left = namedfiles::list(names, namedfiles::Unreadable::LeaveOut, 100);
    QCOMPARE(shownNames(left.files), (QStringList {u"text.png"_s, u"good.png"_s}));
    QCOMPARE(left.notes.size(), 1);
    QVERIFY2(left.notes.first().startsWith(name + u": "_s), qPrintable(left.notes.first()));
    QVERIFY2(left.notes.first().contains(said), qPrintable(left.notes.first()));
    QCOMPARE(left.leftOut, 1);

    // A drop lists every name but a folder's as it came: the list's rules take or pass over each.
    const namedfiles::Listing kept = namedfiles::list(names, namedfiles::Unreadable::Keep, 100);
    if (kind.endsWith(u"folder"_s))
        QCOMPARE(kept.files, names.sliced(1));
    else
        QCOMPARE(kept.files, names);
}

void TestNamedFiles::largeFolderKeepsItsFirstPictures()
{
    // Of a folder larger than the list, the pictures first by name; the list is said to be cut.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList all;
    // Counts down so that the files are created in the reverse of the expected order, while
    // prepending leaves `all` ascending from p1 to p40.
    for (int n = 40; n >= 1; --n) {
        all.prepend(u"p%1.png"_s.arg(n));
        savePicture(dir.filePath(all.first()));
        if (n % 3 == 0)
            writeText(dir.filePath(u"p%1a.png"_s.arg(n))); // no pictures: they take no place
    }
    const QString single = dir.filePath(u"p5.png"_s);
    namedfiles::Listing listing =
        namedfiles::list({listed(single), listed(dir.path())}, namedfiles::Unreadable::LeaveOut, 10);
    // The single p5.png takes one of the 10 places and the folder fills the other nine with p1 to
    // p9, so p5 appears twice. Texts such as p3a.png would fall among these if they counted.
    QCOMPARE(shownNames(listing.files), QStringList {u"p5.png"_s} + all.first(9));
    QVERIFY(listing.cut);
    QCOMPARE(listing.notes.size(), 1);
    QVERIFY2(listing.notes.first().contains(u"10"_s), qPrintable(listing.notes.first()));

    // Exactly as many as fit: not cut.
    listing = namedfiles::list({listed(dir.path())}, namedfiles::Unreadable::LeaveOut, 40);
    QCOMPARE(shownNames(listing.files), all);
    QVERIFY(!listing.cut);
    QCOMPARE(listing.notes, QStringList());
}

QTEST_GUILESS_MAIN(TestNamedFiles)
#include "tst_namedfiles.moc"
