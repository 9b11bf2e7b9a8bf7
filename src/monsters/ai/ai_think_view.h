// What a think function reads of its monster, its target and its AI record, by the short
// names the brains are written in; each family of thinks adds its own steps on top.
#pragma once

#include <algorithm>
#include <cstdint>

#include "monsters/ai/ai_table.h"
#include "monsters/ai/ai_tactics.h"
#include "monsters/ai/ai_util.h"
#include "monsters/monster_modes.h"
#include "server/game_table.h"
#include "tables/monsters/monsters.h"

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

    // Skill columns 1-8: a column is set when it is 0 or more.
    std::int32_t SkillId(int n) const { return context->monStats ? context->monStats->nSkill[n - 1] : -1; }
    bool HasSkill(int n) const { return SkillId(n) >= 0; }
    std::uint32_t SkillMode(int n) const
    {
        return context->monStats ? context->monStats->nSkillMode[n - 1] : std::uint32_t{MONMODE_SKILL1};
    }
    void Cast(int n, Unit* u) const { AiTaticsUseSkill(game, unit, SkillMode(n), SkillId(n), u, 0, 0); }
    void CastAt(int n, std::int32_t x, std::int32_t y) const
    {
        AiTaticsUseSkill(game, unit, SkillMode(n), SkillId(n), nullptr, x, y);
    }
    void Strike(Unit* u) const { AiTaticsStartModeOnUnit(game, unit, MONMODE_ATTACK1, u); }
    void StartA2(Unit* u) const { AiTaticsStartModeOnUnit(game, unit, MONMODE_ATTACK2, u); }
    void MoveParams(std::int32_t type, std::int32_t speed, std::int32_t steps) const
    {
        AiTaticsSetMoveParams(unit, type, speed, steps);
    }
    std::uint8_t LowByte(int n) const { return static_cast<std::uint8_t>(P(n) & 0xFF); }
    // Run x 100 / Velocity - 100, held within 0-120; 0 without a velocity.
    std::int32_t RunBonus() const
    {
        const MonStatsRecord* row = context->monStats;
        if (!row || row->nVelocity <= 0)
            return 0;
        return std::min(std::max(row->nRun * 100 / row->nVelocity - 100, 0), 120);
    }
    // A move that did not start leaves no next think: wait instead.
    void OrWait(std::int32_t started, std::int32_t n) const
    {
        if (!started)
            Wait(n);
    }
};
