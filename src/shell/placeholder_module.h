// A stand-in for a module this build does not have (the launcher in a build without it): it says so
// once, keeps the window answering (the pump runs, so scripted runs and the shell's keys work) and
// ends the program when it is asked to quit.
#pragma once

#include "shell/module_loop.h"

ModuleTableRow ShellPlaceholderLauncherRow();
