/*
 * Answers registry reads from maps: open() gives a stored key a new handle, query() finds the
 * key's values through it, and close() forgets it, counting handles that were not open.
 */
#include "fakeregistry.h"

#include <algorithm>

bool FakeRegistry::open(std::uint32_t root, const std::string &keyPath, Handle &key)
{
    if (!m_keys.contains({root, keyPath}))
        return false;
    key = m_nextHandle++;
    m_open[key] = {root, keyPath};
    return true;
}

bool FakeRegistry::query(Handle key, const std::string &valueName, std::uint32_t &type,
    std::span<unsigned char> buffer, std::size_t &written)
{
    const auto opened = m_open.find(key);
    if (opened == m_open.end())
        return false;
    const auto &values = m_keys.at(opened->second);
    const auto value = values.find(valueName);
    // Checked before anything is written, so a refused query leaves all three outputs untouched.
    if (value == values.end() || value->second.bytes.size() > buffer.size())
        return false;
    type = value->second.type;
    written = value->second.bytes.size();
    std::copy(value->second.bytes.begin(), value->second.bytes.end(), buffer.begin());
    return true;
}

void FakeRegistry::close(Handle key)
{
    if (m_open.erase(key) == 0)
        ++m_badCloses;
}
