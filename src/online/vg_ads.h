// The service's advertisements: a downloaded banner is announced through the message queue, and
// its link is opened only on the player's click, only when it is a plain web address, through the
// desktop's opener with the address as its one argument (never a shell).
#pragma once

#include <cstddef>
#include <cstdint>

// The queued record (message type 3) is 24 bytes, field by field: u32 ad id, u32 ad kind, u32 name
// handle, u32 link handle, u32 data handle, u32 data size. Pointers do not fit those fields on
// 64-bit, so each handle names a record of ours, taken with VgTakeAdRecord; 0 for an empty buffer.
inline constexpr std::uint32_t VG_AD_QUEUE_RECORD = 24;
inline constexpr std::uint32_t VG_AD_HELD_MOST = 8; // records not taken yet; the oldest go first

struct VgAdRecord
{
    std::uint32_t adId;
    std::uint32_t adKind;
    char* fileName; // null when empty; the taker frees the three with VgFreeAdRecord
    char* link;
    void* data;
    std::uint32_t size;
};

// The advertisement's file is here (downloaded or from the cache): tells the service it is shown
// and queues the text line and the record.
void VgAdArrived(std::uint32_t adId, std::uint32_t adKind, const char* fileName, const char* link,
                 const void* data, std::uint32_t size);
// Hands over the record behind a handle of a queued record; 0 when none is held under it.
int VgTakeAdRecord(std::uint32_t handle, VgAdRecord* out);
void VgFreeAdRecord(VgAdRecord* record);
// Frees every record not taken (the disconnect and tests).
void VgFreeAdRecords();

// An http or https address of printable characters (no space, no control character), at most
// VG_AD_LINK_MAX of them: a longer one is refused, never cut into another address.
inline constexpr std::size_t VG_AD_LINK_MAX = 255;
bool VgAdLinkSafe(const char* link);
// The player clicked the banner: asks the service for its link, opens it when safe and reports
// the click with whether it was opened. 1 when opened.
int VgAdClicked(std::uint32_t adId);
// The program that opens links ("xdg-open" unless MX_LINK_OPENER names another; tests use it).
const char* VgLinkOpener();
