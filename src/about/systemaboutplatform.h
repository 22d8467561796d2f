#pragma once

#include "about/aboutplatform.h"

#include <memory>

// The real platform: the system's registry, its files, its processes and its desktop services.
class SystemAboutPlatform final : public AboutPlatform
{
public:
    SystemAboutPlatform();
    ~SystemAboutPlatform() override;

    registry::Reader &registry() override { return *m_registry; }
    [[nodiscard]] bool fileExists(const QString &path) override;
    bool startProgram(const QString &path) override;
    void openAddress(const QString &address) override;

private:
    std::unique_ptr<registry::Reader> m_registry;
};
