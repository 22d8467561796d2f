/*
 * Checks how droppedfiles turns the bytes of a text/uri-list into local files. oneUrl() takes
 * single URLs and compares both the path's raw bytes and its readable text, while lists() takes
 * whole lists and checks which entries remain and in what order. Both also hold
 * carriesLocalFiles() to the same answer as localFiles(): true exactly when at least one file
 * comes out.
 */
#include "files/droppedfiles.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestDroppedFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneUrl_data();
    void oneUrl();
    void lists_data();
    void lists();
};

void TestDroppedFiles::oneUrl_data()
{
    // One line of a text/uri-list as a drag source sends it, and the path's bytes it names, or nothing.
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<QByteArray>("native"); // empty: no local file
    QTest::addColumn<QString>("shown");

    QTest::addRow("no host") << "file:///tmp/a.png"_ba
                             << "/tmp/a.png"_ba << u"/tmp/a.png"_s;
    QTest::addRow("one slash") << "file:/tmp/a.png"_ba
                               << "/tmp/a.png"_ba << u"/tmp/a.png"_s;
    QTest::addRow("localhost") << "file://localhost/a.png"_ba
                               << "/a.png"_ba << u"/a.png"_s;
    QTest::addRow("LOCALHOST") << "file://LOCALHOST/tmp/a.png"_ba
                               << "/tmp/a.png"_ba << u"/tmp/a.png"_s;
    QTest::addRow("scheme in capitals") << "FILE:///tmp/a.png"_ba
                                        << "/tmp/a.png"_ba << u"/tmp/a.png"_s;
    // toEncoded() percent-encodes the blanks, the '#' and the UTF-8 bytes of the Japanese letters,
    // and reading must give back the very same bytes.
    QTest::addRow("spaces, hash, Japanese")
        << QUrl::fromLocalFile(u"/tmp/連写 #1 画像.png"_s).toEncoded() << u"/tmp/連写 #1 画像.png"_s.toUtf8()
        << u"/tmp/連写 #1 画像.png"_s;
    // Decoding happens once: %25 becomes '%', and the '%' that results is not taken as the start
    // of another escape.
    QTest::addRow("percent sign") << "file:///tmp/100%25.png"_ba
                                  << "/tmp/100%.png"_ba << u"/tmp/100%.png"_s;
    QTest::addRow("space sent as it is") << "file:///tmp/a b.png"_ba
                                         << "/tmp/a b.png"_ba << u"/tmp/a b.png"_s;
    // Names that are no UTF-8 keep their bytes; their text shows what it cannot show as U+FFFD.
    QTest::addRow("Latin-1") << "file:///tmp/caf%E9.png"_ba
                             << "/tmp/caf\xe9.png"_ba << u"/tmp/caf\ufffd.png"_s;
    QTest::addRow("Latin-1 sent as it is") << "file:///tmp/caf\xe9.png"_ba
                                           << "/tmp/caf\xe9.png"_ba << u"/tmp/caf\ufffd.png"_s;
    // The second byte, 0x41, is also the ASCII letter A. The text therefore keeps an A between the
    // replacement characters, one for each of the other three bytes, while the native path keeps
    // all four as they were.
    QTest::addRow("Shift_JIS") << "file:///tmp/%98A%8E%CA.png"_ba
                               << "/tmp/\x98\x41\x8e\xca.png"_ba << u"/tmp/\ufffdA\ufffd\ufffd.png"_s;

    QTest::addRow("other host") << "file://fileserver/share/x.png"_ba << QByteArray() << QString();
    // After two slashes comes the host, so "tmp" is read as a machine's name and the path would be
    // only /x.png.
    QTest::addRow("folder taken for a host") << "file://tmp/x.png"_ba << QByteArray() << QString();
    QTest::addRow("localhost with a port") << "file://localhost:8080/a.png"_ba << QByteArray() << QString();
    QTest::addRow("user") << "file://me@localhost/a.png"_ba << QByteArray() << QString();
    // No file name can hold a NUL. A system call would stop at it and open /tmp/a, a file nobody
    // dropped.
    QTest::addRow("NUL") << "file:///tmp/a%00.png"_ba << QByteArray() << QString();
    // The _ba literal knows its length, so the bytes after the NUL are part of the test.
    QTest::addRow("NUL sent as it is") << "file:///tmp/a\0b.png"_ba << QByteArray() << QString();
    // A '#' not encoded starts a fragment: the path before it may be another file.
    QTest::addRow("fragment") << "file:///tmp/a#1.png"_ba << QByteArray() << QString();
    QTest::addRow("query") << "file:///tmp/a.png?x=1"_ba << QByteArray() << QString();
    QTest::addRow("web address") << "https://example.org/a.png"_ba << QByteArray() << QString();
    // Without a slash after the scheme the path is relative, and a drop names no folder to start
    // from.
    QTest::addRow("relative") << "file:a.png"_ba << QByteArray() << QString();
    QTest::addRow("bare path") << "/tmp/a.png"_ba << QByteArray() << QString();
    QTest::addRow("no path") << "file://localhost"_ba << QByteArray() << QString();
    QTest::addRow("scheme only") << "file:"_ba << QByteArray() << QString();
}

void TestDroppedFiles::oneUrl()
{
    QFETCH(QByteArray, url);
    QFETCH(QByteArray, native);
    QFETCH(QString, shown);
    // localFiles() gets the URL with the line end of a list, carriesLocalFiles() gets it bare, so
    // both forms of a last line are covered.
    const QList<ListedFile> files = droppedfiles::localFiles(url + "\r\n");
    QCOMPARE(droppedfiles::carriesLocalFiles(url), !native.isEmpty());
    // An empty native path marks a row whose URL must be refused. Its shown text is not looked at.
    if (native.isEmpty()) {
        QVERIFY(files.isEmpty());
        return;
    }
    QCOMPARE(files.size(), 1);
    QCOMPARE(files.at(0).nativePath, native);
    QCOMPARE(files.at(0).shownPath, shown);
}

void TestDroppedFiles::lists_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QList<QByteArray>>("natives");
    // b.png before a.png shows that the order is kept and not sorted. A lone \n ends a line as
    // \r\n does, comment and empty lines give no entry, and blanks around a URL are dropped, even
    // on a last line without an end.
    QTest::addRow("order, line ends, comments")
        << "file:///b.png\r\nfile:///a.png\n# a comment\n\n  file:///c.png  "_ba
        << QList<QByteArray> {"/b.png", "/a.png", "/c.png"};
    QTest::addRow("web addresses and other hosts left out")
        << "https://example.org/a.png\r\nfile://fileserver/b.png\r\nfile:///c.png\r\nhttp://x/d.png\r\n"_ba
        << QList<QByteArray> {"/c.png"};
    // A NUL after the last line end costs no entry and adds none, unlike the NUL inside a URL
    // above, which has that URL refused.
    QTest::addRow("ended with NUL") << "file:///a.png\r\nfile:///b.png\0"_ba
                                    << QList<QByteArray> {"/a.png", "/b.png"};
    QTest::addRow("nothing local") << "https://example.org/a.png\r\nfile://fileserver/b.png\r\n"_ba
                                   << QList<QByteArray>();
    QTest::addRow("empty") << QByteArray() << QList<QByteArray>();
}

void TestDroppedFiles::lists()
{
    QFETCH(QByteArray, list);
    QFETCH(QList<QByteArray>, natives);
    QList<QByteArray> found;
    for (const ListedFile &file : droppedfiles::localFiles(list))
        found.append(file.nativePath);
    QCOMPARE(found, natives);
    // One local file among others is enough: the list with web addresses and another host still
    // counts, through /c.png alone.
    QCOMPARE(droppedfiles::carriesLocalFiles(list), !natives.isEmpty());
}

QTEST_GUILESS_MAIN(TestDroppedFiles)
#include "tst_droppedfiles.moc"
