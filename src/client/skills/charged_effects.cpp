#include "client/skills/skill_effects.h"

void ClientSkillsFillChargedEffects(ClientSkillFnSlots, ClientSkillFnSlots) {}
