// What the damage code needs of the monster, skill, pet and quest code, which sit
// beside or above it. Each hook is optional: without it the damage code does the least
// that stays honest (named per hook below) and the game goes on.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct DamageRecord;

struct CombatHooks
{
    // Monster type flags; without: no monster has any.
    int (*monsterHasTypeFlag)(Unit* monster, std::int32_t flag);
    // The monster's AI target; without: none.
    Unit* (*aiTarget)(Unit* monster);
    // The player's pet of a pet type; without: none.
    Unit* (*findPet)(SGAMEDATA* game, Unit* player, std::int32_t petType);
    // 1 when the monster is among the player's pets; without: never.
    int (*isPetOf)(SGAMEDATA* game, Unit* player, Unit* monster);
    void (*onPetDeath)(SGAMEDATA* game, Unit* player, Unit* pet);
    // Monster modifiers.
    void (*monsterModsOnDamage)(SGAMEDATA* game, Unit* attacker);
    void (*monsterModsOnHitOutcome)(SGAMEDATA* game, Unit* defender, Unit* attacker);
    void (*monsterRollDoubleDamage)(Unit* attacker, Unit* defender, DamageRecord* record);
    // Monster modes; without: the mode is set on the record and the unit marked updated.
    void (*setMonsterMode)(SGAMEDATA* game, Unit* monster, std::uint32_t mode, Unit* target);
    void (*setHitReaction)(Unit* monster, std::int32_t value);
    int (*isMonsterUnit)(Unit* monster); // without: every monster counts
    // Skills.
    std::int32_t (*weaponTypeBonus)(Unit* unit, Unit* item, std::int32_t kind); // without: 0
    void (*selectAttackWeapon)(Unit* attacker, std::int32_t select);
    void (*restoreWeapon)(Unit* attacker, std::int32_t select);
    void (*applyThorns)(SGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* record);
    void (*removeStatesOnHit)(Unit* unit);
    void (*applyStateSkill)(SGAMEDATA* game, Unit* defender, Unit* source, std::int32_t state,
                            std::int32_t length);
    void (*setSkillDamage)(Unit* unit, std::int32_t skill, std::int32_t level, DamageRecord* record);
    void (*rollSkillDamage)(Unit* unit, DamageRecord* record, std::int32_t skill, std::int32_t level);
    // Items.
    void (*wearDurability)(SGAMEDATA* game, Unit* owner, Unit* item);
    // Hirelings: the experience factor of the hireling row of a pet, -1 without a row.
    std::int32_t (*hirelingExpFactor)(SGAMEDATA* game, Unit* hireling);
    void (*hirelingLevelUp)(SGAMEDATA* game, Unit* owner, Unit* hireling);
    // Messages and quests.
    void (*sendStat)(SGAMEDATA* game, Unit* player, Unit* unit, std::int32_t stat);
    void (*queueSound)(SGAMEDATA* game, Unit* unit, Unit* listener, std::int32_t sound);
    void (*questsMonsterKilled)(SGAMEDATA* game, Unit* killer, Unit* victim);
    // Lands an area hit on a unit (the missile code's delivery); without: the record is
    // applied and the outcome resolved directly.
    void (*deliverHit)(SGAMEDATA* game, Unit* source, Unit* unit, DamageRecord* record);
};

// Installs the hooks (copied); null clears them all.
void CombatSetHooks(const CombatHooks* hooks);
const CombatHooks& CombatGetHooks();
