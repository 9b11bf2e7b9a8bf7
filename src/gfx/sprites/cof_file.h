// Component files (".cof"): how a layered unit is put together from component layers, with
// each layer's flags, draw mode and weapon class, and the back-to-front layer order of every
// direction and frame. A file is checked once when it is opened; after that every record and
// order row it names lies inside it.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::uint8_t COF_VERSION = 20;
inline constexpr std::size_t COF_HEADER_SIZE = 28;
inline constexpr std::size_t COF_LAYER_SIZE = 9;
inline constexpr int COF_COMPONENTS = 16;
inline constexpr int COF_MAX_DIRECTIONS = 64;
inline constexpr int COF_DEFAULT_DRAW_MODE = 5;

struct CofLayer
{
    std::uint8_t component; // 0-15
    std::uint8_t shadow;
    std::uint8_t selectable;
    std::uint8_t transparent;
    std::uint8_t drawMode;
    char weaponClass[5]; // blank-padded to four characters, terminated
};

// A view of a checked file; the bytes stay the caller's.
struct CofFile
{
    const std::uint8_t* bytes;
    std::size_t size;
    int layers;
    int frames;
    int directions;
    std::int32_t boxLeft, boxRight, boxTop, boxBottom;
    std::int32_t rate; // 1/256 frames per drawn frame
};

// Why the bytes are no component file (null when they are one, and *out is filled).
const char* CofFileOpen(const std::uint8_t* bytes, std::size_t size, CofFile* out);
CofLayer CofGetLayer(const CofFile& cof, int index);
// The layer index of a component, -1 when the file has no layer for it.
int CofFindComponent(const CofFile& cof, int component);
// The draw mode of a component: its layer's when transparent, else 5 (also when not listed).
int CofComponentDrawMode(const CofFile& cof, int component);
// One byte per frame.
const std::uint8_t* CofFrameBytes(const CofFile& cof);
// The component numbers of (direction, frame), back to front: `layers` of them.
const std::uint8_t* CofLayerOrder(const CofFile& cof, int direction, int frame);
// File direction i of D in sixty-fourths (i x 64 / D).
int CofDirectionToGame(int direction, int directions);
