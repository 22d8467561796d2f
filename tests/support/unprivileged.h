#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <unistd.h>

// Root reads every file whatever its permissions, so a check of what an unreadable file does runs, when the
// tests run as root, in a process of the unprivileged user nobody (uid and gid 65534) instead.
namespace unprivileged {

struct Run
{
    int exitCode = -1; // -1: the process did not start or did not end normally
    QByteArray output; // standard output and standard error together
};

[[nodiscard]] inline bool needed()
{
    return ::geteuid() == 0;
}

// Runs the program as nobody.
[[nodiscard]] inline Run run(const QString &program, const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("setpriv"),
        QStringList {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
            QStringLiteral("--clear-groups"), program}
            + arguments);
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit)
        return {-1, child.readAll()};
    return {child.exitCode(), child.readAll()};
}

// Runs the current test function, with the current data row, in this test program as nobody. True when it
// passed there and did not skip.
[[nodiscard]] inline bool rerunCurrentTest(QByteArray *output)
{
    const QByteArray function = QTest::currentTestFunction();
    const QByteArray tag = QTest::currentDataTag();
    const Run child =
        run(QCoreApplication::applicationFilePath(), {QString::fromLatin1(function + ':' + tag)});
    *output = child.output;
    const QByteArray name = "::" + function + '(' + tag + ')';
    bool passed = false;
    for (const QByteArray &line : child.output.split('\n')) {
        if (line.startsWith("SKIP   : "))
            return false;
        passed = passed || (line.startsWith("PASS   : ") && line.endsWith(name));
    }
    return child.exitCode == 0 && passed;
}

} // namespace unprivileged
