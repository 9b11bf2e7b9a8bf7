/*
 * Runs a shell command in the background and follows it through three files: its output, its
 * process id and its exit status. The status file is written last, once the command has ended, so
 * a non-empty one is the sign the polling loops stop on.
 */
#include "support/background_run.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "support/tool_run.h"

namespace
{
void sNap() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }
} // namespace

bool BackgroundRun::Start(const TempDir& dir, const std::string& name, const std::string& command)
{
    out = dir.file(name + ".txt");
    pid = dir.file(name + ".pid");
    rc = dir.file(name + ".rc");
    // The command stands inside single quotes, so it must contain none itself.
    return RunShell("sh -c '" + command + " >" + out + " 2>&1 & echo $! >" + pid + "; wait $!; echo $? >" + rc +
                    "' &") == 0;
}

int BackgroundRun::AwaitListening() const
{
    for (int i = 0; i < 1200; ++i)
    {
        // The added newline lets the first line of output match as well.
        const std::string text = "\n" + SlurpFile(out);
        if (const std::size_t at = text.find("\nlistening on "); at != std::string::npos)
            if (const int port = LoopbackPortIn(text.substr(at)); port > 0)
                return port;
        if (!SlurpFile(rc).empty())
            break;
        sNap();
    }
    return -1;
}

std::string BackgroundRun::Stop() const
{
    const std::string id = SlurpFile(pid);
    if (!id.empty() && SlurpFile(rc).empty())
        RunShell("kill -TERM " + id.substr(0, id.find('\n')) + " 2>/dev/null");
    return Wait();
}

std::string BackgroundRun::Wait() const
{
    for (int i = 0; i < 3600 && SlurpFile(rc).empty(); ++i)
        sNap();
    return SlurpFile(out);
}

int BackgroundRun::Status() const
{
    const std::string text = SlurpFile(rc);
    return text.empty() ? -1 : std::atoi(text.c_str());
}
