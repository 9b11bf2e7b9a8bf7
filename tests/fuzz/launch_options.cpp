// Fuzz target: any bytes as a command line through the start-state matcher and the option parser,
// and as 8-bit text of each script through the conversion to 16-bit text and back.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "shell/launch_settings.h"
#include "shell/text_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Refusals go to the error output; a fuzzer would drown in them.
    static std::FILE* quiet = std::freopen("/dev/null", "w", stderr);
    (void)quiet;
    const std::string line(reinterpret_cast<const char*>(data), size);
    LaunchSettings settings{};
    if (LaunchStartState(line.c_str(), 4) >= START_STATE_COUNT)
        __builtin_trap();
    ParseLaunchOptions(&settings, line.c_str());
    // The texts stay terminated inside their fields whatever came in.
    if (strnlen(settings.NAME, sizeof settings.NAME) == sizeof settings.NAME ||
        strnlen(settings.GameDescription, sizeof settings.GameDescription) == sizeof settings.GameDescription)
        __builtin_trap();
    for (int script : {0, 1, 3})
    {
        char16_t wide[64];
        const std::size_t n = ConvertTextToUnicode(line.data(), wide, size, sizeof wide, script);
        if (n >= 64 || wide[n] != 0)
            __builtin_trap();
        char back[48];
        ConvertInputTextToUnicode(wide, back, n, sizeof back, script);
        CountScriptCharacters(line.data(), size, script);
    }
    return 0;
}
