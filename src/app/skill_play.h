// The play verbs of the client's skills (`cast`, `skillfx`).
#pragma once

void AppRegisterSkillPlayVerbs();
