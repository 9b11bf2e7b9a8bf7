#include "client/skills/skill_effects.h"

void ClientSkillsFillMonsterEffects(ClientSkillFnSlots, ClientSkillFnSlots) {}
