// Hooks the skill framework into the server and the monster code: the skill steps of player
// and monster modes, the check of a client's skill commands, the skill-side combat hooks, the
// missile services that are the framework's, and the timed events of kinds 5, 8 and 9 for
// players and monsters. Runs after MonstersInstall; running it again changes nothing.
#pragma once

void SkillsInstall();
// Puts the server back to having no skill code (tests).
void SkillsUninstall();
