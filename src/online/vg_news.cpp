/*
 * Keeps a list of news items sorted by time stamp in sNews, and every entry point that touches it
 * takes the same lock. VgRequestNews registers the callbacks, fills the list from the cache,
 * replays it and then sends the newest stamp to the service. The answer reaches VgNewsReceived,
 * which merges it into the list, trims old items, rewrites the cache and replays the whole list.
 * VgNewsInstall has to run first so that the answer finds its handler. Callbacks run while the
 * lock is held, so they should be short.
 */
#include "online/vg_news.h"
#include "online/vg_lock.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "online/vg_cache.h"
#include "online/vg_log.h"
#include "online/vg_messages.h"
#include "platform/byte_order.h"
#include "platform/sync.h"

namespace
{
constexpr std::uint32_t kTextMost = VG_NEWS_TEXT_FIELD - 1;

struct Item
{
    std::uint32_t stamp;
    std::string text;
};

struct NewsState
{
    // Made before main: the receive thread may find it before any caller.
    NewsState() { InitializeCriticalSection(&lock); }
    CRITICAL_SECTION lock;
    std::vector<Item> items; // ascending time stamps
    // Taken from the cache header or the answer header, not computed from items, so it can differ
    // from the last item's stamp.
    std::uint32_t newest = 0;
    std::size_t first = 0; // items below are older than the service's cut-off
    bool active = false;
    VgNewsItemCallback item = nullptr;
    VgNewsClearCallback clear = nullptr;
    const char* key = "VGNews-VREX";
};
NewsState sNews;

struct Locked : VgLockHold
{
    Locked() : VgLockHold(&sNews.lock) {}
};

// Leaves the callbacks, the key and the active flag alone. The caller holds the lock.
void sForget()
{
    sNews.items.clear();
    sNews.newest = 0;
    sNews.first = 0;
}

// A text starting at `at`, which must end with a NUL inside the bytes; the position behind it, or 0.
std::size_t sText(const std::uint8_t* p, std::size_t n, std::size_t at, std::string* out)
{
    // A successful read returns at least at + 1, so 0 is free to mean failure.
    if (at >= n)
        return 0;
    const auto* nul = static_cast<const std::uint8_t*>(std::memchr(p + at, 0, n - at));
    if (!nul)
        return 0;
    out->assign(reinterpret_cast<const char*>(p + at), static_cast<std::size_t>(nul - (p + at)));
    return static_cast<std::size_t>(nul - p) + 1;
}

// Reads the cached file; false (nothing kept) when it breaks any rule.
bool sTakeCached(const std::uint8_t* p, std::uint32_t n)
{
    // The header is the newest stamp and the item count, 4 bytes each. Each item is a 4-byte
    // stamp, the text and its NUL, so a file with the single text "Hi" has 8 + 4 + 2 + 1 = 15
    // bytes.
    if (n < 8)
        return false;
    const std::uint32_t newest = ReadLe32(p);
    const std::uint32_t count = ReadLe32(p + 4);
    if (count > VG_NEWS_CACHED_MOST)
        return false;
    std::size_t at = 8;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (at + 4 > n)
            return false;
        Item item{ReadLe32(p + at), {}};
        at = sText(p, n, at + 4, &item.text);
        // Equal stamps pass, but a falling one fails the file, because merging and trimming rely
        // on ascending order.
        if (!at || item.text.size() > kTextMost || (!sNews.items.empty() && item.stamp < sNews.items.back().stamp))
            return false;
        // Items go straight into the shared list, so a later failure leaves some behind until
        // VgRequestNews calls sForget.
        sNews.items.push_back(std::move(item));
    }
    sNews.newest = newest;
    return true;
}

void sDeliverLocked()
{
    if (sNews.clear)
        sNews.clear();
    if (!sNews.item)
        return;
    VgNewsItem out{};
    // The test compares i before lowering it, so three items with first at 0 are visited as 2, 1,
    // 0 and an empty list is skipped without wrapping below zero.
    for (std::size_t i = sNews.items.size(); i-- > sNews.first;)
    {
        out.stamp = sNews.items[i].stamp;
        // The copy fits because both ways into the list hold texts to 1023 characters, which makes
        // 1024 bytes with the NUL.
        std::memcpy(out.text, sNews.items[i].text.c_str(), sNews.items[i].text.size() + 1);
        sNews.item(&out);
    }
}

void sWriteCache()
{
    std::vector<std::uint8_t> file(8);
    WriteLe32(file.data(), sNews.newest);
    WriteLe32(file.data() + 4, static_cast<std::uint32_t>(sNews.items.size() - sNews.first));
    for (std::size_t i = sNews.first; i < sNews.items.size(); ++i)
    {
        const std::size_t at = file.size();
        // Growing the vector can move its storage, so file.data() is fetched again after each
        // resize.
        file.resize(at + 4 + sNews.items[i].text.size() + 1);
        WriteLe32(file.data() + at, sNews.items[i].stamp);
        std::memcpy(file.data() + at + 4, sNews.items[i].text.c_str(), sNews.items[i].text.size() + 1);
    }
    const std::uint64_t now = VgCacheTimeIn(0);
    VgCacheWrite(sNews.key, file.data(), static_cast<std::uint32_t>(file.size()), now, 0xFFFFFFFFu, 0xFFFFFFFFu);
}
} // namespace

void VgSelectNewsKey(int classic)
{
    Locked locked;
    // The key stays fixed while news is active, so an answer is cached under the same key the
    // request read.
    if (sNews.active)
        return;
    sNews.key = classic ? "VGNews-VRCL" : "VGNews-VREX";
}

const char* VgNewsKey()
{
    Locked locked;
    return sNews.key;
}

int VgRequestNews(VgNewsItemCallback item, VgNewsClearCallback clear)
{
    std::uint32_t newest = 0;
    {
        Locked locked;
        sNews.active = true;
        sNews.item = item;
        sNews.clear = clear;
        sForget();
        std::uint64_t time = 0;
        void* buffer = nullptr;
        std::uint32_t size = 0;
        if (VgCacheRead(sNews.key, &time, &buffer, &size) &&
            sTakeCached(static_cast<const std::uint8_t*>(buffer), size))
            sDeliverLocked();
        else
            sForget();
        VgFreeBuffer(buffer);
        // Copied under the lock so that the send below runs without it. It is 0 when the cache was
        // absent or refused.
        newest = sNews.newest;
    }
    VgSendNewsInfo(newest);
    return 1;
}

int VgStopNews()
{
    Locked locked;
    sNews.item = nullptr;
    sNews.clear = nullptr;
    sForget();
    sNews.active = false;
    return 1;
}

void VgNewsReceived(const std::uint8_t* p, int length)
{
    // The header is a count byte, the cut-off and the newest stamp: 1 + 4 + 4 = 9 bytes. Testing
    // the signed length first also keeps a negative one from becoming a huge size.
    if (length < 9)
        return;
    const auto n = static_cast<std::size_t>(length);
    const std::uint32_t count = p[0];
    if (count > VG_NEWS_ANSWER_MOST)
        return;
    const std::uint32_t cutOff = ReadLe32(p + 1);
    Locked locked;
    bool tooLong = false;
    std::size_t at = 9;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (at + 4 > n)
            break;
        Item item{ReadLe32(p + at), {}};
        at = sText(p, n, at + 4, &item.text);
        if (!at)
            break; // the text runs past the answer: the rest is not read
        if (item.text.size() > kTextMost)
        {
            item.text.resize(kTextMost);
            tooLong = true;
        }
        // An item with stamp 0 is handed to the callback at once and is never stored, so later
        // replays and the cache do not contain it.
        if (item.stamp == 0)
        {
            if (sNews.item)
            {
                VgNewsItem out{};
                std::memcpy(out.text, item.text.c_str(), item.text.size() + 1);
                sNews.item(&out);
            }
            continue;
        }
        auto& items = sNews.items;
        // Searches from the end for the insertion point. With stamps 10, 20, 30 held, a 25 stops
        // at k = 2 and goes in before 30, while a 20 also stops at k = 2 and replaces the text of
        // the item already there.
        std::size_t k = items.size();
        while (k > 0 && items[k - 1].stamp > item.stamp)
            --k;
        if (k > 0 && items[k - 1].stamp == item.stamp)
            items[k - 1].text = std::move(item.text);
        else
            items.insert(items.begin() + static_cast<std::ptrdiff_t>(k), std::move(item));
    }
    sNews.newest = ReadLe32(p + 5);
    auto& items = sNews.items;
    // Older items than the cut-off are neither shown nor kept.
    const auto shown =
        std::find_if(items.begin(), items.end(), [cutOff](const Item& item) { return item.stamp >= cutOff; });
    // The list is sorted, so the first item at or above the cut-off ends the run to erase. If
    // there is none, shown is the end and the list becomes empty.
    items.erase(items.begin(), shown);
    // Past the bound the oldest go: the service cannot grow the client's memory over many answers.
    if (items.size() > VG_NEWS_KEEP)
        items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(items.size() - VG_NEWS_KEEP));
    sNews.first = 0;
    if (tooLong)
        VgLogPrintf("news text above %u characters cut; news not cached", kTextMost);
    else
        sWriteCache();
    // Runs even for an answer without items, since the cut-off alone can change what is shown.
    sDeliverLocked();
}

void VgDeliverNews()
{
    Locked locked;
    sDeliverLocked();
}

void VgNewsInstall() { VgSetNewsHandler(VgNewsReceived); }

std::uint32_t VgNewsCount()
{
    Locked locked;
    return static_cast<std::uint32_t>(sNews.items.size());
}

std::uint32_t VgNewsNewest()
{
    Locked locked;
    return sNews.newest;
}
