// A program run in the background from a test, through the shell: its output, its process id and
// its exit status in files of the test's folder, so a test can read what it printed while it runs.
#pragma once

#include <string>

#include "support/temp_dir.h"

struct BackgroundRun
{
    std::string out, pid, rc;
    // Starts "sh -c COMMAND" with both streams into NAME.txt; false when the shell did not start it.
    bool Start(const TempDir& dir, const std::string& name, const std::string& command);
    // The port of the first "listening on 127.0.0.1:N" within 60 s, -1 when none came or the
    // program ended first.
    int AwaitListening() const;
    // Asks it to end (SIGTERM to its own id) and waits for it; its output.
    std::string Stop() const;
    // Waits up to three minutes for it to end; its output.
    std::string Wait() const;
    // Its exit status, -1 while it runs.
    int Status() const;
};
