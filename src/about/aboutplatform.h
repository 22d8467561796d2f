#pragma once

#include "about/registry.h"

class QString;

// What the About dialog needs of the platform. The dialog only reads: the registry, whether a file
// exists, and it starts the system information tool or hands an address to the desktop.
class AboutPlatform
{
public:
    virtual ~AboutPlatform() = default;

    virtual registry::Reader &registry() = 0;
    [[nodiscard]] virtual bool fileExists(const QString &path) = 0;
    // Starts the program file as a new process, its window shown normally and activated.
    // False when it cannot be started.
    virtual bool startProgram(const QString &path) = 0;
    // Opens a web address in the desktop's browser; whatever happens is not reported.
    virtual void openAddress(const QString &address) = 0;
};
