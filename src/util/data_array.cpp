// Data arrays in one block: the header, then capacity x record size bytes.
#include "util/data_array.h"

#include <cstring>

#include "platform/fatal.h"
#include "util/mem.h"

namespace
{
constexpr const char* kSource = "Torvo/Src/DataArrays";

std::uint8_t* sRecord(DataArray* a, std::int32_t slot)
{
    return a->records + std::size_t(slot) * std::size_t(a->recordSize);
}

// Copied bytewise, because an odd record size puts records at addresses not aligned for a 16-bit
// read.
std::uint16_t sSerial(DataArray* a, std::int32_t slot)
{
    std::uint16_t s;
    std::memcpy(&s, sRecord(a, slot), sizeof s);
    return s;
}

void sSetSerial(DataArray* a, std::int32_t slot, std::uint16_t s) { std::memcpy(sRecord(a, slot), &s, sizeof s); }

// A negative handle gives a negative slot, which DataArrayGetRecord refuses.
std::int32_t sSlot(std::int32_t handle) { return handle >> 16; }
} // namespace

DataArray* DataArrayCreate(const char* name, std::int32_t capacity, std::int32_t recordSize)
{
    // Every record holds at least its serial word; slots must fit a handle's signed high half,
    // and the whole block a 32-bit size.
    if (capacity < 0 || capacity > 0x7FFF || recordSize < 2)
        return nullptr;
    // Worked out in 64 bits so that the product cannot wrap before it is compared with the limit.
    std::uint64_t bytes = sizeof(DataArray) + std::uint64_t(capacity) * std::uint64_t(recordSize);
    if (bytes > 0xFFFFFFFFull)
        return nullptr;
    auto* a = static_cast<DataArray*>(MemAlloc(static_cast<std::uint32_t>(bytes), kSource, 52, 0));
    if (!a)
        return nullptr;
    std::memset(a, 0, sizeof *a);
    if (name)
        std::memcpy(a->name, name, strnlen(name, DATA_ARRAY_NAME_SIZE));
    a->capacity = capacity;
    a->recordSize = recordSize;
    // The records start right after the header, so a single free releases both.
    a->records = reinterpret_cast<std::uint8_t*>(a + 1);
    return a;
}

// Needed before records can be used. The flag is set first because DataArrayReset checks it.
void DataArrayInit(DataArray* array)
{
    array->initialised = 1;
    DataArrayReset(array);
}

void DataArrayDestroy(DataArray* array)
{
    if (!array)
        return;
    std::memset(array, 0, sizeof *array);
    MemFree(array, kSource, 76, 0);
}

// Frees all records at once by zeroing their serials. Serials also start over, so handles from
// before the reset must be dropped: they could match new records.
void DataArrayReset(DataArray* array)
{
    MX_CHECK(array->initialised);
    array->firstFree = 0;
    array->highestUsed = -1;
    array->usedCount = 0;
    array->nextSerial = DATA_ARRAY_FIRST_SERIAL;
    for (std::int32_t slot = 0; slot < array->capacity; ++slot)
        sSetSerial(array, slot, 0);
}

// Takes the lowest free slot and returns slot and serial in one number: slot 2 with serial 0x8005
// gives 0x00028005. A full array gives the null handle.
std::int32_t DataArrayAllocRecord(DataArray* array)
{
    MX_CHECK(array->initialised);
    for (std::int32_t slot = array->firstFree; slot < array->capacity; ++slot)
    {
        if (sSerial(array, slot) != 0)
            continue;
        std::uint16_t serial = array->nextSerial;
        // Clears what the slot's last record left behind. The serial lies inside the record, so it
        // is written afterwards.
        std::memset(sRecord(array, slot), 0, static_cast<std::size_t>(array->recordSize));
        sSetSerial(array, slot, serial);
        array->nextSerial = static_cast<std::uint16_t>(serial + 1);
        // After 0xFFFF the serial returns to 0x8000, since 0 marks a free slot.
        if (array->nextSerial == 0)
            array->nextSerial = DATA_ARRAY_FIRST_SERIAL;
        ++array->usedCount;
        // No slot below firstFree is free, which is why the search can start there.
        array->firstFree = slot + 1;
        if (array->highestUsed < slot)
            array->highestUsed = slot;
        return (slot << 16) | serial;
    }
    return DATA_ARRAY_NULL_HANDLE;
}

void* DataArrayGetRecord(DataArray* array, std::int32_t handle)
{
    MX_CHECK(array->initialised);
    if (handle == DATA_ARRAY_NULL_HANDLE)
        return nullptr;
    std::int32_t slot = sSlot(handle);
    // Handles can travel in messages and saves, so a slot outside the array is refused, not fatal.
    if (slot < 0 || slot >= array->capacity)
        return nullptr;
    std::uint16_t serial = sSerial(array, slot);
    std::uint16_t wanted = static_cast<std::uint16_t>(handle & 0xFFFF);
    // A handle whose low half is zero skips the serial comparison and finds whichever live record
    // is in the slot.
    if (serial == 0 || (wanted != 0 && wanted != serial))
        return nullptr;
    return sRecord(array, slot);
}

void* DataArrayGetRecordChecked(DataArray* array, std::int32_t handle)
{
    void* record = DataArrayGetRecord(array, handle);
    MX_CHECK(record != nullptr);
    return record;
}

// The handle must name a live record, which is checked before anything changes. Only the serial is
// cleared; the other bytes stay until the slot is reused.
void DataArrayFreeRecord(DataArray* array, std::int32_t handle)
{
    DataArrayGetRecordChecked(array, handle);
    std::int32_t slot = sSlot(handle);
    sSetSerial(array, slot, 0);
    if (slot < array->firstFree)
        array->firstFree = slot;
    // Moves down to the next live record: with slots 0, 1 and 4 in use, freeing 4 leaves 1. An
    // empty array ends at -1.
    if (slot == array->highestUsed)
    {
        do
            --array->highestUsed;
        while (array->highestUsed >= 0 && sSerial(array, array->highestUsed) == 0);
    }
    --array->usedCount;
}
