// Zeroed allocations from an act's pool and the act's refusal text, shared by every
// unit of level generation.
#pragma once

#include <cstdint>
#include <cstring>

#include "util/mem.h"

struct DrlgAct;

inline void* DrlgAllocZeroAt(std::uint32_t pool, std::size_t size, const char* file, int line)
{
    void* block = PoolAlloc(pool, static_cast<std::uint32_t>(size), file, line, 0);
    std::memset(block, 0, size);
    return block;
}
#define DRLG_ALLOC(pool, Type) static_cast<Type*>(DrlgAllocZeroAt((pool), sizeof(Type), __FILE__, __LINE__))
#define DRLG_ALLOC_ARRAY(pool, Type, n)                                                                           \
    static_cast<Type*>(DrlgAllocZeroAt((pool), sizeof(Type) * (n), __FILE__, __LINE__))

// Keeps the first reason an act could not generate something, and logs it. Data can fail
// a generation; our own bugs stay fatal checks.
void DrlgActFail(DrlgAct* act, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool DrlgActFailed(const DrlgAct* act);
