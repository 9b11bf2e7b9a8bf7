#include "client/skills/skill_effects.h"

void ClientSkillsFillVolleyEffects(ClientSkillFnSlots, ClientSkillFnSlots) {}
