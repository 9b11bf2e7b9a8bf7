// mxtool's commands register themselves: each command file defines one
// MxCommand with MX_COMMAND, and main dispatches on the first argument.
#pragma once

#include <cstdlib>

struct MxCommand
{
    const char* name;                  // first argument, e.g. "zoq" or "crc32"
    const char* usage;                 // one line shown by `mxtool help`
    int (*run)(int argc, char** argv); // argv[0] is the command's name; returns the exit status
};

void MxRegisterCommand(const MxCommand* command);

struct MxCommandRegistrar
{
    explicit MxCommandRegistrar(const MxCommand* command) { MxRegisterCommand(command); }
};

#define MX_COMMAND(ident, name, usage, fn)                                                                        \
    static const MxCommand ident##_command{name, usage, fn};                                                      \
    static MxCommandRegistrar ident##_registrar(&ident##_command)

// A whole decimal number from lo to hi, the whole argument; false leaves out as it was.
inline bool MxNumberArg(const char* text, long lo, long hi, long* out)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}
