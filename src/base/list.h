// Intrusive doubly linked lists: a node carries one TZLink per list it can be
// on, and a list knows where that link sits in its nodes. The last link's next
// is the list's sentinel with bit 0 set, so the end needs no null test on the
// way and a node can be unlinked without knowing its list.
#pragma once

#include <cstddef>
#include <cstdint>

struct TZLink
{
    TZLink* prevLink = nullptr; // the link before this one; null when on no list
    std::uintptr_t next = 0;    // the next node, or the sentinel's address with bit 0 set

    TZLink() = default;
    // A copied or moved node starts on no list.
    TZLink(const TZLink&) {}
    TZLink& operator=(const TZLink&) = delete;

    static constexpr std::uintptr_t kEndTag = 1;

    bool IsLinked() const { return prevLink != nullptr; }

    // The link of the next node (its link at offset), or the sentinel after the last
    // node. A negative offset takes this link's own offset within its node.
    TZLink* NextLink(std::ptrdiff_t offset) const
    {
        if (next == 0 || (next & kEndTag))
            return reinterpret_cast<TZLink*>(next & ~kEndTag);
        if (offset < 0)
            offset = reinterpret_cast<std::uintptr_t>(this) - prevLink->next;
        return reinterpret_cast<TZLink*>(next + static_cast<std::uintptr_t>(offset));
    }

    // Safe on a link that is on no list.
    void Unlink()
    {
        if (!prevLink)
            return;
        NextLink(-1)->prevLink = prevLink;
        prevLink->next = next;
        prevLink = nullptr;
        next = 0;
    }
};

enum TZLinkMode : int
{
    TZLINK_AFTER = 1,  // after the reference; at the head when there is none
    TZLINK_BEFORE = 2, // before the reference; at the tail when there is none
};

template <class T>
class TZList
{
  public:
    explicit TZList(std::uint32_t linkOffset) : linkOffset_(linkOffset) { InitEmpty(); }
    // A moved list head starts empty; owners move only empty heads.
    TZList(const TZList& other) : linkOffset_(other.linkOffset_) { InitEmpty(); }
    TZList& operator=(const TZList&) = delete;
    ~TZList() { UnlinkAll(); }

    std::uint32_t LinkOffset() const { return linkOffset_; }
    bool IsEmpty() const { return (sentinel_.next & TZLink::kEndTag) != 0; }

    // The node's link for this list; the sentinel for a null node.
    TZLink* LinkOf(T* node) const
    {
        if (!node)
            return const_cast<TZLink*>(&sentinel_);
        return reinterpret_cast<TZLink*>(reinterpret_cast<char*>(node) + linkOffset_);
    }

    T* Head() const { return NodeOrNull(sentinel_.next); }
    T* Tail() const
    {
        if (IsEmpty())
            return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<char*>(sentinel_.prevLink) - linkOffset_);
    }
    T* Next(T* node) const { return NodeOrNull(LinkOf(node)->next); }
    T* Prev(T* node) const
    {
        TZLink* before = LinkOf(node)->prevLink;
        if (!before || before == &sentinel_)
            return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<char*>(before) - linkOffset_);
    }

    // Unlinks the node from wherever it is, then links it by mode. Another mode, a
    // null node, or the node as its own reference leaves it unlinked.
    void LinkNode(T* node, int mode, T* reference)
    {
        if (!node)
            return;
        TZLink* link = LinkOf(node);
        link->Unlink();
        if (node == reference)
            return;
        TZLink* refLink = LinkOf(reference);
        auto nodeAddress = reinterpret_cast<std::uintptr_t>(node);
        if (mode == TZLINK_BEFORE)
        {
            TZLink* before = refLink->prevLink;
            link->prevLink = before;
            link->next = before->next;
            before->next = nodeAddress;
            refLink->prevLink = link;
        }
        else if (mode == TZLINK_AFTER)
        {
            TZLink* after = refLink->NextLink(linkOffset_);
            link->prevLink = refLink;
            link->next = refLink->next;
            after->prevLink = link;
            refLink->next = nodeAddress;
        }
    }
    void LinkHead(T* node) { LinkNode(node, TZLINK_AFTER, nullptr); }
    void LinkTail(T* node) { LinkNode(node, TZLINK_BEFORE, nullptr); }

    void UnlinkAll()
    {
        while (T* node = Head())
            LinkOf(node)->Unlink();
    }

    // Nodes of such lists are made with new.
    void DeleteAll()
    {
        while (T* node = Head())
        {
            LinkOf(node)->Unlink();
            delete node;
        }
    }

  private:
    void InitEmpty()
    {
        sentinel_.prevLink = &sentinel_;
        sentinel_.next = reinterpret_cast<std::uintptr_t>(&sentinel_) | TZLink::kEndTag;
    }
    static T* NodeOrNull(std::uintptr_t next)
    {
        if (next == 0 || (next & TZLink::kEndTag))
            return nullptr;
        return reinterpret_cast<T*>(next);
    }

    std::uint32_t linkOffset_;
    TZLink sentinel_;
};

// The offset of a node's link member, for a list's constructor.
#define TZLINK_OFFSET(type, member) static_cast<std::uint32_t>(offsetof(type, member))
