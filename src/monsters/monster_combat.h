// A monster's attack stats, recomputed for every mode it enters, the melee hit of its
// attack frame, its critical double damage and the life fraction the clients are sent.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct DamageRecord;

void MonsterSetAttackStats(Unit* unit, std::uint32_t mode);
void MonsterQueueMeleeHit(Unit* unit, SGAMEDATA* game);
void MonsterRollDoubleDamage(Unit* attacker, Unit* unit, DamageRecord* damage);
std::uint32_t MonsterGetLifeIn128ths(Unit* unit);
// The party bonus in 128ths of an expansion game by the player count at spawn.
std::int32_t MonsterGetPartyBonus(std::int32_t players);
// The difficulty's MonsterSkillBonus (0 without the row).
std::int32_t MonsterSkillBonus(const SGAMEDATA* game);
