// Which talking NPCs a player was introduced to and which have news for it, per
// difficulty: two 64-bit arrays over a fixed class-to-bit table. Classes outside the table
// share bit 0. The records of a game's players hang on the game until the player data
// keeps them itself.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

inline constexpr int PLR_INTRO_BYTES = 8;
inline constexpr int PLR_INTRO_ROWS = 35;
inline constexpr int PLR_INTRO_DIFFICULTIES = 3;

struct PlrIntroRecord
{
    std::uint8_t introduced[PLR_INTRO_BYTES];
    std::uint8_t news[PLR_INTRO_BYTES];
};

// The game's records, one node per player.
struct PlrIntroNode
{
    std::uint32_t playerId;
    PlrIntroRecord* records[PLR_INTRO_DIFFICULTIES];
    PlrIntroNode* next;
};

std::int32_t PlrIntroGetBit(std::int32_t monsterClass);
PlrIntroRecord* PlrIntroCreate(SGAMEDATA* game);
void PlrIntroFree(SGAMEDATA* game, PlrIntroRecord* record);
// The player's record of a difficulty, made on first use; null without a game or player.
PlrIntroRecord* PlrIntroGetRecord(SGAMEDATA* game, Unit* player, int difficulty);
void PlrIntroFreeAll(SGAMEDATA* game);

void PlrIntroSetIntroduced(Unit* player, SGAMEDATA* game, std::int32_t monsterClass);
int PlrIntroIsIntroduced(Unit* player, SGAMEDATA* game, std::int32_t monsterClass);
void PlrIntroSetNews(PlrIntroRecord* record, std::int32_t monsterClass);
int PlrIntroHasNews(const PlrIntroRecord* record, std::int32_t monsterClass);
void PlrIntroClearNews(SGAMEDATA* game, Unit* player, std::int32_t monsterClass);
void PlrIntroReadIntroduced(const PlrIntroRecord* record, std::uint8_t* out);
void PlrIntroReadNews(const PlrIntroRecord* record, std::uint8_t* out);
void PlrIntroWriteIntroduced(PlrIntroRecord* record, const std::uint8_t* in);
void PlrIntroWriteNews(PlrIntroRecord* record, const std::uint8_t* in);
// The client clears a news mark: 0, or 2 for a class at or above the class count.
int CCmdNpcMenuChoice(SGAMEDATA* game, Unit* player, const std::uint8_t* packet, int size);
// A character's saved bits of every difficulty: from its image when it is loaded, into the image
// when it is saved.
struct CharImage;
void PlrIntroLoadImage(SGAMEDATA* game, Unit* player, const struct CharImage& image);
void PlrIntroSaveImage(SGAMEDATA* game, Unit* player, struct CharImage* out);
