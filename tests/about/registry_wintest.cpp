// Runs the Windows registry reader against keys of its own under HKEY_CURRENT_USER, then removes them.
// Built with MinGW-w64 and run under Wine by run_registry_wintest.sh; free of Qt like the reader.

#include "about/registry.h"
#include "about/registryvalue.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

int passed = 0;
int failed = 0;

// Counts and prints a result without stopping, so that the checks after a failed one still run.
void check(bool ok, const std::string &what)
{
    std::printf("%s: %s\n", ok ? "PASS" : "FAIL", what.c_str());
    // The conditional yields the counter itself, so the increment lands in passed or failed.
    ++(ok ? passed : failed);
}

bool setValue(HKEY key, const char *name, DWORD type, const std::string &data)
{
    return RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE *>(data.data()),
               static_cast<DWORD>(data.size()))
        == ERROR_SUCCESS;
}

// REG_SZ data includes its closing zero, which size() counts only once it is appended: 1023
// letters make 1024 bytes.
std::string string(const std::string &text)
{
    return text + '\0';
}

// The bytes as they lie in memory, low byte first on Windows: 0x00ABCDEF is stored as EF CD AB 00.
std::string number(DWORD value)
{
    return {reinterpret_cast<const char *>(&value), sizeof value};
}

struct Case
{
    const char *what;
    std::string keyPath;
    const char *valueName;
    bool found;
    std::string text; // after the call; every call passes "before"
};

} // namespace

int main()
{
    std::printf("registry test started\n");
    // Redirected output is buffered; the flush gets this line out even if a later call crashes.
    std::fflush(stdout);

    // The process id keeps two runs at the same time from sharing a key.
    const std::string keyPath = "Software\\Sorvane registry test " + std::to_string(GetCurrentProcessId());
    HKEY key = nullptr;
    if (RegCreateKeyExA(
            HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
        != ERROR_SUCCESS) {
        std::printf("FAIL: cannot create the test key\n");
        return 1;
    }
    // The chain stops at the first value that cannot be written, and one check below reports the
    // whole preparation.
    const bool prepared = setValue(key, "String", REG_SZ, string("C:\\Tools\\MSINFO32.EXE"))
        && setValue(key, "Number", REG_DWORD, number(0x0102A0B0))
        && setValue(key, "Small number", REG_DWORD, number(0x00ABCDEF))
        && setValue(key, "Binary", REG_BINARY, "\x01\x02\x03")
        && setValue(key, "String of 1024 bytes", REG_SZ, string(std::string(1023, 'a')))
        && setValue(key, "Binary of 1024 bytes", REG_BINARY, std::string(1024, 'b'))
        && setValue(key, "Binary of 1025 bytes", REG_BINARY, std::string(1025, 'b'))
        && setValue(key, "Long string", REG_SZ, string(std::string(1500, 'c')));
    RegCloseKey(key);
    check(prepared, "test values written");

    // The sizes lie on both sides of 1024 bytes: 1023 letters and their zero must be read, 1025 or
    // 1501 bytes refused. A value of another type counts as found but leaves "before" in place,
    // whereas a failed read must empty the text.
    const std::vector<Case> cases {
        {"string", keyPath, "String", true, "C:\\Tools\\MSINFO32.EXE"},
        {"number", keyPath, "Number", true, "&h0102A0B0"},
        {"number whose top byte is zero", keyPath, "Small number", true, "&hABCDEF"},
        {"other type keeps the caller's text", keyPath, "Binary", true, "before"},
        {"string of 1024 bytes", keyPath, "String of 1024 bytes", true, std::string(1023, 'a')},
        {"other type of 1024 bytes", keyPath, "Binary of 1024 bytes", true, "before"},
        {"other type over 1024 bytes", keyPath, "Binary of 1025 bytes", false, ""},
        {"string over 1024 bytes", keyPath, "Long string", false, ""},
        {"missing value", keyPath, "Nothing", false, ""},
        {"missing key", keyPath + "\\Missing", "String", false, ""},
    };
    const auto reader = registry::createSystemReader();
    for (const Case &c : cases) {
        // Set anew for each case, so that a text left untouched can be told from one that was
        // emptied.
        std::string text = "before";
        const bool found =
            registry::readKeyValue(*reader, registry::CurrentUser, c.keyPath, c.valueName, text);
        // Only the first 40 bytes are printed, which keeps the long values readable; the size
        // shows the rest.
        check(found == c.found && text == c.text,
            std::string(c.what) + " (found " + (found ? "true" : "false") + ", " + std::to_string(text.size())
                + " bytes: \"" + text.substr(0, 40) + "\")");
    }

    // RegDeleteKeyA refuses a key that has subkeys; the test creates none, so one call is enough.
    check(RegDeleteKeyA(HKEY_CURRENT_USER, keyPath.c_str()) == ERROR_SUCCESS, "test key removed");
    HKEY left = nullptr;
    check(RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &left) == ERROR_FILE_NOT_FOUND,
        "test key gone");

    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
