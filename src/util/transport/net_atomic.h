// Flags that one thread sets and another polls: loads and stores that are atomic, so a
// closing or stop flag is seen without a lock and without a data race.
#pragma once

template <typename T>
inline T NetLoad(const volatile T& value)
{
    return __atomic_load_n(&value, __ATOMIC_ACQUIRE);
}

template <typename T, typename U>
inline void NetStore(volatile T& value, U v)
{
    __atomic_store_n(&value, static_cast<T>(v), __ATOMIC_RELEASE);
}
