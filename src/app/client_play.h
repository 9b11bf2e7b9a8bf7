// The client's half of `mxtool play` and of the program's module table: the client module
// in the shell's table, its services from the libraries above it, the notes a run prints
// (client states as screens, the exit reason, levels and units) and the verbs `leave`,
// `where` and `units`. Part of the composition root.
#pragma once

#include <cstdint>
#include <string>

#include "shell/module_loop.h"

ModuleTableRow AppClientModuleRow();
// The client's services (tables, strings, the event pump), its sinks and its play verbs.
void AppWireClientModule();
// The verbs alone: a script is read before the program starts.
void AppRegisterClientPlayVerbs();
// The debug overlay's text in the UI library's smallest font.
void AppInstallDebugTextDrawer();

struct PlayStep;
// A verb's optional TYPE word (player monster object missile item warp) into value[0];
// without one, value[0] is `none`.
bool AppParsePlayUnitType(PlayStep* step, std::string* reason, std::int64_t none);
