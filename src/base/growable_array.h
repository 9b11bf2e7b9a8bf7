// An array of records that grows in steps: small arrays to the next power of
// two, larger ones in whole steps of about 256 bytes, so that repeated adds
// move the storage rarely. Storage comes from the tracked allocator.
#pragma once

#include <algorithm>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "base/memory.h"
#include "platform/fatal.h"

// The source name and line of the templates' allocations.
inline constexpr const char* ZTPL_SOURCE = "nothing";
inline constexpr std::int32_t ZTPL_LINE = -2;

template <class T>
class TZGrowableArray
{
  public:
    // Growth step in elements once an array is large: 256 bytes' worth, at least 8.
    static constexpr std::uint32_t kStep = std::max<std::uint32_t>(256 / sizeof(T), 8);

    TZGrowableArray() = default;
    TZGrowableArray(const TZGrowableArray&) = delete;
    TZGrowableArray& operator=(const TZGrowableArray&) = delete;
    ~TZGrowableArray() { SetCapacity(0); }

    std::uint32_t Count() const { return count_; }
    std::uint32_t Capacity() const { return capacity_; }
    std::uint32_t Granularity() const { return granularity_; }
    T* Data() { return data_; }
    T& operator[](std::uint32_t i) { return data_[i]; }
    const T& operator[](std::uint32_t i) const { return data_[i]; }

    void Reserve(std::uint32_t extra, bool round)
    {
        std::uint64_t needed = std::uint64_t{count_} + extra;
        if (needed <= capacity_)
            return;
        if (round)
        {
            std::uint64_t step = granularity_;
            if (step == 0)
            {
                if (needed > kStep - 1)
                    step = granularity_ = kStep;
                else
                    step = std::uint64_t{1} << (63 - __builtin_clzll(needed)); // highest power of two not above
            }
            needed = (needed + step - 1) / step * step;
        }
        MX_CHECK(needed * sizeof(T) <= 0xFFFFFFFFu);
        SetCapacity(static_cast<std::uint32_t>(needed));
    }

    void SetCapacity(std::uint32_t n)
    {
        while (count_ > n)
            data_[--count_].~T();
        if (n == capacity_)
            return;
        T* fresh = nullptr;
        if (n > 0)
        {
            // The allocator never grows a block in place, so new storage is always taken.
            fresh = static_cast<T*>(
                ZMemAlloc(static_cast<std::uint32_t>(std::uint64_t{n} * sizeof(T)), ZTPL_SOURCE, ZTPL_LINE, 0));
            MX_CHECK(fresh != nullptr);
        }
        if constexpr (std::is_move_constructible_v<T>)
        {
            for (std::uint32_t i = 0; i < count_; ++i)
            {
                new (&fresh[i]) T(std::move(data_[i]));
                data_[i].~T();
            }
        }
        else
        {
            // Records that cannot move live only in arrays reserved once (pool blocks).
            MX_CHECK(count_ == 0);
        }
        if (data_)
            ZMemFree(data_, ZTPL_SOURCE, ZTPL_LINE, 0);
        data_ = fresh;
        capacity_ = n;
    }

    void SetCount(std::uint32_t n)
    {
        if (n > count_)
        {
            Reserve(n - count_, false);
            while (count_ < n)
                new (&data_[count_++]) T();
        }
        else
        {
            while (count_ > n)
                data_[--count_].~T();
        }
    }

    // The new element is value-initialised: zeroed links, empty arrays.
    T& Add()
    {
        Reserve(1, true);
        T* element = new (&data_[count_]) T();
        ++count_;
        return *element;
    }

  private:
    std::uint32_t capacity_ = 0;
    std::uint32_t count_ = 0;
    T* data_ = nullptr;
    std::uint32_t granularity_ = 0;
};

// An array of plain values sized exactly to its count; its storage is resized in
// place when the allocator can and may move. Region records keep theirs so.
template <class T>
class TZPlainArray
{
    static_assert(std::is_trivially_copyable_v<T>, "plain values only");

  public:
    TZPlainArray() = default;
    TZPlainArray(const TZPlainArray&) = delete;
    TZPlainArray& operator=(const TZPlainArray&) = delete;
    ~TZPlainArray()
    {
        if (data_)
            ZMemFree(data_, ZTPL_SOURCE, ZTPL_LINE, 0);
    }

    std::uint32_t Count() const { return count_; }
    T* Data() { return data_; }
    T& operator[](std::uint32_t i) { return data_[i]; }

    // New values are zeroed. Returns false, the array unchanged, when memory ran out.
    bool SetCount(std::uint32_t n)
    {
        if (n == 0)
        {
            if (data_)
                ZMemFree(data_, ZTPL_SOURCE, ZTPL_LINE, 0);
            data_ = nullptr;
            count_ = 0;
            return true;
        }
        std::uint64_t bytes = std::uint64_t{n} * sizeof(T);
        MX_CHECK(bytes <= 0xFFFFFFFFu);
        auto* fresh =
            static_cast<T*>(ZMemReAlloc(data_, static_cast<std::uint32_t>(bytes), ZTPL_SOURCE, ZTPL_LINE, 0));
        if (!fresh)
            return false;
        for (std::uint32_t i = count_; i < n; ++i)
            fresh[i] = T{};
        data_ = fresh;
        count_ = n;
        return true;
    }

  private:
    std::uint32_t count_ = 0;
    T* data_ = nullptr;
};
