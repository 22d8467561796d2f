#include "about/registry.h"

// Systems without a registry: no key can be opened, so every look-up reports that it found nothing.
namespace registry {

namespace {

class NoRegistry final : public Reader
{
public:
    bool open(std::uint32_t, const std::string &, Handle &) override { return false; }
    bool query(Handle, const std::string &, std::uint32_t &, std::span<unsigned char>, std::size_t &) override
    {
        return false;
    }
    void close(Handle) override { }
};

} // namespace

std::unique_ptr<Reader> createSystemReader()
{
    return std::make_unique<NoRegistry>();
}

} // namespace registry
