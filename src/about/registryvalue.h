#pragma once

#include "about/registry.h"

#include <cstdint>
#include <string>

namespace registry {

// The size of the buffer a value is read into; a longer value counts as not found.
constexpr std::size_t ValueBufferSize = 1024;

enum class ValueText {
    NotFound, // the key cannot be opened, or the value cannot be read into the buffer
    Read, // the value gave a text
    NoText, // the value was read, but its type gives no text
};

// Reads the value valueName of the key keyName under root. A string gives its bytes less a closing zero
// byte, a 32-bit number "&h" and its bytes in hexadecimal, most significant first. text is set only
// when the value gave a text.
ValueText readValueText(Reader &registry, std::uint32_t root, const std::string &keyName,
    const std::string &valueName, std::string &text);

// Reads the value valueName of the key keyName under root as text, in the system's code page, and
// reports whether it was read. A value whose type gives no text leaves text as it was passed; text is
// emptied when the key or the value cannot be read.
bool readKeyValue(Reader &registry, std::uint32_t root, const std::string &keyName,
    const std::string &valueName, std::string &text);

} // namespace registry
