#include "about/sysinfo.h"

#include "about/aboutplatform.h"
#include "about/registryvalue.h"

using namespace Qt::StringLiterals;

namespace sysinfo {

namespace {

std::string systemCodePage(const QString &text)
{
    return text.toLocal8Bit().toStdString();
}

} // namespace

bool GetKeyValue(registry::Reader &registry, std::uint32_t KeyRoot, const QString &KeyName,
    const QString &SubKeyRef, QString &KeyVal)
{
    std::string text;
    switch (registry::readValueText(
        registry, KeyRoot, systemCodePage(KeyName), systemCodePage(SubKeyRef), text)) {
    case registry::ValueText::NotFound:
        KeyVal.clear();
        return false;
    case registry::ValueText::Read:
        KeyVal = QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
        break;
    case registry::ValueText::NoText:
        break; // KeyVal stays as it was passed
    }
    return true;
}

bool findAndStart(AboutPlatform &platform)
{
    QString path;
    if (!GetKeyValue(platform.registry(), registry::LocalMachine,
            u"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"_s, u"PATH"_s, path)) {
        if (!GetKeyValue(platform.registry(), registry::LocalMachine,
                u"SOFTWARE\\Microsoft\\Shared Tools Location"_s, u"MSINFO"_s, path))
            return false;
        const QString tool = path + u"\\MSINFO32.EXE"_s;
        if (!platform.fileExists(tool))
            return false;
        path = tool;
    }
    return platform.startProgram(path);
}

} // namespace sysinfo
