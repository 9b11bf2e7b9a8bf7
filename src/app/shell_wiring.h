// The shell's seams to the UI library and the client: typed text follows the focused edit
// box, and a display switch is told to the client and the UI's video controls. Part of the
// program's composition root.
#pragma once

void AppInstallShellSeams();
