// What a think function reads of its monster, its target and its AI record, by the short
// names the brains are written in; each family of thinks adds its own steps on top.
#pragma once

#include <cstdint>

#include "monsters/ai/ai_table.h"
#include "monsters/ai/ai_tactics.h"
#include "monsters/ai/ai_util.h"
#include "server/game_table.h"

struct AiThinkView
{
    SGAMEDATA* game;
    Unit* unit;
    AiThinkContext* context;

    std::int32_t P(int n) const { return AiParamOf(game, unit, n); }
    std::int32_t Roll() const { return AiRoll(unit); }
    bool Chance(std::int32_t p) const { return Roll() < p; }
    Unit* T() const { return context->target; }
    std::int32_t D() const { return context->targetDistance; }
    bool Melee() const { return context->targetInMelee != 0; }
    std::int32_t& Param(int n) const { return context->controlRecord->param[n - 1]; }
    std::int32_t Frame() const { return static_cast<std::int32_t>(game->frameCount); }
    void Wait(std::int32_t n) const { AiTaticsStopAndIdle(game, unit, n); }
};
