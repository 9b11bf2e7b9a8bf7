// The program's composition root: the one place that wires the libraries' hooks together.
#pragma once

#include "shell/play/play.h"

// Installs every hook of the program, in the order docs/architecture.md lists; first in main.
void AppInstallHooks();
// The program's run with a command line (program first): the hooks, then the shell.
int AppRunShell(const char* commandLine);
// What `mxtool play` hands the script's steps to.
PlayServices AppPlayServices();
