// The one component-file reader. Everything that could point past the end (layer records,
// frame bytes, the layer order) is checked at open, with the counts that would divide by
// zero or index past the component tables.
#include "gfx/sprites/cof_file.h"

#include <cstring>

#include "platform/byte_order.h"

namespace
{
// The cast keeps the 32 bits as they are, so bytes FF FF FF FF read as -1; box edges may be
// negative.
std::int32_t sSigned(const std::uint8_t* p) { return static_cast<std::int32_t>(ReadLe32(p)); }
} // namespace

// Writes *out only after the last check has passed, so a refused file leaves the caller's CofFile
// untouched. The view keeps the pointer, so the bytes must outlive it.
const char* CofFileOpen(const std::uint8_t* bytes, std::size_t size, CofFile* out)
{
    if (!bytes || size < COF_HEADER_SIZE)
        return "shorter than the 28-byte header";
    const int layers = bytes[0], frames = bytes[1], directions = bytes[2];
    if (bytes[3] != COF_VERSION)
        return "not version 20";
    if (layers == 0 || layers > COF_COMPONENTS)
        return "a layer count outside 1-16";
    if (frames == 0)
        return "no frames";
    if (directions == 0 || directions > COF_MAX_DIRECTIONS)
        return "a direction count outside 1-64";
    // Two layers, 8 frames and 16 directions put the layer order at 28 + 18 + 8 = 54 and need 54 +
    // 256 = 310 bytes. Bytes beyond that are accepted.
    const std::size_t orderAt = COF_HEADER_SIZE + COF_LAYER_SIZE * layers + frames;
    const std::size_t need = orderAt + std::size_t(directions) * frames * layers;
    if (size < need)
        return "its layer records or layer order run past its end";
    for (int i = 0; i < layers; ++i)
        if (bytes[COF_HEADER_SIZE + COF_LAYER_SIZE * i] >= COF_COMPONENTS)
            return "a layer's component number is 16 or more";
    for (std::size_t i = orderAt; i < need; ++i)
        if (bytes[i] >= COF_COMPONENTS)
            return "the layer order names a component number of 16 or more";
    CofFile f{};
    f.bytes = bytes;
    f.size = size;
    f.layers = layers;
    f.frames = frames;
    f.directions = directions;
    f.boxLeft = sSigned(bytes + 8);
    f.boxRight = sSigned(bytes + 12);
    f.boxTop = sSigned(bytes + 16);
    f.boxBottom = sSigned(bytes + 20);
    f.rate = sSigned(bytes + 24);
    *out = f;
    return nullptr;
}

CofLayer CofGetLayer(const CofFile& cof, int index)
{
    // An index out of range returns this zeroed layer, whose weaponClass is an empty string and
    // not four blanks.
    CofLayer l{};
    if (index < 0 || index >= cof.layers)
        return l;
    const std::uint8_t* p = cof.bytes + COF_HEADER_SIZE + COF_LAYER_SIZE * index;
    l.component = p[0];
    l.shadow = p[1];
    l.selectable = p[2];
    l.transparent = p[3];
    l.drawMode = p[4];
    int n = 0;
    // Takes at most three characters and stops at a zero byte; the blanks follow, so "HT" becomes
    // "HT" plus two spaces.
    while (n < 3 && p[5 + n])
    {
        l.weaponClass[n] = static_cast<char>(p[5 + n]);
        ++n;
    }
    while (n < 4)
        l.weaponClass[n++] = ' ';
    l.weaponClass[4] = 0;
    return l;
}

int CofFindComponent(const CofFile& cof, int component)
{
    // When two layers name the same component, the first one wins.
    for (int i = 0; i < cof.layers; ++i)
        if (cof.bytes[COF_HEADER_SIZE + COF_LAYER_SIZE * i] == component)
            return i;
    return -1;
}

int CofComponentDrawMode(const CofFile& cof, int component)
{
    const int i = CofFindComponent(cof, component);
    if (i < 0)
        return COF_DEFAULT_DRAW_MODE;
    const CofLayer l = CofGetLayer(cof, i);
    return l.transparent ? l.drawMode : COF_DEFAULT_DRAW_MODE;
}

const std::uint8_t* CofFrameBytes(const CofFile& cof)
{
    return cof.bytes + COF_HEADER_SIZE + COF_LAYER_SIZE * cof.layers;
}

const std::uint8_t* CofLayerOrder(const CofFile& cof, int direction, int frame)
{
    if (direction < 0 || direction >= cof.directions || frame < 0 || frame >= cof.frames)
        return nullptr;
    // The order table runs by direction, then frame, then layer. With 2 layers and 8 frames,
    // direction 1 frame 3 starts 2 * (8 + 3) = 22 bytes into it.
    return CofFrameBytes(cof) + cof.frames +
           std::size_t(cof.layers) * (std::size_t(direction) * cof.frames + std::size_t(frame));
}

// Multiplies before dividing to keep precision: 3 of 16 gives 192 / 16 = 12. A count of zero or
// less gives 0.
int CofDirectionToGame(int direction, int directions) { return directions > 0 ? direction * 64 / directions : 0; }
