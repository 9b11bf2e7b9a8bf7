// Quest flag records. Flag f of quest q is bit q * 16 + f of the image.
#include "tables/quest_record.h"

#include <cstring>

#include "platform/fatal.h"
#include "util/mem.h"

namespace
{
// Loading from a save clears two per-game flags and copies flag 1 into flag 15.
constexpr unsigned kNormaliseCopyFrom = 1;
constexpr unsigned kNormaliseClearA = 13;
constexpr unsigned kNormaliseClearB = 14;
constexpr unsigned kNormaliseCopyTo = 15;
// ClearQuestFlags keeps flags 0, 1 and 12 to 15.
constexpr std::uint16_t kQuestFlagsKept = 0xF003;

// The const on the record covers its pointer, not the bytes behind it, so readers and setters
// share this one way to the image.
std::uint8_t* sImage(const QuestRecord* record)
{
    MX_CHECK(record != nullptr);
    return record->current;
}

// Quest 2, flag 5 is bit 2 * 16 + 5 = 37. The flag must stay below 16, since 16 would name flag 0
// of the next quest.
unsigned sBit(unsigned quest, unsigned flag) { return quest * QUEST_FLAGS_PER_QUEST + flag; }
} // namespace

QuestRecord* QuestRecordAlloc(std::uint32_t pool)
{
    auto* record = static_cast<QuestRecord*>(POOL_ALLOC(pool, sizeof(QuestRecord), 0));
    auto* image = static_cast<std::uint8_t*>(POOL_ALLOC(pool, QUEST_IMAGE_SIZE, 0));
    // A new record starts with no flag set for any quest.
    std::memset(image, 0, QUEST_IMAGE_SIZE);
    BitBufferInit(record, image, QUEST_IMAGE_SIZE);
    return record;
}

void QuestRecordFree(std::uint32_t pool, QuestRecord* record)
{
    if (!record)
        return;
    // The image goes first because its address is read from the record. Both blocks go back to the
    // pool they were allocated from.
    POOL_FREE(pool, record->current);
    POOL_FREE(pool, record);
}

int QuestRecordTestFlag(const QuestRecord* record, unsigned quest, unsigned flag)
{
    return BitTest(sImage(record), sBit(quest, flag)) ? 1 : 0;
}

void QuestRecordSetFlag(QuestRecord* record, unsigned quest, unsigned flag)
{
    BitSet(sImage(record), sBit(quest, flag));
}

void QuestRecordClearFlag(QuestRecord* record, unsigned quest, unsigned flag)
{
    BitClear(sImage(record), sBit(quest, flag));
}

// The mask 0xF003 has bits 0, 1 and 12 to 15 set, so the loop clears flags 2 to 11.
void QuestRecordClearQuestFlags(QuestRecord* record, unsigned quest)
{
    for (unsigned flag = 0; flag < QUEST_FLAGS_PER_QUEST; ++flag)
        if (!(kQuestFlagsKept & (1u << flag)))
            QuestRecordClearFlag(record, quest, flag);
}

bool QuestRecordReadImage(QuestRecord* record, const std::uint8_t* source, std::uint16_t size, bool normalise)
{
    std::uint8_t* image = sImage(record);
    if (size != QUEST_IMAGE_SIZE)
        return false;
    // The size is checked first, so a refused image leaves the old flags in place.
    std::memcpy(image, source, QUEST_IMAGE_SIZE);
    if (!normalise)
        return true;
    for (unsigned q = 0; q < QUEST_NORMALISED_COUNT; ++q)
    {
        QuestRecordClearFlag(record, q, kNormaliseClearA);
        QuestRecordClearFlag(record, q, kNormaliseClearB);
        // Flag 15 is set but not cleared here: with flag 1 clear, a flag 15 from the image stays.
        if (QuestRecordTestFlag(record, q, kNormaliseCopyFrom))
            QuestRecordSetFlag(record, q, kNormaliseCopyTo);
    }
    return true;
}

bool QuestRecordWriteImage(const QuestRecord* record, std::uint8_t* destination, std::uint16_t size)
{
    const std::uint8_t* image = sImage(record);
    if (size != QUEST_IMAGE_SIZE)
        return false;
    std::memcpy(destination, image, QUEST_IMAGE_SIZE);
    return true;
}
