// Alerts and the debugger console over the process's error output.
#include "platform/message_box.h"

#include <cstdio>

int MessageBox(HANDLE, const char* text, const char* caption, UINT)
{
    if (caption && *caption)
        std::fprintf(stderr, "%s: %s\n", caption, text ? text : "");
    else
        std::fprintf(stderr, "%s\n", text ? text : "");
    std::fflush(stderr);
    return IDOK;
}

void EmuDebuggerWrite(const char* text)
{
    std::fprintf(stderr, "%s\n", text ? text : "");
    std::fflush(stderr);
}
