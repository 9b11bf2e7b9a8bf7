// mxtool play: runs the game from a script, headless, on a clock of its own.
#include "app/composition.h"
#include "command.h"

namespace
{
int sPlay(int argc, char** argv) { return PlayMain(argc, argv, AppRunShell, AppPlayServices()); }
} // namespace

MX_COMMAND(play, "play", "play SCRIPT [--shots DIR] [--seconds N] [--null-renderer] [-- MORVEX2_OPTIONS...]",
           sPlay);
