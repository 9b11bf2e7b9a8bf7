// Tables of records addressed by 32-bit handles. Handles count upwards from a
// start drawn from the table's address, are never 0, and after a wrap skip
// those still in use. The Sync form guards the whole table with one recursive
// lock that a caller holds from a locked lookup until it unlocks.
#pragma once

#include <cstdint>

#include "base/crit_sect.h"
#include "base/hash_table.h"

// Lock states handed back by the Sync table.
inline constexpr int ZEXPORT_UNLOCKED = 0;
inline constexpr int ZEXPORT_LOCKED_WRITE = 1;
inline constexpr int ZEXPORT_LOCKED_READ = -1;

template <class T, class H, int N>
class TZExportTableSimple : public TZHashTableReuse<T, HASHKEY_NONE, N>
{
  public:
    using Node = typename TZHashTableReuse<T, HASHKEY_NONE, N>::Node;

    TZExportTableSimple()
        : sequence_((static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(this)) & 0x0FFFFFFF) ^ 0x0FFFFFFF)
    {
    }

    H GenerateHandle()
    {
        for (;;)
        {
            if (++sequence_ == 0)
            {
                wrapped_ = 1;
                continue;
            }
            if (!wrapped_ || !this->Find(sequence_))
                return static_cast<H>(sequence_);
        }
    }

    // A new record under a fresh handle, for owners that do their own locking.
    Node* NewHandle(H* handle)
    {
        H h = GenerateHandle();
        *handle = h;
        return this->New(static_cast<std::uint32_t>(h), 0, 0);
    }

    Node* FindHandle(H handle) const { return this->Find(static_cast<std::uint32_t>(handle)); }

    std::uint32_t Sequence() const { return sequence_; }
    // For tests of the wrap: moves the last handle given out.
    void SetSequence(std::uint32_t sequence) { sequence_ = sequence; }
    bool Wrapped() const { return wrapped_ != 0; }

  private:
    std::uint32_t sequence_;
    std::uint32_t wrapped_ = 0;
};

template <class T, class H, class HLOCKED, class LOCK, int N>
class TZExportTableSync : public TZExportTableSimple<T, H, N>
{
  public:
    using Node = typename TZExportTableSimple<T, H, N>::Node;

    // The new node, with the lock held for writing.
    Node* NewLock(H* handle, HLOCKED* state)
    {
        lock_.Enter();
        *state = static_cast<HLOCKED>(ZEXPORT_LOCKED_WRITE);
        return this->NewHandle(handle);
    }

    // The node with the lock held, or null with the lock released and state 0.
    Node* Lock(H handle, HLOCKED* state, bool forWriting)
    {
        lock_.Enter();
        *state = static_cast<HLOCKED>(forWriting ? ZEXPORT_LOCKED_WRITE : ZEXPORT_LOCKED_READ);
        Node* node = this->FindHandle(handle);
        if (node)
            return node;
        lock_.Leave();
        *state = static_cast<HLOCKED>(ZEXPORT_UNLOCKED);
        return nullptr;
    }

    void Unlock(HLOCKED state)
    {
        if (static_cast<int>(state) != ZEXPORT_UNLOCKED)
            lock_.Leave();
    }

    // A null node (a failed Lock) deletes nothing.
    void DeleteUnlock(Node* node, HLOCKED state)
    {
        if (node)
        {
            node->bucketLink.Unlink();
            node->fullLink.Unlink();
            this->DeleteNode(node);
        }
        Unlock(state);
    }

  private:
    LOCK lock_;
};
