// mxtool play: runs the game from a script, headless, on a clock of its own. `--record FILE`
// arms the client's recording into FILE, `--replay FILE` plays FILE back; a replay that goes
// apart from its recording ends the run with status 1.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/composition.h"
#include "app/record_play.h"
#include "command.h"

extern const char* const kMxPlayReference;

namespace
{
int sPlay(int argc, char** argv)
{
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (std::strcmp(argv[i], "--help") == 0)
        {
            std::fputs(kMxPlayReference, stdout);
            return 0;
        }
    std::vector<char*> args;
    std::vector<char*> client;
    const char* record = nullptr;
    bool replay = false;
    for (int i = 0; i < argc; ++i)
    {
        const bool rec = std::strcmp(argv[i], "--record") == 0, rep = std::strcmp(argv[i], "--replay") == 0;
        if ((rec || rep) && i + 1 < argc && !record)
        {
            record = argv[++i];
            replay = rep;
            continue;
        }
        args.push_back(argv[i]);
    }
    // The game changes its folder before it writes the recording: a relative name is taken
    // from the folder the command was started in, for the recording as for the replay.
    std::string path;
    if (record)
    {
        std::error_code error;
        path = std::filesystem::absolute(record, error).string();
        AppPlaySetRecordFile(error ? record : path.c_str(), replay);
    }
    const int status = PlayMain(static_cast<int>(args.size()), args.data(), AppRunShell, AppPlayServices());
    return AppPlayReplayDesynced() ? 1 : status;
}
} // namespace

MX_COMMAND(play, "play",
           "play SCRIPT [--shots DIR] [--seconds N] [--null-renderer] [--record FILE | --replay FILE] "
           "[-- MORVEX2_OPTIONS...]",
           sPlay);
