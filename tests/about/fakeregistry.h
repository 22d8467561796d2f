#pragma once

#include "about/registry.h"

#include <map>
#include <set>
#include <string>
#include <utility>

// An in-memory registry that behaves like the Windows one towards a reader: a value larger than the
// reader's buffer fails, a string is stored with its closing zero byte. It remembers which keys are open.
class FakeRegistry final : public registry::Reader
{
public:
    struct Value
    {
        std::uint32_t type = 0;
        std::string bytes;
    };

    void addKey(std::uint32_t root, const std::string &keyPath) { m_keys[{root, keyPath}]; }
    void setValue(std::uint32_t root, const std::string &keyPath, const std::string &name, Value value)
    {
        m_keys[{root, keyPath}][name] = std::move(value);
    }
    void setString(
        std::uint32_t root, const std::string &keyPath, const std::string &name, const std::string &text)
    {
        setValue(root, keyPath, name, {registry::TypeString, text + '\0'});
    }

    bool open(std::uint32_t root, const std::string &keyPath, Handle &key) override;
    bool query(Handle key, const std::string &valueName, std::uint32_t &type, std::span<unsigned char> buffer,
        std::size_t &written) override;
    void close(Handle key) override;

    [[nodiscard]] std::size_t openKeys() const { return m_open.size(); }
    [[nodiscard]] int badCloses() const { return m_badCloses; }

private:
    using KeyName = std::pair<std::uint32_t, std::string>;
    std::map<KeyName, std::map<std::string, Value>> m_keys;
    std::map<Handle, KeyName> m_open;
    Handle m_nextHandle = 1;
    int m_badCloses = 0;
};
