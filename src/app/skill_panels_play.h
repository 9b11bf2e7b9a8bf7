// The play verbs of the skill panels (`charskills`).
#pragma once

void AppRegisterSkillPanelVerbs();
