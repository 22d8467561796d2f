#pragma once

#include "about/aboutplatform.h"
#include "fakeregistry.h"

#include <QSet>
#include <QString>
#include <QStringList>

// The platform of the About dialog in memory: a registry, the files that exist, the programs that start,
// and records of what was asked, started and opened.
class FakeAboutPlatform final : public AboutPlatform
{
public:
    registry::Reader &registry() override { return fakeRegistry; }
    bool fileExists(const QString &path) override
    {
        filesAsked << path;
        return files.contains(path);
    }
    bool startProgram(const QString &path) override
    {
        started << path;
        return programs.contains(path);
    }
    void openAddress(const QString &address) override { addresses << address; }

    FakeRegistry fakeRegistry;
    QSet<QString> files;
    QSet<QString> programs;
    QStringList filesAsked;
    QStringList started;
    QStringList addresses;
};
