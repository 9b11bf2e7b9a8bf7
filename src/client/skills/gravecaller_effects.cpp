#include "client/skills/skill_effects.h"

void ClientSkillsFillGravecallerEffects(ClientSkillFnSlots, ClientSkillFnSlots) {}
