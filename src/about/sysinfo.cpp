/*
 * Reads registry values for callers that use Qt strings, and starts the system information tool
 * from what it finds. findAndStart first takes a record that holds the tool's whole path; when
 * that cannot be read, it takes a folder from a second record and adds the program's name.
 */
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

bool getKeyValue(registry::Reader &registry, std::uint32_t root, const QString &keyName,
    const QString &valueName, QString &value)
{
    std::string text;
    switch (
        registry::readValueText(registry, root, systemCodePage(keyName), systemCodePage(valueName), text)) {
    case registry::ValueText::NotFound:
        value.clear();
        return false;
    case registry::ValueText::Read:
        value = QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
        break;
    case registry::ValueText::NoText:
        break; // value stays as it was passed
    }
    return true;
}

bool findAndStart(AboutPlatform &platform)
{
    QString path;
    if (!getKeyValue(platform.registry(), registry::LocalMachine,
            u"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"_s, u"PATH"_s, path)) {
        if (!getKeyValue(platform.registry(), registry::LocalMachine,
                u"SOFTWARE\\Microsoft\\Shared Tools Location"_s, u"MSINFO"_s, path))
            return false;
        const QString tool = path + u"\\MSINFO32.EXE"_s;
        // The path put together here is a guess from the folder, so it is checked before it
        // replaces path.
        if (!platform.fileExists(tool))
            return false;
        path = tool;
    }
    // path is still empty when a record was read but gave no text; SystemAboutPlatform refuses to
    // start an empty path.
    return platform.startProgram(path);
}

} // namespace sysinfo
