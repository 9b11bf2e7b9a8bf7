/*
 * Loads the animation data file into one memory block, checks it once, then answers name lookups
 * straight from that block through an index of bucket pointers. A load validates the bytes, builds
 * the index and publishes the table through a file-wide pointer, so lookups can hit only after a
 * load has succeeded. The sequence half does not use that table: it picks records from the
 * built-in player table or through installed hooks. Its frame readers take positions in 1/256
 * frame and turn them into rows and events.
 */
#include "tables/anim/anim_data.h"

#include <cstdio>
#include <cstring>

#include "platform/win32/kernel_object.h"
#include "platform/win32/win32_types.h"
#include "tables/composit.h"
#include "tables/data_tbls.h"
#include "util/log_thread.h"
#include "util/mem.h"
#include "util/vrhell_file.h"

namespace
{
// Null until a load succeeds. A refused load leaves the earlier table published.
AnimDataTable* sAnimDataTable;
AnimSeqUnitHooks sAnimSeqHooks;

// Assembles the value byte by byte, low byte first, so the checker can read an image at any
// alignment.
std::uint32_t sReadU32(const std::uint8_t* at)
{
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

AnimDataTable* sRefuse(const char* reason, DWORD error)
{
    DataTblsRefuse(error, "animation data refused: %s", reason);
    return nullptr;
}
} // namespace

// Letter order does not count, so names with the same letters share a bucket. "ZZZ" sums to 270
// and lands in bucket 14.
std::uint8_t AnimDataBucketOf(const char* name)
{
    std::uint32_t sum = 0;
    for (const char* c = name; *c; ++c)
        sum += static_cast<unsigned char>(*c);
    return static_cast<std::uint8_t>(sum & 0xFF);
}

bool AnimDataCheckImage(const std::uint8_t* image, std::size_t size, const char** error)
{
    auto refuse = [error](const char* reason)
    {
        if (error)
            *error = reason;
        return false;
    };
    if (!image)
        return refuse("no file");
    std::size_t at = 0;
    for (int bucket = 0; bucket < ANIM_DATA_BUCKETS; ++bucket)
    {
        // The subtraction cannot wrap, because the offset only advances past bytes already shown
        // to be present.
        if (size - at < 4)
            return refuse("the file ends inside its buckets");
        // Held in 64 bits so the size product cannot wrap: 26843546 records need 4294967360 bytes,
        // which 32 bits would reduce to 64.
        const std::uint64_t count = sReadU32(image + at);
        at += 4;
        if (count * ANIM_DATA_RECORD_SIZE > size - at)
            return refuse("a bucket holds more records than the file");
        // The ninth byte is the low byte of the frame count, so a name filling all 8 bytes passes
        // only when that byte is zero, as with 256 frames.
        for (std::uint64_t i = 0; i < count; ++i, at += ANIM_DATA_RECORD_SIZE)
            if (!std::memchr(image + at, 0, ANIM_DATA_NAME_LIMIT))
                return refuse("a record name does not end within 9 bytes");
    }
    // The smallest image that passes is 256 zero counts, 1024 bytes.
    if (at != size)
        return refuse("bytes follow the last bucket");
    return true;
}

AnimDataTable* AnimDataLoadImage(void* block, std::uint32_t size)
{
    const char* error = nullptr;
    // The buckets are read in place: the count words and records must be aligned.
    if (!AnimDataCheckImage(static_cast<const std::uint8_t*>(block), size, &error))
    {
        // A null block is refused by the check as well, so there may be nothing to free here.
        if (block)
            MEM_FREE(block);
        return sRefuse(error, ERROR_INVALID_DATA);
    }
    auto* table = static_cast<AnimDataTable*>(MEM_ALLOC(sizeof(AnimDataTable), 0));
    // Zeroing also gives the default record its empty name and its event bytes of 0.
    std::memset(table, 0, sizeof *table);
    table->pBlock = block;
    table->dwSize = size;
    const auto* image = static_cast<const std::uint8_t*>(block);
    std::size_t at = 0;
    for (int bucket = 0; bucket < ANIM_DATA_BUCKETS; ++bucket)
    {
        table->pBuckets[bucket] = reinterpret_cast<const std::uint32_t*>(image + at);
        // A bucket with 2 records advances by 4 + 320 = 324 bytes. Each step is a multiple of 4,
        // so the count words stay aligned when the block is.
        at += 4 + std::size_t{sReadU32(image + at)} * ANIM_DATA_RECORD_SIZE;
    }
    table->defaultRecord.dwFrames = ANIM_DATA_DEFAULT_FRAMES;
    table->defaultRecord.dwSpeed = ANIM_DATA_NORMAL_SPEED;
    // Published last, once the index and the default record are complete.
    sAnimDataTable = table;
    return table;
}

AnimDataTable* AnimDataLoad(HZARCHIVE archive)
{
    char path[64];
    std::snprintf(path, sizeof path, ANIM_DATA_FILE_FORMAT, ANIM_DATA_FOLDER);
    std::uint32_t size = 0;
    void* block = VrHellLoadFile(archive, path, &size);
    if (!block)
    {
        LogMessage("animation data refused: %s cannot be loaded", path);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return AnimDataLoadImage(block, size);
}

// Records handed out by the lookups point into the block or the table, so none may be used after
// this call.
void AnimDataFree(AnimDataTable* table)
{
    if (!table)
        return;
    if (table->pBlock)
        MEM_FREE(table->pBlock);
    // A replaced table can be freed later without unpublishing its successor.
    if (table == sAnimDataTable)
        sAnimDataTable = nullptr;
    MEM_FREE(table);
}

AnimDataTable* AnimDataGetTable() { return sAnimDataTable; }

// The name is changed in the caller's buffer, so it must be writable. This happens even when no
// table is loaded.
const AnimDataRecord* AnimDataFindRecord(char* name)
{
    if (!name)
        return nullptr;
    const std::size_t length = VrHellStringLength(name);
    if (length >= ANIM_DATA_NAME_LIMIT)
    {
        LogMessage("animation data: the name \"%.16s...\" is longer than 8 characters", name);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    for (std::size_t i = 0; i < length; ++i)
        if (name[i] >= 'a' && name[i] <= 'z')
            name[i] = static_cast<char>(name[i] - 'a' + 'A');
    const AnimDataTable* table = sAnimDataTable;
    if (!table)
        return nullptr;
    // The key is zero-padded like the records: bytes past the caller's terminator are not read.
    char key[ANIM_DATA_NAME_SIZE] = {};
    // An 8-character name fills the key with no terminator, which is why the comparison below
    // covers a fixed 8 bytes.
    std::memcpy(key, name, length);
    // Hashed after the upper-casing, since a lower-case letter would select another bucket.
    const std::uint32_t* bucket = table->pBuckets[AnimDataBucketOf(name)];
    const auto* records = reinterpret_cast<const AnimDataRecord*>(bucket + 1);
    for (std::uint32_t i = 0; i < *bucket; ++i)
        if (std::memcmp(records[i].szName, key, ANIM_DATA_NAME_SIZE) == 0)
            return &records[i];
    return nullptr;
}

// All three outputs are written unconditionally and must not be null.
bool AnimDataGetFrameInfo(char* name, std::int32_t* frames, std::int32_t* speed, std::int32_t* firstEvent)
{
    const AnimDataRecord* record = AnimDataFindRecord(name);
    if (!record)
    {
        *frames = static_cast<std::int32_t>(ANIM_DATA_DEFAULT_FRAMES);
        *speed = static_cast<std::int32_t>(ANIM_DATA_NORMAL_SPEED);
        *firstEvent = static_cast<std::int32_t>(ANIM_DATA_DEFAULT_FRAMES);
        return false;
    }
    *frames = static_cast<std::int32_t>(record->dwFrames);
    *speed = static_cast<std::int32_t>(record->dwSpeed);
    // Keeps the scan inside the event array when a record has more frames than event bytes. With
    // no events, 12 frames report 12 and 200 frames report 144.
    const std::uint32_t bound =
        record->dwFrames < ANIM_DATA_EVENT_FRAMES ? record->dwFrames : ANIM_DATA_EVENT_FRAMES;
    std::uint32_t frame = 0;
    while (frame < bound && record->nEvents[frame] == 0)
        ++frame;
    *firstEvent = static_cast<std::int32_t>(frame);
    return true;
}

const AnimDataRecord* AnimDataLookup(void* unit, std::int32_t classId, std::int32_t mode, std::int32_t unitType,
                                     void* inventory)
{
    const AnimDataTable* table = sAnimDataTable;
    char name[COMPOSIT_PATH_SIZE];
    std::uint32_t weaponCode = COMPOSIT_WEAPON_HTH;
    if (CompositBuildCofPath(unit, classId, mode, unitType, inventory, name, sizeof name, &weaponCode, false,
                             true))
        if (const AnimDataRecord* record = AnimDataFindRecord(name))
            return record;
    return table ? &table->defaultRecord : nullptr;
}

bool AnimDataIsDefaultRecord(const AnimDataRecord* record)
{
    // Compares addresses, not contents, so a file record with the same values is not mistaken for
    // the default, and neither is the default of a replaced table.
    return record && sAnimDataTable && record == &sAnimDataTable->defaultRecord;
}

// Sequences.

std::int32_t AnimSeqGetWeaponSlot(std::int32_t weaponClass)
{
    // Slot order by weapon-class number: hth 1ht 2ht 1hs 2hs bow xbw stf 1js 1jt 1ss 1st ht1 ht2.
    static constexpr std::int32_t kSlotClass[ANIM_SEQ_WEAPON_SLOTS] = {0, 3, 6, 2,  5,  1,  7,
                                                                       4, 8, 9, 10, 11, 12, 13};
    // The index is the slot and the value is the class: class 1 stands at index 5, so it gets slot
    // 5, while class 14 is not found.
    for (std::int32_t slot = 0; slot < ANIM_SEQ_WEAPON_SLOTS; ++slot)
        if (kSlotClass[slot] == weaponClass)
            return slot;
    return -1;
}

const AnimSeqRecord* AnimSeqGetPlayerRecord(std::int32_t sequence, std::int32_t weaponClass)
{
    const std::int32_t slot = AnimSeqGetWeaponSlot(weaponClass);
    if (sequence < 1 || sequence >= ANIM_SEQ_PLAYER_SEQUENCES || slot < 0)
        return nullptr;
    const AnimSeqRecord* record = &PlayerAnimSeqTable[sequence][slot];
    // An empty slot becomes null here, whereas AnimSeqGetUnitRecord returns such a slot's record
    // with null frames.
    return record->pFrames ? record : nullptr;
}

void AnimSeqGetFrameData(const AnimSeqFrameRow* rows, std::uint32_t frameCount, std::int32_t position,
                         std::int32_t previous, std::int32_t* mode, std::int32_t* frame, std::int32_t* dir,
                         std::int32_t* event)
{
    *mode = *frame = *dir = *event = 0;
    // The low 8 bits are the fraction of a frame: position 848 is row 3.
    const std::int32_t row = position >> 8;
    if (!rows || row < 0 || static_cast<std::uint32_t>(row) >= frameCount)
        return;
    *mode = rows[row].nMode;
    *frame = rows[row].nFrame;
    *dir = rows[row].nDir;
    if (position == previous)
    {
        *event = rows[row].nEvent;
        return;
    }
    // A previous position before the first row counts from row 0.
    std::int32_t from = (previous >> 8) + 1;
    if (from < 0)
        from = 0;
    // Going from 496 (row 1) to 1040 (row 4) scans rows 2 to 4, and a later event replaces an
    // earlier one. Moving within one row, or backwards, scans nothing and leaves the event 0, so a
    // row's event is not reported again while the position advances inside it.
    for (std::int32_t r = from; r <= row; ++r)
        if (rows[r].nEvent)
            *event = rows[r].nEvent;
}

// Looks at the current row only, so events of rows skipped since the last call are not seen. The
// output pointer may be null.
std::int32_t AnimSeqGetFrameEvent(const AnimSeqFrameRow* rows, std::uint32_t frameCount, std::int32_t position,
                                  std::int32_t* event)
{
    const std::int32_t row = position >> 8;
    std::int32_t value = 0;
    if (rows && row >= 0 && static_cast<std::uint32_t>(row) < frameCount)
        value = rows[row].nEvent;
    if (event)
        *event = value;
    return value;
}

// The hooks are copied, so the caller's struct need not outlive the call. Null clears them all.
void AnimSeqSetUnitHooks(const AnimSeqUnitHooks* hooks) { sAnimSeqHooks = hooks ? *hooks : AnimSeqUnitHooks{}; }

const AnimSeqRecord* AnimSeqGetUnitRecord(void* unit)
{
    const AnimSeqUnitHooks& hooks = sAnimSeqHooks;
    // These two hooks are needed for every unit; the other two are checked only in the branch that
    // calls them.
    if (!unit || !hooks.getUnitType || !hooks.getUsedSkillSeqNum)
        return nullptr;
    const std::int32_t sequence = hooks.getUsedSkillSeqNum(unit);
    if (sequence < 1)
        return nullptr;
    switch (hooks.getUnitType(unit))
    {
    case 0:
    {
        if (sequence >= ANIM_SEQ_PLAYER_SEQUENCES || !hooks.getWeaponClass)
            return nullptr;
        const std::int32_t weaponClass = hooks.getWeaponClass(unit);
        const std::int32_t slot = AnimSeqGetWeaponSlot(weaponClass);
        if (slot < 0)
        {
            LogMessage("animation sequence: weapon class %d has no sequence slot", weaponClass);
            SetLastError(ERROR_INVALID_DATA);
            return nullptr;
        }
        return &PlayerAnimSeqTable[sequence][slot];
    }
    case 1:
        // The sequence number has no upper limit checked here, so the hook receives it as it is.
        return hooks.getMonsterSequence ? hooks.getMonsterSequence(unit, sequence) : nullptr;
    default:
        return nullptr;
    }
}

const AnimSeqFrameRow* AnimSeqGetUnitFrames(void* unit)
{
    const AnimSeqRecord* record = AnimSeqGetUnitRecord(unit);
    return record ? record->pFrames : nullptr;
}

std::int32_t AnimSeqGetUnitLength(void* unit)
{
    const AnimSeqRecord* record = AnimSeqGetUnitRecord(unit);
    // Uses the same scale as the positions: 10 frames give 2560, the first position past the last
    // row.
    return record ? static_cast<std::int32_t>(record->dwFrames << 8) : 0;
}

std::int32_t AnimSeqGetUnitSeqWord2(void* unit)
{
    const AnimSeqRecord* record = AnimSeqGetUnitRecord(unit);
    // A plain frame count, not scaled by 256 like the length.
    return record ? static_cast<std::int32_t>(record->dwFrames2) : 0;
}
