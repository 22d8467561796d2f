/*
 * Checks which program sysinfo::findAndStart picks from two registry places, and whether it
 * reports success. Each row sets up the two keys and the installed files on a FakeAboutPlatform;
 * the test then compares the result and the list of start attempts. The first key holds a complete
 * path and wins whenever its value can be read, even if starting it fails. Only when that value is
 * missing does the second key count, and it names just a folder.
 */
#include "about/registry.h"
#include "about/sysinfo.h"
#include "fakeaboutplatform.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Where the system information tool records itself.
const std::string FirstKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const std::string FirstValue = "PATH";
const std::string SecondKey = "SOFTWARE\\Microsoft\\Shared Tools Location";
const std::string SecondValue = "MSINFO";

const QString Tool = u"C:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo\\msinfo32.exe"_s;
const QString Folder = u"D:\\MSInfo"_s;
// Folder with the program's name appended, the path expected when the second key is used.
const QString FolderTool = u"D:\\MSInfo\\MSINFO32.EXE"_s;

// String and Binary store the same path and differ only in the type code.
enum class First { NoKey, NoValue, String, Binary };

} // namespace

Q_DECLARE_METATYPE(First)

class StartSysInfoTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsAndStartsTheTool_data();
    void findsAndStartsTheTool();
};

void StartSysInfoTest::findsAndStartsTheTool_data()
{
    QTest::addColumn<First>("first"); // the first key and its value
    QTest::addColumn<bool>("second"); // the second key holds Folder
    QTest::addColumn<QStringList>("installed"); // files that exist and start
    // Holds attempts rather than successes: a path whose start fails is listed too.
    QTest::addColumn<QStringList>("started");
    QTest::addColumn<bool>("available");

    QTest::newRow("first key") << First::String << false << QStringList {Tool} << QStringList {Tool} << true;
    QTest::newRow("first key before second")
        << First::String << true << QStringList {Tool, FolderTool} << QStringList {Tool} << true;
    // Tool is not installed, so its start fails; FolderTool is installed and the second key is
    // set, yet there is no second attempt.
    QTest::newRow("first key, start fails")
        << First::String << true << QStringList {FolderTool} << QStringList {Tool} << false;
    // The value counts as found although its type yields no text, so one start with an empty path
    // is expected and the second key is not tried. A list with one empty string differs from the
    // empty list of the rows below.
    QTest::newRow("first key of another type")
        << First::Binary << true << QStringList {Tool, FolderTool} << QStringList {QString()} << false;
    QTest::newRow("first key without value, second key")
        << First::NoValue << true << QStringList {FolderTool} << QStringList {FolderTool} << true;
    QTest::newRow("second key, tool in folder")
        << First::NoKey << true << QStringList {FolderTool} << QStringList {FolderTool} << true;
    // Folder itself exists here, but without FolderTool nothing may be started, and Tool must not
    // be used though it is installed.
    QTest::newRow("second key, no tool in folder")
        << First::NoKey << true << QStringList {Folder, Tool} << QStringList {} << false;
    QTest::newRow("no key") << First::NoKey << false << QStringList {Tool, FolderTool} << QStringList {}
                            << false;
}

void StartSysInfoTest::findsAndStartsTheTool()
{
    QFETCH(First, first);
    QFETCH(bool, second);
    QFETCH(QStringList, installed);
    QFETCH(QStringList, started);
    QFETCH(bool, available);

    FakeAboutPlatform platform;
    FakeRegistry &registry = platform.fakeRegistry;
    switch (first) {
    case First::NoKey:
        break;
    case First::NoValue:
        // The path sits under another value name, so the key opens but the lookup of FirstValue
        // fails.
        registry.setString(registry::LocalMachine, FirstKey, "Other", Tool.toStdString());
        break;
    case First::String:
        registry.setString(registry::LocalMachine, FirstKey, FirstValue, Tool.toStdString());
        break;
    case First::Binary:
        registry.setValue(registry::LocalMachine, FirstKey, FirstValue, {3, Tool.toStdString()});
        break;
    }
    if (second)
        registry.setString(registry::LocalMachine, SecondKey, SecondValue, Folder.toStdString());
    // Files are entered as both existing and startable, so a row cannot have one that exists but
    // fails to start. std::as_const keeps the loop from detaching the list.
    for (const QString &file : std::as_const(installed)) {
        platform.files.insert(file);
        platform.programs.insert(file);
    }

    QCOMPARE(sysinfo::findAndStart(platform), available);
    // Compares the whole list, so an extra or repeated attempt fails the row as well.
    QCOMPARE(platform.started, started);
    QCOMPARE(registry.openKeys(), 0u);
}

QTEST_GUILESS_MAIN(StartSysInfoTest)
#include "tst_startsysinfo.moc"
