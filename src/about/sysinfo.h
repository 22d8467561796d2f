#pragma once

#include <QString>

#include <cstdint>

class AboutPlatform;

namespace registry {
class Reader;
}

// Finding and starting the operating system's system information tool.
namespace sysinfo {

// Reads one registry value as text; see registry::readKeyValue. The names go to the registry in the
// system's code page, and the text read comes back from it.
bool getKeyValue(registry::Reader &registry, std::uint32_t root, const QString &keyName,
    const QString &valueName, QString &value);

// Looks the tool up where its installation records it and starts it. False when it is not available:
// neither record can be read, the recorded folder holds no tool, or the tool does not start.
bool findAndStart(AboutPlatform &platform);

} // namespace sysinfo
