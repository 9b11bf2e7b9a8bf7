// Hash tables of nodes that carry their hash, a bucket link, a link in the
// full list (insertion order) and the record. Buckets double when a sustained
// run of long chains shows up; the Reuse form keeps deleted nodes in pools
// for the next insertion instead of freeing them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "base/growable_array.h"
#include "base/list.h"
#include "base/memory.h"
#include "base/strings.h"

enum ZHashKeyKind
{
    HASHKEY_NONE, // a 32-bit number that is its own hash
    HASHKEY_STRI, // a text compared without regard to case or slash direction, hashed with ZStrHashPath
};

// The first part of every text-key record: the node's own copy of its key.
struct TZHashKeyText
{
    char* key = nullptr;

    TZHashKeyText() = default;
    TZHashKeyText(const TZHashKeyText&) = delete;
    TZHashKeyText& operator=(const TZHashKeyText&) = delete;
    ~TZHashKeyText()
    {
        if (key)
            ZMemFree(key, ZTPL_SOURCE, ZTPL_LINE, 0);
    }
};

// The node's header; its layout is the same whatever the record.
struct TZHashNodeHeader
{
    std::uint32_t hash = 0;
    TZLink bucketLink;
    TZLink fullLink;
};

template <class T>
struct TZHashNode : TZHashNodeHeader
{
    T record{};

    TZHashNode() = default;
    TZHashNode(const TZHashNode&) = delete;
    TZHashNode& operator=(const TZHashNode&) = delete;
    ~TZHashNode()
    {
        bucketLink.Unlink();
        fullLink.Unlink();
    }
};

// At most this many buckets; past it chains simply grow.
inline constexpr std::uint32_t ZHASH_MAX_BUCKETS = 8192;
inline constexpr std::uint32_t ZHASH_FIRST_BUCKETS = 4;
inline constexpr std::uint32_t ZHASH_NO_BUCKETS = 0xFFFFFFFF;
// A walk that reaches this collision score doubles the buckets.
inline constexpr std::uint32_t ZHASH_GROW_SCORE = 14;

template <class T, ZHashKeyKind KEY>
class TZHashTable
{
  public:
    using Node = TZHashNode<T>;
    using Key = std::conditional_t<KEY == HASHKEY_STRI, const char*, std::uint32_t>;

    static constexpr std::uint32_t kBucketLinkOffset = offsetof(TZHashNodeHeader, bucketLink);
    static constexpr std::uint32_t kFullLinkOffset = offsetof(TZHashNodeHeader, fullLink);

    // A bucket head: a list over the nodes' bucket links.
    struct Bucket : TZList<Node>
    {
        Bucket() : TZList<Node>(kBucketLinkOffset) {}
        Bucket(const Bucket& other) : TZList<Node>(other) {}
    };

    TZHashTable() = default;
    TZHashTable(const TZHashTable&) = delete;
    TZHashTable& operator=(const TZHashTable&) = delete;
    virtual ~TZHashTable() { ClearBase(); }

    // Destroys the record, unlinks the node and frees it.
    virtual void DeleteNode(Node* node)
    {
        node->~Node();
        ZMemFree(node, "", ZTPL_LINE, 0);
    }

    // Makes a node at the head of the bucket.
    virtual Node* NewNode(TZList<Node>* bucket, std::uint32_t extra, std::uint32_t flags)
    {
        void* block =
            ZMemAlloc(static_cast<std::uint32_t>(sizeof(Node) + extra), "", ZTPL_LINE, flags | ZMEM_ZERO);
        MX_CHECK(block != nullptr);
        Node* node = new (block) Node();
        bucket->LinkHead(node);
        return node;
    }

    // Empties the table without deleting its nodes; their owner deletes them first.
    virtual void Clear() { ClearBase(); }

    static std::uint32_t HashOf(Key key)
    {
        if constexpr (KEY == HASHKEY_STRI)
            return ZStrHashPath(key);
        else
            return key;
    }

    Node* Find(Key key) const
    {
        if (mask_ == ZHASH_NO_BUCKETS)
            return nullptr;
        if constexpr (KEY == HASHKEY_STRI)
        {
            if (!key)
                return nullptr;
        }
        std::uint32_t hash = HashOf(key);
        const Bucket& bucket = buckets_[hash & mask_];
        for (Node* node = bucket.Head(); node; node = bucket.Next(node))
        {
            if (node->hash != hash)
                continue;
            if constexpr (KEY == HASHKEY_STRI)
            {
                // Keys compare as they hash, so "data/save" finds "Data\Save".
                if (node->record.key && ZStrCmpPath(node->record.key, key) == 0)
                    return node;
            }
            else
            {
                return node;
            }
        }
        return nullptr;
    }

    // A new node in its bucket and at the end of the full list, its hash stored.
    Node* New(std::uint32_t hash, std::uint32_t extra, std::uint32_t flags)
    {
        if (mask_ == ZHASH_NO_BUCKETS)
        {
            buckets_.SetCount(ZHASH_FIRST_BUCKETS);
            mask_ = ZHASH_FIRST_BUCKETS - 1;
        }
        // A check that grew the table changed the mask, so the index is taken afresh.
        CollisionCheck(hash & mask_);
        Node* node = NewNode(&buckets_[hash & mask_], extra, flags);
        node->hash = hash;
        full_.LinkTail(node);
        return node;
    }

    // Text keys: a new node holding its own copy of the key.
    Node* NewKey(const char* key) requires(KEY == HASHKEY_STRI)
    {
        Node* node = New(ZStrHashPath(key), 0, 0);
        if (node->record.key)
            ZMemFree(node->record.key, ZTPL_SOURCE, ZTPL_LINE, 0);
        node->record.key = ZStrDup(key);
        return node;
    }

    // The full list, in insertion order. A node may be deleted once its successor is taken.
    Node* Head() const { return full_.Head(); }
    Node* Next(Node* node) const { return full_.Next(node); }

    std::uint32_t Mask() const { return mask_; }
    std::uint32_t BucketCount() const { return buckets_.Count(); }
    std::uint32_t CollisionScore() const { return score_; }

  protected:
    void ClearBase()
    {
        score_ = 0;
        while (Node* node = full_.Head())
        {
            node->fullLink.Unlink();
            node->bucketLink.Unlink();
        }
        // Nodes that are in a bucket but not on the full list (none in normal use) are let go too.
        for (std::uint32_t i = 0; i < buckets_.Count(); ++i)
            buckets_[i].UnlinkAll();
        mask_ = ZHASH_NO_BUCKETS;
        buckets_.SetCapacity(0);
    }

    // Returns true when the buckets were doubled.
    bool CollisionCheck(std::uint32_t index)
    {
        if (mask_ > ZHASH_MAX_BUCKETS - 2)
            return false;
        std::uint32_t c = score_;
        score_ = c < 4 ? 0 : c - 3;
        Bucket& bucket = buckets_[index];
        std::uint32_t s = std::max<std::uint32_t>(c, 3) - 2;
        for (Node* node = bucket.Head(); node; node = bucket.Next(node))
        {
            score_ = s;
            if (s >= ZHASH_GROW_SCORE)
            {
                score_ = 0;
                Resize(2 * mask_ + 2);
                return true;
            }
            ++s;
        }
        return false;
    }

    void Resize(std::uint32_t n)
    {
        TZList<Node> moving(kBucketLinkOffset);
        for (std::uint32_t i = 0; i < buckets_.Count(); ++i)
            while (Node* node = buckets_[i].Head())
                moving.LinkTail(node);
        buckets_.SetCount(0);
        buckets_.SetCount(n);
        mask_ = n - 1;
        while (Node* node = moving.Head())
            buckets_[node->hash & mask_].LinkTail(node);
    }

    TZList<Node> full_{kFullLinkOffset};
    std::uint32_t score_ = 0;
    TZGrowableArray<Bucket> buckets_;
    std::uint32_t mask_ = ZHASH_NO_BUCKETS;
};

// N is carried by the instances' declarations; nothing here depends on it.
template <class T, ZHashKeyKind KEY, int N>
class TZHashTableReuse : public TZHashTable<T, KEY>
{
  public:
    using Base = TZHashTable<T, KEY>;
    using Node = typename Base::Node;

    static constexpr std::uint32_t kFirstChunk = 16;

    TZHashTableReuse() = default;
    ~TZHashTableReuse() override { DestroyPools(); }

    // Parks the node on the reuse list; its record keeps what it owns.
    void DeleteNode(Node* node) override
    {
        node->fullLink.Unlink();
        reuse_.LinkHead(node);
    }

    Node* NewNode(TZList<Node>* bucket, std::uint32_t, std::uint32_t) override
    {
        Node* node = reuse_.Head();
        if (!node)
        {
            PoolBlock* block = chunks_.Head();
            if (!block || block->nodes.Count() == block->nodes.Capacity())
            {
                void* memory = ZMemAlloc(sizeof(PoolBlock), "", ZTPL_LINE, ZMEM_ZERO);
                MX_CHECK(memory != nullptr);
                block = new (memory) PoolBlock();
                chunks_.LinkHead(block);
                block->nodes.Reserve(chunkSize_, false);
                chunkSize_ *= 2;
            }
            node = &block->nodes.Add();
        }
        bucket->LinkHead(node);
        return node;
    }

    void Clear() override
    {
        while (Node* node = this->full_.Head())
            this->DeleteNode(node);
        DestroyPools();
        chunkSize_ = kFirstChunk;
        this->ClearBase();
    }

    std::uint32_t ChunkSize() const { return chunkSize_; }

  private:
    struct PoolBlock
    {
        TZGrowableArray<Node> nodes;
        TZLink link;
    };

    // Destroys every pooled node wherever it is linked, and the blocks.
    void DestroyPools()
    {
        while (PoolBlock* block = chunks_.Head())
        {
            block->link.Unlink();
            block->nodes.SetCapacity(0);
            block->~PoolBlock();
            ZMemFree(block, "", ZTPL_LINE, 0);
        }
        reuse_.UnlinkAll();
    }

    TZList<Node> reuse_{Base::kBucketLinkOffset};
    std::uint32_t chunkSize_ = kFirstChunk;
    TZList<PoolBlock> chunks_{static_cast<std::uint32_t>(offsetof(PoolBlock, link))};
};
