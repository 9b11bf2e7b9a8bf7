// Named fixed-capacity arrays of fixed-size records with free-slot reuse.
// A handle holds the slot and the record's serial, so a handle of a freed
// record no longer finds a record that has since reused its slot.
#pragma once

#include <cstdint>

inline constexpr int DATA_ARRAY_NAME_SIZE = 256;
inline constexpr std::int32_t DATA_ARRAY_NULL_HANDLE = -1;
inline constexpr std::uint16_t DATA_ARRAY_FIRST_SERIAL = 0x8000;

// The header; the records follow it in the same block. Each record's first 16-bit word
// is its serial (0 for a free slot; live serials always have the top bit set).
struct DataArray
{
    char name[DATA_ARRAY_NAME_SIZE]; // not terminated when the name fills it
    std::int32_t capacity;
    std::int32_t recordSize;
    std::int32_t initialised;
    std::int32_t firstFree;
    std::int32_t highestUsed;
    std::int32_t usedCount;
    std::uint16_t nextSerial;
    std::uint8_t* records;
};

// Null for a capacity outside 0..32767, a record smaller than its serial word, or no memory.
DataArray* DataArrayCreate(const char* name, std::int32_t capacity, std::int32_t recordSize);
void DataArrayInit(DataArray* array);
void DataArrayDestroy(DataArray* array);
void DataArrayReset(DataArray* array);
std::int32_t DataArrayAllocRecord(DataArray* array);
void DataArrayFreeRecord(DataArray* array, std::int32_t handle);
// Null for the null handle, a free or reused slot, or a slot outside the array.
void* DataArrayGetRecord(DataArray* array, std::int32_t handle);
void* DataArrayGetRecordChecked(DataArray* array, std::int32_t handle);
