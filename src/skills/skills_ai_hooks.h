// What the skill code answers the late brains: the corpses a skill or a pet would use, row
// 102's missile with its weapon bonus, who may take state 110, and a captive's call to the
// client of a player. The quest questions are left as they are (no quest code answers them).
#pragma once

// Off clears only the entries it set.
void SkillsInstallAiHooks(bool on);
