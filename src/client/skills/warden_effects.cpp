#include "client/skills/skill_effects.h"

void ClientSkillsFillWardenEffects(ClientSkillFnSlots, ClientSkillFnSlots) {}
