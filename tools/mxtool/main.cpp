// mxtool: our data tool. Every failure is a one-line error on stderr and a
// non-zero exit status.
#include <csignal>
#include <cstdio>
#include <cstring>

#include "base/startup.h"
#include "command.h"

namespace
{
constexpr int kMaxCommands = 64;
struct CommandTable
{
    const MxCommand* commands[kMaxCommands];
    int count;
};
CommandTable& sCommands()
{
    static CommandTable table{};
    return table;
}

int sUsage(FILE* out)
{
    std::fprintf(out, "usage: mxtool COMMAND [ARGS]\n");
    for (int i = 0; i < sCommands().count; ++i)
        std::fprintf(out, "  %s\n", sCommands().commands[i]->usage);
    return out == stdout ? 0 : 2;
}
// A command's name is one word, or two ("online client"), each taking one argument; the words
// it took, 0 when it does not match.
int sMatches(const char* name, int argc, char** argv)
{
    const char* blank = std::strchr(name, ' ');
    if (!blank)
        return std::strcmp(name, argv[1]) == 0 ? 1 : 0;
    const std::size_t first = static_cast<std::size_t>(blank - name);
    if (argc < 3 || std::strlen(argv[1]) != first || std::strncmp(name, argv[1], first) != 0)
        return 0;
    return std::strcmp(blank + 1, argv[2]) == 0 ? 2 : 0;
}
} // namespace

void MxRegisterCommand(const MxCommand* command)
{
    CommandTable& table = sCommands();
    if (table.count < kMaxCommands)
        table.commands[table.count++] = command;
}

int main(int argc, char** argv)
{
    MacStartupTouch();
    if (argc < 2)
        return sUsage(stderr);
    if (std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0)
        return sUsage(stdout);
    // A reader that goes away (`| head`) makes a write fail instead of ending the process, so
    // a command still removes what it staged; the lost output is the status.
    std::signal(SIGPIPE, SIG_IGN);
    for (int i = 0; i < sCommands().count; ++i)
        if (int words = sMatches(sCommands().commands[i]->name, argc, argv))
        {
            const int status = sCommands().commands[i]->run(argc - words, argv + words);
            if (std::fflush(stdout) != 0 || std::ferror(stdout))
            {
                std::fprintf(stderr, "mxtool %s: the output could not be written\n", argv[1]);
                return status ? status : 1;
            }
            return status;
        }
    std::fprintf(stderr, "mxtool: unknown command '%s'\n", argv[1]);
    return 2;
}
