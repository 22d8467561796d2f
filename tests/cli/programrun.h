#pragma once

// The built program (SORVANE_PROGRAM) run as a script runs it, without a display, and the files it leaves.

#include <QDir>
#include <QProcess>
#include <QStringList>

#include <algorithm>

namespace programrun {

struct Run
{
    int status = -1; // -1: it did not end by itself
    QString out;
    QString err;
};

inline QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &name :
        {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("QT_QPA_PLATFORM")})
        environment.remove(name);
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return environment;
}

inline Run finish(QProcess &process)
{
    Run run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

inline Run sorvane(const QStringList &arguments, const QString &workingDirectory = {},
    const QProcessEnvironment &environment = withoutDisplay())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingDirectory);
    process.start(QStringLiteral(SORVANE_PROGRAM), arguments);
    return finish(process);
}

// The names an export writes: base_01.suffix ..., the number as wide as the count needs (two digits at
// least).
inline QStringList numbered(const QString &base, int count, const QString &suffix = QStringLiteral("png"))
{
    const int width = std::max(2, int(QString::number(count).size()));
    QStringList names;
    for (int n = 1; n <= count; ++n)
        names.append(QStringLiteral("%1_%2.%3").arg(base).arg(n, width, 10, QChar(u'0')).arg(suffix));
    return names;
}

inline QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace programrun
