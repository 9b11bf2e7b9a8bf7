#include "client/skills/skill_effects.h"

void ClientSkillsFillRangerEffects(ClientSkillFnSlots, ClientSkillFnSlots) {}
