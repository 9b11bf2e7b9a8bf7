// Fuzz target: any bytes stored as the "CmdLine" preference with "UseCmdLine" set, read back as
// the start's command line and parsed; the line and the settings' texts stay inside their fields.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/registry.h"
#include "shell/launch_settings.h"
#include "support/temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static std::FILE* quiet = std::freopen("/dev/null", "w", stderr);
    (void)quiet;
    static TempDir dir;
    static const int configured = setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    (void)configured;
    std::string stored(reinterpret_cast<const char*>(data), size);
    ZRegSaveString(LAUNCH_PREF_KEY, "CmdLine", 0, stored.c_str());
    ZRegSaveValue(LAUNCH_PREF_KEY, "UseCmdLine", 0, 1);
    char line[LAUNCH_STORED_LINE_MAX + 16];
    std::memset(line, 'x', sizeof line);
    LaunchChooseCommandLine("", line, LAUNCH_STORED_LINE_MAX);
    if (strnlen(line, LAUNCH_STORED_LINE_MAX) == LAUNCH_STORED_LINE_MAX || line[LAUNCH_STORED_LINE_MAX] != 'x')
        __builtin_trap();
    LaunchSettings settings{};
    if (LaunchStartState(line, 4) >= START_STATE_COUNT)
        __builtin_trap();
    ParseLaunchOptions(&settings, line);
    if (strnlen(settings.NAME, sizeof settings.NAME) == sizeof settings.NAME ||
        strnlen(settings.REALM, sizeof settings.REALM) == sizeof settings.REALM)
        __builtin_trap();
    // The stored line serves one start only.
    DWORD use = 1;
    if (!ZRegLoadValue(LAUNCH_PREF_KEY, "UseCmdLine", 0, &use) || use != 0)
        __builtin_trap();
    ZRegFreeAll();
    return 0;
}
