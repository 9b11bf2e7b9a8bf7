// The base library's core unit: the library-wide options, and the shutdown
// that runs every unit's destroy in a fixed order. Also the handle units of
// drawing (blitter, blit code, GDI objects, transparency, video, regions),
// whose lists nothing in this system fills; their destroys report and free
// whatever is left, so a future creator is covered.
#pragma once

#include <cstdint>

#include "platform/win32/win32_types.h"

enum ZelkoOption : std::uint32_t
{
    ZELKO_OPTION_LEAKS_TO_DEBUG_OUTPUT = 1,
    ZELKO_OPTION_STREAM_CHUNK = 2, // a power of two; 16384 when never set
    ZELKO_OPTION_STORED = 3,
    ZELKO_OPTION_STREAM_PLANNING = 4,
    ZELKO_OPTION_LOG_TO_DEBUG_OUTPUT = 5,
    ZELKO_OPTION_LOG_OPTIONS = 6, // two words for the log unit
};
inline constexpr std::uint32_t ZELKO_DEFAULT_STREAM_CHUNK = 16384;

BOOL ZelkoSetOption(std::uint32_t id, const void* value, std::uint32_t size);
// The stored value of options 1 to 5 (0 when never set).
std::uint32_t ZelkoGetOption(std::uint32_t id);
int ZelkoShutdown();

// Handle units.
struct ZCodeStream;
struct ZGdiObject;
struct ZTransRecord;
struct ZVideo;
using HZRGN = std::uint32_t;

int ZBltDestroy();
int ZCodeDestroy();
int ZGdiDestroy();
int ZTransDestroy();
int ZVidDestroy();
int ZRgnDestroy();
int ZDrawDestroy();
// The video driver unit's end: the drawing units' destroys, then the driver's state is cleared.
BOOL ZDrawVidDriverDestroy();

BOOL ZCodeFreeStream(ZCodeStream* stream);
BOOL ZGdiDeleteObject(ZGdiObject* object);
BOOL ZGdiReserveScratch(std::uint32_t size);
BOOL ZTransDelete(ZTransRecord* record);
BOOL ZVidClose(ZVideo* video);
BOOL ZVidIsValid(const ZVideo* video);
void ZRgnDelete(HZRGN region);

// Makers for the lists, which no game code calls yet; tests use them to see leaks reported.
inline constexpr std::uint16_t ZGDI_OBJECT_TAG = 0x4F4D;
ZGdiObject* ZGdiCreateObject(std::uint16_t kind, std::uint32_t bufferSize);
ZCodeStream* ZCodeCreateStream(std::uint32_t bufferSize);
ZTransRecord* ZTransCreate(std::uint32_t bufferSize, std::uint32_t word);
HZRGN ZRgnCreate();
