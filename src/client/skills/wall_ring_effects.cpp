#include "client/skills/skill_effects.h"

void ClientSkillsFillWallRingEffects(ClientSkillFnSlots, ClientSkillFnSlots) {}
