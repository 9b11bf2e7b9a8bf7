#include "client/skills/skill_effects.h"

void ClientSkillsFillMonsterEffectsFurther(ClientSkillFnSlots, ClientSkillFnSlots) {}
