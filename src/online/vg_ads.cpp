/*
 * Hands downloaded advertisements to the reader of the message queue and opens their links. An
 * arriving banner is copied into one of eight slots under a new handle, and a 24-byte message
 * carries that handle; whoever takes the record with it then owns the buffers. One lock guards the
 * slots and the handle counter, while queueing and calls to the service run outside it. A click
 * goes another way: it asks for the link, checks it, runs the opener and reports the outcome.
 */
#include "online/vg_ads.h"
#include "online/vg_lock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include "online/vg_log.h"
#include "online/vg_messages.h"
#include "online/vg_queue.h"
#include "platform/byte_order.h"
#include "platform/sync.h"
#include "util/mem.h"

extern char** environ;

namespace
{
// Handle 0 marks a free slot; otherwise the slot owns the record's three buffers.
struct Held
{
    std::uint32_t handle;
    VgAdRecord record;
};

struct AdState
{
    AdState() { InitializeCriticalSection(&lock); }
    CRITICAL_SECTION lock;
    Held held[VG_AD_HELD_MOST] = {};
    std::uint32_t nextHandle = 0;
};
AdState sAds;

struct Locked : VgLockHold
{
    Locked() : VgLockHold(&sAds.lock) {}
};

// Null for empty input, so an empty name or link gets handle 0 in the queued record.
void* sCopy(const void* data, std::size_t size, bool text)
{
    if (!data || !size)
        return nullptr;
    auto* copy = static_cast<char*>(MEM_ALLOC(size + (text ? 1 : 0), 0));
    if (!copy)
        return nullptr;
    std::memcpy(copy, data, size);
    if (text)
        copy[size] = 0;
    return copy;
}
} // namespace

void VgFreeAdRecord(VgAdRecord* record)
{
    if (record->fileName)
        MEM_FREE(record->fileName);
    if (record->link)
        MEM_FREE(record->link);
    if (record->data)
        MEM_FREE(record->data);
    *record = VgAdRecord{};
}

void VgAdArrived(std::uint32_t adId, std::uint32_t adKind, const char* fileName, const char* link,
                 const void* data, std::uint32_t size)
{
    VgAdRecord record{adId,
                      adKind,
                      static_cast<char*>(sCopy(fileName, fileName ? std::strlen(fileName) : 0, true)),
                      static_cast<char*>(sCopy(link, link ? std::strlen(link) : 0, true)),
                      sCopy(data, size, false),
                      data ? size : 0};
    VgSendAdDisplayed();
    char line[600];
    std::snprintf(line, sizeof line, "<Received Ad: %s, %s>\n", fileName ? fileName : "", link ? link : "");
    VgQueueText(VG_QUEUE_TEXT, line);
    std::uint32_t handle = 0;
    {
        Locked locked;
        // The slot of the oldest record: a lobby that never takes them keeps memory bounded.
        Held* slot = &sAds.held[0];
        // A free slot has handle 0, below any live one, so it wins. In a full table holding 9 and
        // 2 to 8, the slot of 2 is reused.
        for (Held& h : sAds.held)
            if (!h.handle || h.handle < slot->handle)
                slot = &h;
        if (slot->handle)
            VgFreeAdRecord(&slot->record);
        // 0 means a free slot or an empty buffer, so the counter skips it when it wraps.
        if (++sAds.nextHandle == 0)
            ++sAds.nextHandle;
        handle = sAds.nextHandle;
        slot->handle = handle;
        slot->record = record;
    }
    std::uint8_t out[VG_AD_QUEUE_RECORD];
    WriteLe32(out, adId);
    WriteLe32(out + 4, adKind);
    // Outside the lock another thread may have taken or evicted the record already, so its
    // pointers are tested for null here but not followed.
    WriteLe32(out + 8, record.fileName ? handle : 0);
    WriteLe32(out + 12, record.link ? handle : 0);
    WriteLe32(out + 16, record.data ? handle : 0);
    WriteLe32(out + 20, record.size);
    VgQueueMessage(VG_QUEUE_AD_RECORD, out, sizeof out);
}

int VgTakeAdRecord(std::uint32_t handle, VgAdRecord* out)
{
    *out = VgAdRecord{};
    if (!handle)
        return 0;
    Locked locked;
    for (Held& h : sAds.held)
        if (h.handle == handle)
        {
            *out = h.record;
            // Cleared without freeing, because the buffers now belong to the caller; a second take
            // of the same handle returns 0.
            h = Held{};
            return 1;
        }
    return 0;
}

void VgFreeAdRecords()
{
    Locked locked;
    for (Held& h : sAds.held)
        if (h.handle)
        {
            VgFreeAdRecord(&h.record);
            h = Held{};
        }
}

bool VgAdLinkSafe(const char* link)
{
    if (!link)
        return false;
    std::size_t scheme = 0;
    if (strncasecmp(link, "http://", 7) == 0)
        scheme = 7;
    else if (strncasecmp(link, "https://", 8) == 0)
        scheme = 8;
    else
        return false;
    if (!link[scheme] || std::strlen(link) > VG_AD_LINK_MAX)
        return false;
    for (const char* c = link; *c; ++c)
        if (static_cast<unsigned char>(*c) <= ' ' || static_cast<unsigned char>(*c) >= 0x7F)
            return false;
    return true;
}

const char* VgLinkOpener()
{
    const char* opener = std::getenv("MX_LINK_OPENER");
    return opener && *opener ? opener : "xdg-open";
}

int VgAdClicked(std::uint32_t adId)
{
    const char* answer = VgQueryAdLink(adId);
    // Copied before the check: the stored answer may be replaced by the next one.
    char link[VG_AD_LINK_MAX + 2] = {};
    // The array holds 256 characters and the terminator, one more than allowed: a 300-character
    // answer is cut to 256 and still fails the length check.
    if (answer)
        std::snprintf(link, sizeof link, "%s", answer);
    int opened = 0;
    if (!VgAdLinkSafe(link))
        VgLogPrintf("advertisement %u: link not opened (not a plain web address)", adId);
    else
    {
        const char* opener = VgLinkOpener();
        char* argv[] = {const_cast<char*>(opener), link, nullptr};
        pid_t child = 0;
        if (posix_spawnp(&child, opener, nullptr, nullptr, argv, environ) == 0)
        {
            int status = 0;
            // The caller is blocked until the opener ends. A signal can interrupt the wait, hence
            // the retry.
            while (waitpid(child, &status, 0) < 0 && errno == EINTR)
            {
            }
            opened = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
        }
        if (!opened)
            VgLogPrintf("advertisement %u: the link opener %s failed", adId, opener);
    }
    // Sent for a refused or failed link too, with 0.
    VgSendAdClick(adId, static_cast<std::uint32_t>(opened));
    return opened;
}
