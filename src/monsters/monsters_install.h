// Hooks the monster library into the server: the monster unit type, the monster event
// class, the combat hooks that are the monsters', and a test command that places one.
// Runs after GameServerInit; running it again changes nothing.
#pragma once

void MonstersInstall();
// Puts the server back to having no monster code (tests).
void MonstersUninstall();
