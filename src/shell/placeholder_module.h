// Stand-ins for the modules this build does not have yet (the launcher, the client): each says so
// once, keeps the window answering (the pump runs, so scripted runs and the shell's keys work) and
// ends the program when it is asked to quit.
#pragma once

#include "shell/module_loop.h"

ModuleTableRow ShellPlaceholderLauncherRow();
ModuleTableRow ShellPlaceholderClientRow();
