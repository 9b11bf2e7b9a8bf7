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
// Whether a command's name is the two words first and second.
bool sTwoWordName(const char* name, const char* first, const char* second)
{
    const char* space = std::strchr(name, ' ');
    if (!space)
        return false;
    const std::size_t n = std::size_t(space - name);
    return std::strncmp(name, first, n) == 0 && first[n] == 0 && std::strcmp(space + 1, second) == 0;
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
    // A command named by two words ("online serve") lets several files share the first word;
    // it is matched before a one-word command and is handed its arguments from the first word.
    const MxCommand* command = nullptr;
    for (int i = 0; i < sCommands().count && !command; ++i)
        if (argc >= 3 && sTwoWordName(sCommands().commands[i]->name, argv[1], argv[2]))
            command = sCommands().commands[i];
    for (int i = 0; i < sCommands().count && !command; ++i)
        if (std::strcmp(sCommands().commands[i]->name, argv[1]) == 0)
            command = sCommands().commands[i];
    if (command)
    {
        const int status = command->run(argc - 1, argv + 1);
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
