// Joins the automap to the in-game UI and the client: the panel's draw and key rows, the
// options menu's settings, the key commands, and the client's act-load, frame and level
// builder callbacks; also the play script's `automap` verb.
#pragma once

void AutomapInstall();
// The play script's verbs, registered before a script is read.
void AutomapRegisterPlayVerbs();
// The play verb's line for the current state.
const char* AutomapDescribe();
