// The sprite cache's entries: eviction by budget, count and least recent use, the
// prefetch list and its fifteen-second rule, busy entries, and the graphics hash.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/gfx_hash.h"
#include "gfx/sprites/sprite_cache_entries.h"
#include "util/mem.h"

namespace
{
// Tests the bookkeeping of cache entries and the graphics hash without loading any graphic file.
// The fixture swaps in a clock the tests move by hand and a release callback that only records
// which users were evicted, so each test fills the cache, moves time or touches entries, then
// compares the recorded users in order. A test must call make() with its budget before it uses the
// cache. The hash test stands apart from the fixture and builds its own headers and requests.
DWORD sClock = 100000;
DWORD sTestClock() { return sClock; }
std::vector<GfxHashNode*> sReleased;
void sRelease(GfxHashNode* user) { sReleased.push_back(user); }

// Made-up addresses 16 bytes apart (user 1 is 0x1010) that serve as identities: the tests compare
// them and never read through them.
GfxHashNode* sUser(std::size_t i) { return reinterpret_cast<GfxHashNode*>(0x1000 + 16 * i); }

class SpriteEntries : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The clock and the release list are globals that outlive a fixture, so both are reset
        // here; otherwise one test's clock steps and evictions would show up in the next.
        sClock = 100000;
        sReleased.clear();
        SpriteCacheSetClock(sTestClock);
    }
    void TearDown() override
    {
        if (made_)
            SpriteCacheShutdown(&cache_);
        SpriteCacheSetClock(nullptr);
    }
    void make(DWORD budget)
    {
        SpriteCacheCreate(&cache_, 0, budget, sRelease);
        made_ = true;
    }
    SpriteCache cache_{};
    bool made_ = false;
};
} // namespace

TEST_F(SpriteEntries, AFullTableEvictsTheLeastRecentlyUsedFirst)
{
    // At 10 a piece this budget has room for 1,677,721 entries, so the table's entry count is the
    // limit under test, not the budget.
    make(0xFFFFFF);
    EXPECT_EQ(cache_.pool, SPRITE_CACHE_NO_POOL);
    std::vector<SpriteCacheEntry*> entries;
    for (DWORD i = 0; i < SPRITE_CACHE_ENTRIES; ++i)
        entries.push_back(SpriteCacheAllocEntry(&cache_, 10, sUser(i), FALSE));
    // Moves entry 0 behind the others, which leaves entry 1 as the oldest and the only one
    // released.
    SpriteCacheTouch(&cache_, entries[0]);
    ASSERT_TRUE(SpriteCacheAllocEntry(&cache_, 10, sUser(9999), FALSE));
    EXPECT_EQ(sReleased, std::vector<GfxHashNode*>{sUser(1)});
    EXPECT_EQ(cache_.count, SPRITE_CACHE_ENTRIES);
}

TEST_F(SpriteEntries, TheBudgetEvictsInOrderOfUse)
{
    make(100);
    SpriteCacheEntry* a = SpriteCacheAllocEntry(&cache_, 40, sUser(0), FALSE);
    SpriteCacheAllocEntry(&cache_, 40, sUser(1), FALSE);
    SpriteCacheTouch(&cache_, a);
    // 40 + 40 + 30 is 110, over 100. The touch made user 1 the oldest, and dropping its 40 leaves
    // 70.
    SpriteCacheAllocEntry(&cache_, 30, sUser(2), FALSE);
    EXPECT_EQ(sReleased, std::vector<GfxHashNode*>{sUser(1)});
    EXPECT_EQ(cache_.used, 70u);
    // Growing past the budget evicts others, never the entry that grows (busy while it grows,
    // so at the head of the list it would stop eviction instead).
    SpriteCacheTouch(&cache_, a);
    // The 50 is added to the entry's 40: 70 + 50 is 120, so user 2's 30 must go, leaving 90.
    SpriteCacheGrowEntry(&cache_, a, 50, FALSE);
    EXPECT_EQ(sReleased, (std::vector<GfxHashNode*>{sUser(1), sUser(2)}));
    EXPECT_EQ(cache_.used, 90u);
    EXPECT_EQ(a->flags & SPRITE_ENTRY_BUSY, 0u);
}

TEST_F(SpriteEntries, APrefetchNeverEvictsWhatWasUsedInTheLastFifteenSeconds)
{
    make(100);
    SpriteCacheAllocEntry(&cache_, 60, sUser(0), FALSE);
    // One millisecond short of the grace period. The prefetch needs 120 of 100, so it gets null
    // and the cache stays as it was.
    sClock += SPRITE_PREFETCH_GRACE_MS - 1;
    EXPECT_EQ(SpriteCacheAllocEntry(&cache_, 60, sUser(1), TRUE), nullptr);
    EXPECT_TRUE(sReleased.empty());
    EXPECT_EQ(cache_.count, 1u);
    // Now the age equals the grace period exactly, which is enough to allow eviction.
    sClock += 1;
    EXPECT_NE(SpriteCacheAllocEntry(&cache_, 60, sUser(1), TRUE), nullptr);
    EXPECT_EQ(sReleased, std::vector<GfxHashNode*>{sUser(0)});
}

TEST_F(SpriteEntries, WithAnEmptyUsedListAPrefetchEvictsPrefetchedEntriesAtOnce)
{
    make(100);
    SpriteCacheAllocEntry(&cache_, 60, sUser(0), TRUE);
    // The clock has not moved since the first prefetch, so the grace period does not protect
    // prefetched entries here.
    EXPECT_NE(SpriteCacheAllocEntry(&cache_, 60, sUser(1), TRUE), nullptr);
    EXPECT_EQ(sReleased, std::vector<GfxHashNode*>{sUser(0)});
}

TEST_F(SpriteEntries, ABusyEntryAtTheHeadStopsEviction)
{
    make(100);
    SpriteCacheEntry* a = SpriteCacheAllocEntry(&cache_, 60, sUser(0), FALSE);
    SpriteCacheAllocEntry(&cache_, 30, sUser(1), FALSE);
    // The oldest entry is now busy, and eviction ends there without trying user 1 behind it.
    a->flags |= SPRITE_ENTRY_BUSY;
    EXPECT_EQ(SpriteCacheAllocEntry(&cache_, 60, sUser(2), FALSE), nullptr); // fails rather than skipping a
    EXPECT_TRUE(sReleased.empty());
    a->flags &= ~SPRITE_ENTRY_BUSY;
}

TEST_F(SpriteEntries, TouchingAPrefetchedEntryMovesItToTheEndOfTheUsedList)
{
    make(1000);
    SpriteCacheEntry* p = SpriteCacheAllocEntry(&cache_, 10, sUser(0), TRUE);
    SpriteCacheEntry* u = SpriteCacheAllocEntry(&cache_, 10, sUser(1), FALSE);
    EXPECT_EQ(cache_.prefetchList.first, p);
    // One touch changes the list, the position and the flag together; u was already in the used
    // list, so it stays first.
    SpriteCacheTouch(&cache_, p);
    EXPECT_EQ(cache_.prefetchList.first, nullptr);
    EXPECT_EQ(cache_.usedList.first, u);
    EXPECT_EQ(cache_.usedList.last, p);
    EXPECT_EQ(p->flags & SPRITE_ENTRY_PREFETCHED, 0u);
}

TEST(GfxHash, GroupsByKindAndNodesSharedAcrossKinds)
{
    CelDataHeader eight{};
    eight.directionCount = 8;
    DrawRequest r{};
    DWORD size = 0;
    r.kind = DRAW_KIND_PLAYER;
    r.mode = 1;
    r.direction = 4; // file direction 0
    EXPECT_EQ(GfxHashGetGroup(&r, &eight, &size), 0u);
    EXPECT_EQ(size, 8u);
    // With one direction to a group, file direction 0 is still group 0 but the size drops from 8
    // to 1.
    r.stateFlags = DRAW_STATE_ONE_DIRECTION;
    EXPECT_EQ(GfxHashGetGroup(&r, &eight, &size), 0u);
    EXPECT_EQ(size, 1u);
    r = DrawRequest{};
    r.kind = DRAW_KIND_MONSTER;
    r.direction = 0; // file direction 4: the second group of four
    EXPECT_EQ(GfxHashGetGroup(&r, &eight, &size), 1u);
    EXPECT_EQ(size, 4u);
    r.kind = DRAW_KIND_ITEM;
    // The direction itself becomes the group number, even past the header's eight directions.
    r.direction = 13; // unmapped
    EXPECT_EQ(GfxHashGetGroup(&r, &eight, &size), 13u);
    CelDataHeader failed = eight;
    // The request still carries direction 13 from the item case, yet a failed header yields group
    // 0.
    failed.status = CEL_DATA_STATUS_FAILED;
    r.kind = DRAW_KIND_MISSILE;
    r.name = "x";
    EXPECT_EQ(GfxHashGetGroup(&r, &failed, &size), 0u);

    // Static storage survives a repeated run of the test, hence the clear before use and the
    // removal of both nodes by the end.
    static GfxHash hash{};
    GfxHashClear(&hash);
    SpriteRecord record{};
    DrawRequest player{};
    player.kind = DRAW_KIND_PLAYER;
    player.token = GfxNameWord("HD");
    player.mode = 1;
    GfxHashNode* node = GfxHashAdd(0, &hash, &record, &player, &eight);
    DrawRequest monster = player;
    monster.kind = DRAW_KIND_MONSTER;
    // The player's direction 0 is file direction 4, group 0 of eight. Token, mode and group number
    // agree, so the monster finds the player's node despite its different kind and group size.
    monster.direction = 20; // file direction 1: group 0 of a monster's groups of four
    DWORD index = 0;
    EXPECT_EQ(GfxHashFind(&hash, &monster, &index, &size, &eight), node);

    DrawRequest a{}, b{};
    a.kind = b.kind = DRAW_KIND_MISSILE;
    a.name = b.name = "EmberArrow";
    a.classId = 1;
    b.classId = 2;
    GfxHashNode* missile = GfxHashAdd(0, &hash, &record, &a, &eight);
    EXPECT_EQ(GfxHashFind(&hash, &a, &index, &size, &eight), missile);
    EXPECT_EQ(GfxHashFind(&hash, &b, &index, &size, &eight), nullptr); // the class key differs
    GfxHashRemove(0, &hash, missile);
    EXPECT_EQ(GfxHashFind(&hash, &a, &index, &size, &eight), nullptr);
    GfxHashRemove(0, &hash, node);
}
