// A character's quest progress: 16 flags for each of 48 quests over a 96-byte
// image that save files and messages carry byte for byte.
#pragma once

#include <cstdint>

#include "util/bit_buffer.h"

inline constexpr std::uint16_t QUEST_IMAGE_SIZE = 96;
inline constexpr unsigned QUEST_COUNT = 48;
inline constexpr unsigned QUEST_FLAGS_PER_QUEST = 16;
inline constexpr unsigned QUEST_NORMALISED_COUNT = 42; // quests 42 to 47 are never normalised
// A game keeps a quest record for each of the ids 0-40; data naming a quest names one of them.
inline constexpr unsigned QUEST_GAME_IDS = 41;

using QuestRecord = BitBuffer;

QuestRecord* QuestRecordAlloc(std::uint32_t pool);
void QuestRecordFree(std::uint32_t pool, QuestRecord* record);
int QuestRecordTestFlag(const QuestRecord* record, unsigned quest, unsigned flag);
void QuestRecordSetFlag(QuestRecord* record, unsigned quest, unsigned flag);
void QuestRecordClearFlag(QuestRecord* record, unsigned quest, unsigned flag);
void QuestRecordClearQuestFlags(QuestRecord* record, unsigned quest);
// Both refuse (false, nothing copied) an image size other than 96: sizes can come from a save file.
bool QuestRecordReadImage(QuestRecord* record, const std::uint8_t* source, std::uint16_t size, bool normalise);
bool QuestRecordWriteImage(const QuestRecord* record, std::uint8_t* destination, std::uint16_t size);
