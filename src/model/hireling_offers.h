// The hirelings an NPC offers: a row of the act, difficulty and level drawn from a seed,
// scaled to the player's level.
#pragma once

#include <cstdint>

struct Unit;

struct HirelingOffer
{
    std::int32_t id;
    std::int32_t level;
    std::int32_t life;
    std::int32_t strength;
    std::int32_t dexterity;
    std::int32_t cost;
    std::int32_t experience;
    std::int32_t defense;
    std::int32_t minDamage;
    std::int32_t maxDamage;
    std::int32_t share;
    std::int32_t resistance;
    std::int32_t description;
    std::int32_t one;
    std::uint8_t zero;
};

// At most this many rows of one act, difficulty and level take part in a draw.
inline constexpr int HIRELING_OFFER_ROWS = 16;

// 1 with the offer filled; 0 (offer untouched) when no row matches.
int MonstersRollHireling(int expansion, Unit* player, std::uint32_t seedValue, std::int32_t act,
                         std::int32_t difficulty, HirelingOffer* offer);
// The same draw for a player of the given level (the client's copy knows only its stats).
int MonstersRollHirelingAtLevel(int expansion, std::int32_t playerLevel, std::uint32_t seedValue, std::int32_t act,
                                std::int32_t difficulty, HirelingOffer* offer);
std::int32_t MonstersGetHirelingAct(int expansion, std::int32_t hirelingClass, std::uint16_t nameIndex);
