// Skills items cast and the item-stat events (strike, struck, kill, death): elemental damage,
// hit reactions, life and mana gains, drains, slows, casts and the revive mark. The events
// are skill event table entries; the item code registers them per stat.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

// A skill cast through an item, without mana, delay or ownership. The unit's own target is
// put back afterwards. Out values: the target the target rule chose (type 6 and id -1, or
// the point, when none).
std::int32_t SkillItemCastSkill(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level,
                                Unit* target, std::int32_t x, std::int32_t y, std::uint32_t* outType,
                                std::uint32_t* outId, std::int32_t* outX, std::int32_t* outY, int itemEffect);
bool SkillItemCastSkillOnUnit(Unit* unit, std::int32_t skillId, std::int32_t level, Unit* target, int itemEffect);
bool SkillItemCastSkillAtXY(Unit* unit, std::int32_t skillId, std::int32_t level, std::int32_t x, std::int32_t y,
                            int itemEffect);

// 0 below level 2, then slope s[0] per level to 15, s[1] to 30, s[2] to 45, s[3] to 60, s[4] on.
std::int32_t SkillItemLevelScale(std::int32_t level, const std::int32_t slopes[5]);

// The revive mark's search for the player at the end of the holder's AI-target links: it
// stops at a unit met before or after this many steps, and then marks nothing.
inline constexpr int SKILLS_REVIVE_LINK_STEPS = 16;
Unit* SkillItemFindReviveMaster(Unit* holder);

// Event kind 6: a missile hit (several chances are lower for it).
inline constexpr std::uint8_t SKILLS_EVENT_MISSILE_HIT = 6;
// The unit event kind of the revive mark.
inline constexpr std::uint8_t SKILLS_EVENT_REVIVE = 13;

// The event functions of the skill event table (entries 6-21 and 28-31).
std::int32_t SkillItemElementalEvent6(SGAMEDATA* game, std::uint8_t kind, Unit* holder, Unit* other,
                                      std::int32_t value, std::uint32_t key, std::uint32_t);
std::int32_t SkillItemHitReactionEvent(SGAMEDATA* game, std::uint8_t kind, Unit* holder, Unit* other,
                                       std::int32_t value, std::uint32_t key, std::uint32_t);
std::int32_t SkillItemElementalEvent10(SGAMEDATA* game, std::uint8_t kind, Unit* holder, Unit* other,
                                       std::int32_t value, std::uint32_t key, std::uint32_t);
std::int32_t SkillItemElementalEvent11(SGAMEDATA* game, std::uint8_t kind, Unit* holder, Unit* other,
                                       std::int32_t value, std::uint32_t key, std::uint32_t);
std::int32_t SkillItemElementalEvent12(SGAMEDATA* game, std::uint8_t kind, Unit* holder, Unit* other,
                                       std::int32_t value, std::uint32_t key, std::uint32_t);
std::int32_t SkillItemManaFromDamageEvent(SGAMEDATA* game, std::uint8_t kind, Unit* holder, Unit* other,
                                          std::int32_t value, std::uint32_t key, std::uint32_t);
std::int32_t SkillItemDrainEvent(SGAMEDATA* game, std::uint8_t kind, Unit* holder, Unit* other, std::int32_t value,
                                 std::uint32_t key, std::uint32_t);
std::int32_t SkillItemManaOnEvent(SGAMEDATA* game, std::uint8_t kind, Unit* holder, Unit* other,
                                  std::int32_t value, std::uint32_t key, std::uint32_t);
std::int32_t SkillItemLifeOnDemonEvent(SGAMEDATA* game, std::uint8_t kind, Unit* holder, Unit* other,
                                       std::int32_t value, std::uint32_t key, std::uint32_t);
std::int32_t SkillItemSlowEvent(SGAMEDATA* game, std::uint8_t kind, Unit* holder, Unit* other, std::int32_t value,
                                std::uint32_t key, std::uint32_t);
std::int32_t SkillItemCastOnEvent(SGAMEDATA* game, std::uint8_t kind, Unit* holder, Unit* other,
                                  std::int32_t value, std::uint32_t key, std::uint32_t);
std::int32_t SkillItemCastOnHitEvent(SGAMEDATA* game, std::uint8_t kind, Unit* holder, Unit* other,
                                     std::int32_t value, std::uint32_t key, std::uint32_t);
std::int32_t SkillItemLifeOnEvent(SGAMEDATA* game, std::uint8_t kind, Unit* holder, Unit* other,
                                  std::int32_t value, std::uint32_t key, std::uint32_t);
std::int32_t SkillItemMarkEvent(SGAMEDATA* game, std::uint8_t kind, Unit* holder, Unit* other, std::int32_t value,
                                std::uint32_t key, std::uint32_t);
std::int32_t SkillItemCastEvent(SGAMEDATA* game, std::uint8_t kind, Unit* holder, Unit* other, std::int32_t value,
                                std::uint32_t key, std::uint32_t);
std::int32_t SkillItemFearEvent(SGAMEDATA* game, std::uint8_t kind, Unit* holder, Unit* other, std::int32_t value,
                                std::uint32_t key, std::uint32_t);
std::int32_t SkillItemCurseEvent(SGAMEDATA* game, std::uint8_t kind, Unit* holder, Unit* other, std::int32_t value,
                                 std::uint32_t key, std::uint32_t);
std::int32_t SkillItemFreezeEvent(SGAMEDATA* game, std::uint8_t kind, Unit* holder, Unit* other,
                                  std::int32_t value, std::uint32_t key, std::uint32_t);
std::int32_t SkillItemCrushEvent(SGAMEDATA* game, std::uint8_t kind, Unit* holder, Unit* other, std::int32_t value,
                                 std::uint32_t key, std::uint32_t);
std::int32_t SkillItemReviveEvent(SGAMEDATA* game, std::uint8_t kind, Unit* holder, Unit* other,
                                  std::int32_t value, std::uint32_t key, std::uint32_t);
// The revive mark's unit event (kind 13, when the marked monster's death ends): the class
// (argument 1) rises on the corpse's spot, bound to the player (argument 2, its id).
std::int32_t SkillItemReviveHandler(SGAMEDATA* game, std::uint8_t kind, Unit* corpse, Unit* other,
                                    std::int32_t value, std::uint32_t monsterClass, std::uint32_t playerId);

// Runs an item stat's event: entry index, the stat key; what the item code's hook calls.
std::int32_t SkillsRunItemStatEvent(SGAMEDATA* game, std::uint8_t kind, Unit* holder, Unit* other,
                                    std::int32_t value, std::uint32_t entry, std::uint32_t key);
