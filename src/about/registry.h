#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

// Read access to the registry through its code-page functions: key paths, value names and the bytes of
// string values are in the system's code page. Free of Qt, so that the Windows implementation also builds
// and runs on its own.
namespace registry {

// Root key handles as the Windows API numbers them.
constexpr std::uint32_t ClassesRoot = 0x80000000;
constexpr std::uint32_t CurrentUser = 0x80000001;
constexpr std::uint32_t LocalMachine = 0x80000002;

// Value types.
constexpr std::uint32_t TypeString = 1; // REG_SZ
constexpr std::uint32_t TypeNumber = 4; // REG_DWORD, little-endian

class Reader
{
public:
    using Handle = std::uintptr_t;

    virtual ~Reader() = default;

    // Opens keyPath under the root key for reading. False when the key is missing or cannot be read.
    virtual bool open(std::uint32_t root, const std::string &keyPath, Handle &key) = 0;
    // Reads the value valueName of an open key into buffer. On success, type is the value's type and
    // written the number of bytes put into buffer. A value larger than the buffer fails.
    virtual bool query(Handle key, const std::string &valueName, std::uint32_t &type,
        std::span<unsigned char> buffer, std::size_t &written) = 0;
    virtual void close(Handle key) = 0;
};

// The platform's registry: the Windows registry on Windows; elsewhere a registry that has no keys.
[[nodiscard]] std::unique_ptr<Reader> createSystemReader();

} // namespace registry
