// Portal pairs: an object at a place in the caster's level and its partner at the entry of a
// target level of the same act, each the other's owner; and the town portal an item opens.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct DungeonRoom;

inline constexpr std::uint32_t SKILLS_TOWN_PORTAL_CLASS = 59;
inline constexpr std::uint32_t SKILLS_FIXED_PORTAL_CLASS = 60;
inline constexpr std::uint16_t SKILLS_SOUND_REFUSED = 24;
inline constexpr std::uint16_t SKILLS_SOUND_PORTAL = 7;
inline constexpr std::int32_t SKILLS_NO_PORTAL_LEVEL = 136;

// False, with *out null or the removed near object's place cleared, when no whole pair was
// made: a null room, a town rule refusal (sound 24 to the caster), a target level of another
// act or without an entry, no free spot, a source level of 256 or more.
bool SkillsOpenPortal(SGAMEDATA* game, Unit* caster, DungeonRoom* room, std::int32_t x, std::int32_t y,
                      std::int32_t targetLevel, Unit** out, std::uint32_t objectClass, int exact);
// The partner at the target level's entry; none (the near object removed) when it cannot be made.
Unit* SkillsCreatePortalPartner(SGAMEDATA* game, void* reserved, Unit* nearObject, std::int32_t targetLevel,
                                std::int32_t sourceLevel);
// Where the quest code sends a portal of level 73 instead of the entry; false for the entry.
using SkillsPortalTargetFn = bool (*)(SGAMEDATA* game, Unit* nearObject, std::int32_t* x, std::int32_t* y);
void SkillsSetPortalTargetHook(SkillsPortalTargetFn fn);

// Item use row 2: a portal pair from the player to its act's town.
int SkillItemTownPortal(SGAMEDATA* game, Unit* unit, Unit* item, Unit* target, std::int32_t x, std::int32_t y,
                        std::int32_t skillId);
