/*
 * Answers the platform's questions through Qt's file, process and desktop services, and owns the
 * registry reader it creates.
 */
#include "about/systemaboutplatform.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

SystemAboutPlatform::SystemAboutPlatform()
    : m_registry(registry::createSystemReader())
{ }

SystemAboutPlatform::~SystemAboutPlatform() = default;

bool SystemAboutPlatform::fileExists(const QString &path)
{
    return QFileInfo(path).isFile();
}

bool SystemAboutPlatform::startProgram(const QString &path)
{
    // Detached, the program outlives this one; true means that it was started.
    return !path.isEmpty() && QProcess::startDetached(path, {});
}

void SystemAboutPlatform::openAddress(const QString &address)
{
    QDesktopServices::openUrl(QUrl(address));
}
