// The service's news: items kept sorted by time stamp, cached in the cache archive under a key per
// edition, replayed at once and completed by asking the service for what is newer. Whatever the
// service sends over many answers, at most VG_NEWS_KEEP items are kept, and every text is read
// inside its answer.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t VG_NEWS_TEXT_FIELD = 1024; // a text and its NUL
inline constexpr std::uint32_t VG_NEWS_KEEP = 255;        // shown and cached at once
inline constexpr std::uint32_t VG_NEWS_CACHED_MOST = 256; // items a cached file may hold
inline constexpr std::uint32_t VG_NEWS_ANSWER_MOST = 127; // items one answer may hold

// What the item callback is handed.
struct VgNewsItem
{
    std::uint32_t zero;
    std::uint32_t stamp;
    char text[VG_NEWS_TEXT_FIELD];
};
using VgNewsItemCallback = void (*)(const void* item); // a VgNewsItem
using VgNewsClearCallback = void (*)();

// Chooses the classic or the expansion edition's key; ignored while news is active.
void VgSelectNewsKey(int classic);
const char* VgNewsKey();
// Replays the cached news, then asks the service for items newer than the newest held. 1.
int VgRequestNews(VgNewsItemCallback item, VgNewsClearCallback clear);
// Forgets the callbacks and the items. 1.
int VgStopNews();
// The handler of the news answer (installed by VgNewsInstall).
void VgNewsReceived(const std::uint8_t* payload, int length);
// Clear, then every shown item from the newest down.
void VgDeliverNews();
void VgNewsInstall();
// Items held (shown or not) and the newest time stamp, for tests.
std::uint32_t VgNewsCount();
std::uint32_t VgNewsNewest();
