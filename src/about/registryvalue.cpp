/*
 * Turns one registry value into text. The key is opened, the value read into a fixed buffer and
 * the key closed again; the value's type then decides how the bytes become text. readKeyValue
 * folds the three outcomes into a bool, in which a value without a text still counts as read.
 */
#include "about/registryvalue.h"

#include <algorithm>
#include <array>

namespace registry {

namespace {

// "&h" and the bytes from the last to the first, two hexadecimal digits each.
std::string numberText(const std::string &bytes)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text = "&h";
    for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte) {
        // Where char is signed, a byte above 7F would be negative and index outside Digits, hence
        // the cast. The bytes 78 56 34 12 come out as &h12345678.
        const auto value = static_cast<unsigned char>(*byte);
        text += Digits[value >> 4];
        text += Digits[value & 0x0F];
    }
    return text;
}

} // namespace

ValueText readValueText(Reader &registry, std::uint32_t root, const std::string &keyName,
    const std::string &valueName, std::string &text)
{
    Reader::Handle key {};
    if (!registry.open(root, keyName, key))
        return ValueText::NotFound;

    std::array<unsigned char, ValueBufferSize> buffer {};
    std::uint32_t type = 0;
    std::size_t written = 0;
    const bool read = registry.query(key, valueName, type, buffer, written);
    // Closed before the result is looked at, so a failed read leaves no key open.
    registry.close(key);
    if (!read)
        return ValueText::NotFound;

    // The length is held to the buffer's size, so a larger reported length cannot read past it.
    std::string bytes(reinterpret_cast<const char *>(buffer.data()), std::min(written, buffer.size()));
    if (!bytes.empty() && bytes.back() == '\0')
        bytes.pop_back();

    switch (type) {
    case TypeString:
        text = bytes;
        return ValueText::Read;
    case TypeNumber:
        text = numberText(bytes);
        return ValueText::Read;
    default:
        return ValueText::NoText;
    }
}

bool readKeyValue(Reader &registry, std::uint32_t root, const std::string &keyName,
    const std::string &valueName, std::string &text)
{
    switch (readValueText(registry, root, keyName, valueName, text)) {
    case ValueText::NotFound:
        text.clear();
        return false;
    case ValueText::Read:
    case ValueText::NoText:
        break;
    }
    return true;
}

} // namespace registry
