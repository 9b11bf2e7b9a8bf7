// The program's composition root: the one place that wires the libraries' hooks together.
#pragma once

// Installs every hook of the program, in the order docs/architecture.md lists; first in main.
void AppInstallHooks();
