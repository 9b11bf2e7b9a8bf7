// Running mxtool from a test as a user runs it: its exit status and what it
// printed on each stream, captured through files in the test's folder.
#pragma once

#include <string>
#include <vector>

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
// The lines of a program's output that start with the prefix, in order.
std::vector<std::string> LinesStarting(const std::string& text, const std::string& prefix);
// Runs "mxtool ARGS" through the shell (ARGS are quoted by the caller).
ToolRun RunMxtool(const TempDir& dir, const std::string& args);
// The path of mxtool beside the test programs.
std::string MxtoolPath();
// Runs a shell command; its exit status, or -1 when it did not exit.
int RunShell(const std::string& command);
// The port of the first "127.0.0.1:N" in a server's output ("listening on 127.0.0.1:N"),
// -1 when there is none. Servers under test listen on port 0 and say what they got.
int LoopbackPortIn(const std::string& text);

// A loopback port where nothing listens, held for the object's life: a socket bound to a port
// of the kernel's choice that never listens, so connections to it are refused and no other
// process can take the port meanwhile.
class RefusingLoopbackPort
{
  public:
    RefusingLoopbackPort();
    ~RefusingLoopbackPort();
    RefusingLoopbackPort(const RefusingLoopbackPort&) = delete;
    RefusingLoopbackPort& operator=(const RefusingLoopbackPort&) = delete;
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = -1;
};
