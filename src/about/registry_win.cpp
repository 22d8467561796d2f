#include "about/registry.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// The Windows registry through its ANSI functions. Keys are opened for reading only: asking for more
// would be refused to ordinary users on the machine-wide keys the program reads.
namespace registry {

namespace {

HKEY rootKey(std::uint32_t root)
{
    // The predefined keys are 32-bit values, sign-extended to the width of a handle.
    return reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<LONG>(root)));
}

HKEY openKey(Reader::Handle key)
{
    return reinterpret_cast<HKEY>(key);
}

class WindowsRegistry final : public Reader
{
public:
    bool open(std::uint32_t root, const std::string &keyPath, Handle &key) override
    {
        HKEY opened = nullptr;
        if (RegOpenKeyExA(rootKey(root), keyPath.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
            return false;
        key = reinterpret_cast<Handle>(opened);
        return true;
    }

    bool query(Handle key, const std::string &valueName, std::uint32_t &type, std::span<unsigned char> buffer,
        std::size_t &written) override
    {
        DWORD valueType = 0;
        auto size = static_cast<DWORD>(buffer.size());
        if (RegQueryValueExA(openKey(key), valueName.c_str(), nullptr, &valueType, buffer.data(), &size)
            != ERROR_SUCCESS)
            return false;
        type = valueType;
        written = size;
        return true;
    }

    void close(Handle key) override { RegCloseKey(openKey(key)); }
};

} // namespace

std::unique_ptr<Reader> createSystemReader()
{
    return std::make_unique<WindowsRegistry>();
}

} // namespace registry
