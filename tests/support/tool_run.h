// Running mxtool from a test as a user runs it: its exit status and what it
// printed on each stream, captured through files in the test's folder.
#pragma once

#include <string>

#include "support/temp_dir.h"

struct ToolRun
{
    int status;
    std::string out;
    std::string err;
};

// The folder of mxtool and the test programs: MX_BIN_DIR when CTest sets it, else this program's.
std::string ToolBinDir();
std::string SlurpFile(const std::string& path);
// Runs "mxtool ARGS" through the shell (ARGS are quoted by the caller).
ToolRun RunMxtool(const TempDir& dir, const std::string& args);
// The path of mxtool beside the test programs.
std::string MxtoolPath();
// Runs a shell command; its exit status, or -1 when it did not exit.
int RunShell(const std::string& command);
// A loopback port that was free a moment ago: the kernel's pick for a socket then closed.
int FreeLoopbackPort();
