// Lists, growable arrays, hash tables and export tables.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/export_table.h"
#include "base/growable_array.h"
#include "base/hash_table.h"
#include "base/list.h"

namespace
{
struct Item
{
    int value = 0;
    TZLink first;
    TZLink second;
};

using ItemList = TZList<Item>;

std::vector<int> sValues(const ItemList& list)
{
    std::vector<int> values;
    for (Item* item = list.Head(); item; item = list.Next(item))
        values.push_back(item->value);
    return values;
}

std::vector<int> sValuesBackwards(const ItemList& list)
{
    std::vector<int> values;
    for (Item* item = list.Tail(); item; item = list.Prev(item))
        values.push_back(item->value);
    return values;
}
} // namespace

TEST(TZList, LinksByModeAndStaysConsistent)
{
    Item items[5];
    for (int i = 0; i < 5; ++i)
        items[i].value = i;
    ItemList list(TZLINK_OFFSET(Item, first));
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.Head(), nullptr);
    EXPECT_EQ(list.Tail(), nullptr);

    list.LinkTail(&items[1]);
    list.LinkHead(&items[0]);
    list.LinkTail(&items[3]);
    list.LinkNode(&items[2], TZLINK_BEFORE, &items[3]);
    list.LinkNode(&items[4], TZLINK_AFTER, &items[3]);
    EXPECT_EQ(sValues(list), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(sValuesBackwards(list), (std::vector<int>{4, 3, 2, 1, 0}));

    // Linking a node that is already on the list moves it.
    list.LinkHead(&items[4]);
    list.LinkNode(&items[0], TZLINK_AFTER, &items[3]);
    EXPECT_EQ(sValues(list), (std::vector<int>{4, 1, 2, 3, 0}));
    EXPECT_EQ(sValuesBackwards(list), (std::vector<int>{0, 3, 2, 1, 4}));

    // Unlinking twice, an unknown mode, and a node as its own reference.
    items[2].first.Unlink();
    items[2].first.Unlink();
    EXPECT_FALSE(items[2].first.IsLinked());
    list.LinkNode(&items[1], 7, nullptr);
    list.LinkNode(&items[3], TZLINK_AFTER, &items[3]);
    EXPECT_EQ(sValues(list), (std::vector<int>{4, 0}));
    EXPECT_EQ(sValuesBackwards(list), (std::vector<int>{0, 4}));

    list.UnlinkAll();
    EXPECT_TRUE(list.IsEmpty());
    for (Item& item : items)
        EXPECT_FALSE(item.first.IsLinked());
}

TEST(TZList, NodeOnTwoListsAndRemovalWhileWalking)
{
    Item items[6];
    ItemList all(TZLINK_OFFSET(Item, first));
    ItemList odd(TZLINK_OFFSET(Item, second));
    for (int i = 0; i < 6; ++i)
    {
        items[i].value = i;
        all.LinkTail(&items[i]);
        if (i % 2)
            odd.LinkTail(&items[i]);
    }
    // The successor is taken before the current node leaves.
    for (Item *item = all.Head(), *next; item; item = next)
    {
        next = all.Next(item);
        if (item->value % 3 == 0)
            item->first.Unlink();
    }
    EXPECT_EQ(sValues(all), (std::vector<int>{1, 2, 4, 5}));
    EXPECT_EQ(sValues(odd), (std::vector<int>{1, 3, 5}));
    items[5].second.Unlink(); // the tail, found without knowing the list
    EXPECT_EQ(sValuesBackwards(odd), (std::vector<int>{3, 1}));
}

TEST(TZList, DeleteAllFreesNodes)
{
    ItemList list(TZLINK_OFFSET(Item, first));
    for (int i = 0; i < 3; ++i)
    {
        Item* item = new Item;
        item->value = i;
        list.LinkTail(item);
    }
    list.DeleteAll(); // the leak checker sees any node left
    EXPECT_TRUE(list.IsEmpty());
}

namespace
{
template <std::size_t N>
struct Blob
{
    unsigned char bytes[N];
};

template <class T>
std::vector<std::uint32_t> sCapacitiesWhileAdding(std::uint32_t adds)
{
    TZGrowableArray<T> array;
    std::vector<std::uint32_t> seen;
    for (std::uint32_t i = 0; i < adds; ++i)
    {
        array.Add();
        if (seen.empty() || seen.back() != array.Capacity())
            seen.push_back(array.Capacity());
    }
    return seen;
}

struct Counted
{
    static inline int live = 0;
    int value = 0;
    Counted() { ++live; }
    Counted(Counted&& other) : value(other.value) { ++live; }
    ~Counted() { --live; }
};
} // namespace

TEST(TZGrowableArray, GrowsByPowersOfTwoThenBySteps)
{
    // Bytes: 256 a step, so powers of two all the way to 256, then steps of 256.
    EXPECT_EQ(sCapacitiesWhileAdding<Blob<1>>(600),
              (std::vector<std::uint32_t>{1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 768}));
    // 12-byte heads: a step of 21 once more than 20 are needed; 17 still rounds to 32.
    EXPECT_EQ(sCapacitiesWhileAdding<Blob<12>>(50), (std::vector<std::uint32_t>{1, 2, 4, 8, 16, 32, 42, 63}));
    // Large records: steps of 8.
    EXPECT_EQ(sCapacitiesWhileAdding<Blob<100>>(20), (std::vector<std::uint32_t>{1, 2, 4, 8, 16, 24}));

    TZGrowableArray<Blob<1>> exact;
    exact.Reserve(5, false);
    EXPECT_EQ(exact.Capacity(), 5u);
    EXPECT_EQ(exact.Granularity(), 0u);
}

TEST(TZGrowableArray, KeepsValuesAndDestroysWhatItDrops)
{
    Counted::live = 0;
    {
        TZGrowableArray<Counted> array;
        for (int i = 0; i < 40; ++i)
        {
            Counted& c = array.Add();
            EXPECT_EQ(c.value, 0) << "new elements start zeroed";
            c.value = i * 3;
        }
        EXPECT_EQ(Counted::live, 40);
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(array[i].value, i * 3);
        array.SetCount(10);
        EXPECT_EQ(Counted::live, 10);
        array.SetCount(12);
        EXPECT_EQ(array[11].value, 0);
        array.SetCapacity(5);
        EXPECT_EQ(array.Count(), 5u);
        EXPECT_EQ(array[4].value, 12);
        EXPECT_EQ(Counted::live, 5);
    }
    EXPECT_EQ(Counted::live, 0);
}

TEST(TZPlainArray, SizesExactlyAndKeepsValues)
{
    struct Edge
    {
        int x, y, z, w;
    };
    TZPlainArray<Edge> edges;
    ASSERT_TRUE(edges.SetCount(3));
    edges[2] = {1, 2, 3, 4};
    ASSERT_TRUE(edges.SetCount(1000));
    EXPECT_EQ(edges.Count(), 1000u);
    EXPECT_EQ(edges[2].z, 3);
    EXPECT_EQ(edges[999].w, 0);
    ASSERT_TRUE(edges.SetCount(2));
    EXPECT_EQ(edges.Count(), 2u);
    ASSERT_TRUE(edges.SetCount(0));
    EXPECT_EQ(edges.Data(), nullptr);
}

namespace
{
struct Value
{
    int payload = 0;
};
using NumberTable = TZHashTable<Value, HASHKEY_NONE>;

struct Named : TZHashKeyText
{
    int payload = 0;
    TZGrowableArray<int> owned; // storage the record frees itself
};
using TextTable = TZHashTable<Named, HASHKEY_STRI>;

void sDeleteAll(NumberTable& table)
{
    for (auto *node = table.Head(), *next = node; node; node = next)
    {
        next = table.Next(node);
        table.DeleteNode(node);
    }
}
} // namespace

TEST(TZHashTable, EmptyTableThenFirstBuckets)
{
    NumberTable table;
    EXPECT_EQ(table.Mask(), ZHASH_NO_BUCKETS);
    EXPECT_EQ(table.Find(5), nullptr);
    auto* node = table.New(5, 0, 0);
    node->record.payload = 55;
    EXPECT_EQ(table.Mask(), 3u);
    EXPECT_EQ(table.BucketCount(), 4u);
    EXPECT_EQ(table.Find(5), node);
    EXPECT_EQ(table.Find(6), nullptr);
    EXPECT_EQ(table.Find(5 + 4), nullptr) << "same bucket, other key";
    table.DeleteNode(node);
    EXPECT_EQ(table.Find(5), nullptr);
}

TEST(TZHashTable, CollisionsDoubleTheBucketsUpToTheLimit)
{
    NumberTable table;
    // Keys that share their low 14 bits stay in one bucket at every size.
    constexpr int kCount = 400;
    std::vector<std::uint32_t> masks;
    for (std::uint32_t i = 0; i < kCount; ++i)
    {
        table.New(i << 14, 0, 0)->record.payload = static_cast<int>(i);
        if (masks.empty() || masks.back() != table.Mask())
            masks.push_back(table.Mask());
    }
    std::vector<std::uint32_t> expect;
    for (std::uint32_t n = 4; n <= ZHASH_MAX_BUCKETS; n *= 2)
        expect.push_back(n - 1);
    EXPECT_EQ(masks, expect);
    for (std::uint32_t i = 0; i < kCount; ++i)
    {
        auto* node = table.Find(i << 14);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->record.payload, static_cast<int>(i));
    }
    int expectPayload = 0;
    for (auto* node = table.Head(); node; node = table.Next(node))
        EXPECT_EQ(node->record.payload, expectPayload++) << "the full list keeps insertion order";
    EXPECT_EQ(expectPayload, kCount);
    sDeleteAll(table);
}

TEST(TZHashTable, SpreadKeysStayFewPerBucketAndShortBurstsDoNotGrow)
{
    NumberTable table;
    for (std::uint32_t i = 1; i <= 20000; ++i)
        table.New(i * 2654435761u, 0, 0)->record.payload = static_cast<int>(i);
    EXPECT_LE(table.BucketCount(), ZHASH_MAX_BUCKETS);
    for (std::uint32_t i = 1; i <= 20000; ++i)
        ASSERT_EQ(table.Find(i * 2654435761u)->record.payload, static_cast<int>(i));
    sDeleteAll(table);

    NumberTable burst;
    for (std::uint32_t i = 0; i < 8; ++i)
        burst.New(i * 4, 0, 0);
    EXPECT_EQ(burst.BucketCount(), 4u) << "a chain of eight is no sustained run";
    sDeleteAll(burst);
}

TEST(TZHashTable, TextKeysIgnoreCaseAndSlashes)
{
    TextTable table;
    auto* save = table.NewKey("data/save");
    save->record.payload = 1;
    save->record.owned.Add() = 7;
    table.NewKey("Data/Other")->record.payload = 2;

    EXPECT_EQ(table.Find("Data\\Save"), save);
    EXPECT_EQ(table.Find("DATA/SAVE"), save);
    EXPECT_EQ(table.Find("data/other")->record.payload, 2);
    EXPECT_EQ(table.Find("data/sav"), nullptr);
    for (auto *node = table.Head(), *next = node; node; node = next)
    {
        next = table.Next(node);
        table.DeleteNode(node); // frees the key copy and the record's array
    }
    EXPECT_EQ(table.Head(), nullptr);
}

TEST(TZHashTable, ClearUnlinksButLeavesNodesToTheirOwner)
{
    NumberTable table;
    auto* a = table.New(1, 0, 0);
    auto* b = table.New(2, 16, 0);
    std::memset(reinterpret_cast<unsigned char*>(b + 1), 0x5A, 16); // the extra bytes follow the node
    table.Clear();
    EXPECT_EQ(table.Mask(), ZHASH_NO_BUCKETS);
    EXPECT_EQ(table.Find(1), nullptr);
    EXPECT_EQ(table.Head(), nullptr);
    EXPECT_FALSE(a->fullLink.IsLinked());
    EXPECT_FALSE(b->bucketLink.IsLinked());
    table.DeleteNode(a);
    table.DeleteNode(b);
    auto* c = table.New(3, 0, 0);
    EXPECT_EQ(table.Find(3), c) << "a cleared table is as new";
    sDeleteAll(table);
}

namespace
{
using ReuseTable = TZHashTableReuse<Named, HASHKEY_STRI, 0>;
}

TEST(TZHashTableReuse, DeletedNodesComeBackBeforeNewPools)
{
    ReuseTable table;
    EXPECT_EQ(table.ChunkSize(), 16u);
    auto* first = table.NewKey("one");
    EXPECT_EQ(table.ChunkSize(), 32u) << "the first block holds 16 nodes";
    first->record.owned.Add() = 9;
    table.DeleteNode(first);
    EXPECT_EQ(table.Find("one"), nullptr);
    auto* again = table.NewKey("two");
    EXPECT_EQ(again, first);
    EXPECT_STREQ(again->record.key, "two");
    EXPECT_EQ(again->record.owned.Count(), 1u) << "a reused record keeps what it owned";

    std::vector<decltype(again)> nodes{again};
    for (int i = 0; i < 16; ++i)
        nodes.push_back(table.NewKey(("key" + std::to_string(i)).c_str()));
    EXPECT_EQ(table.ChunkSize(), 64u) << "the seventeenth node opened a block of 32";
    std::set<void*> distinct(nodes.begin(), nodes.end());
    EXPECT_EQ(distinct.size(), nodes.size());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(table.Find(("KEY" + std::to_string(i)).c_str()), nodes[i + 1]);

    table.Clear(); // records, keys and pools all go
    EXPECT_EQ(table.ChunkSize(), 16u);
    EXPECT_EQ(table.Find("two"), nullptr);
    EXPECT_EQ(table.Mask(), ZHASH_NO_BUCKETS);
    table.NewKey("after clear");
    // The destructor frees what is left, wherever it is linked.
    table.DeleteNode(table.NewKey("parked"));
}

namespace
{
enum HTEST : std::uint32_t
{
};
enum HLOCKEDTEST : int
{
};
struct Game
{
    int number = 0;
};
using SimpleTable = TZExportTableSimple<Game, HTEST, 0>;
using SyncTable = TZExportTableSync<Game, HTEST, HLOCKEDTEST, CCritSect, 0>;
} // namespace

TEST(TZExportTable, HandlesStartFromTheAddressCountUpAndSkipZero)
{
    SimpleTable table;
    std::uint32_t start =
        (static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&table)) & 0x0FFFFFFF) ^ 0x0FFFFFFF;
    HTEST h1, h2;
    table.NewHandle(&h1);
    table.NewHandle(&h2);
    EXPECT_EQ(static_cast<std::uint32_t>(h1), start + 1);
    EXPECT_EQ(static_cast<std::uint32_t>(h2), start + 2);
    EXPECT_NE(table.FindHandle(h1), nullptr);

    // Handles 1 to 3 in use, then a wrap: 0 and the ones in use are skipped.
    table.SetSequence(0);
    HTEST low[3];
    for (HTEST& h : low)
        table.NewHandle(&h);
    EXPECT_EQ(static_cast<std::uint32_t>(low[2]), 3u);
    table.DeleteNode(table.FindHandle(low[1]));
    table.SetSequence(0xFFFFFFFE);
    EXPECT_EQ(static_cast<std::uint32_t>(table.GenerateHandle()), 0xFFFFFFFFu);
    EXPECT_FALSE(table.Wrapped());
    EXPECT_EQ(static_cast<std::uint32_t>(table.GenerateHandle()), 2u) << "1 is in use, 2 was freed";
    EXPECT_TRUE(table.Wrapped());
    EXPECT_EQ(static_cast<std::uint32_t>(table.GenerateHandle()), 4u);
}

TEST(TZExportTable, SyncLockFindsDeletesAndReleases)
{
    SyncTable table;
    HTEST handle;
    HLOCKEDTEST state;
    auto* node = table.NewLock(&handle, &state);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(static_cast<int>(state), ZEXPORT_LOCKED_WRITE);
    node->record.number = 12;
    // The lock is recursive: a nested lookup on the same thread goes through.
    HLOCKEDTEST inner;
    EXPECT_EQ(table.Lock(handle, &inner, false), node);
    EXPECT_EQ(static_cast<int>(inner), ZEXPORT_LOCKED_READ);
    table.Unlock(inner);
    table.Unlock(state);

    HLOCKEDTEST missing = static_cast<HLOCKEDTEST>(5);
    EXPECT_EQ(table.Lock(static_cast<HTEST>(static_cast<std::uint32_t>(handle) + 1), &missing, true), nullptr);
    EXPECT_EQ(static_cast<int>(missing), ZEXPORT_UNLOCKED);
    table.DeleteUnlock(nullptr, missing); // deletes nothing, releases nothing

    // Another thread can take the lock: the failed lookup released it.
    auto other = std::async(std::launch::async,
                            [&]
                            {
        HLOCKEDTEST s;
        auto* found = table.Lock(handle, &s, true);
        int number = found ? found->record.number : -1;
        table.DeleteUnlock(found, s);
        return number;
    });
    ASSERT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(other.get(), 12);
    HLOCKEDTEST after;
    EXPECT_EQ(table.Lock(handle, &after, false), nullptr);
}

TEST(TZExportTable, ThreadsShareOneSyncTable)
{
    SyncTable table;
    constexpr int kThreads = 4, kRounds = 500;
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
            for (int r = 0; r < kRounds; ++r)
            {
                HTEST h;
                HLOCKEDTEST s;
                table.NewLock(&h, &s)->record.number = t * kRounds + r;
                table.Unlock(s);
                auto* found = table.Lock(h, &s, true);
                if (!found || found->record.number != t * kRounds + r)
                    ++mismatches;
                if (r % 2)
                    table.DeleteUnlock(found, s);
                else
                    table.Unlock(s);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
    int left = 0;
    std::set<int> numbers;
    for (auto* node = table.Head(); node; node = table.Next(node), ++left)
        numbers.insert(node->record.number);
    EXPECT_EQ(left, kThreads * kRounds / 2);
    EXPECT_EQ(numbers.size(), static_cast<std::size_t>(left));
}
