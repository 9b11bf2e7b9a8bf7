// The think, init and switch functions of the AI rows, named by their row. Each takes the
// game, the monster and the entry's context; the result is not read by the entry.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct AiThinkContext;

#define MX_AI_FN(name) std::int32_t name(SGAMEDATA* game, Unit* unit, AiThinkContext* context)

MX_AI_FN(AiThink0);
MX_AI_FN(AiThink1);
MX_AI_FN(AiSpecialThink2);
MX_AI_FN(AiSwitch61);
MX_AI_FN(AiSwitch65);

// Plain melee rows.
MX_AI_FN(AiThink2);
MX_AI_FN(AiThink3);
MX_AI_FN(AiThink7);
MX_AI_FN(AiThink9);
MX_AI_FN(AiThink10);
MX_AI_FN(AiThink12);
MX_AI_FN(AiThink18);
MX_AI_FN(AiThink19);
MX_AI_FN(AiThink21);
MX_AI_FN(AiThink38);
MX_AI_FN(AiThink47);
MX_AI_FN(AiThink69);
MX_AI_FN(AiThink72);
MX_AI_FN(AiThink75);
MX_AI_FN(AiThink146);

#undef MX_AI_FN
