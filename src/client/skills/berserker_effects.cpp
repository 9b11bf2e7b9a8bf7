#include "client/skills/skill_effects.h"

void ClientSkillsFillBerserkerEffects(ClientSkillFnSlots, ClientSkillFnSlots) {}
