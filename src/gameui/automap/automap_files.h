// The character's map files: an index naming the map seeds of the last four maps played and,
// per map, a data file in which each layer has a chain of records, one per stay, holding the
// cells revealed during that stay. Records are only ever appended. Both files come from disk
// and are checked as outside input: a bad record cuts its layer's chain there, and an index
// that cannot be trusted starts afresh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct AutomapLayer;

inline constexpr std::uint32_t AUTOMAP_FILE_VERSION = 12;
inline constexpr int AUTOMAP_FILE_SLOTS = 4;
inline constexpr std::size_t AUTOMAP_INDEX_BYTES = 24;
inline constexpr std::size_t AUTOMAP_LAYER_INDEX_BYTES = 400;
inline constexpr std::size_t AUTOMAP_RECORD_HEADER_BYTES = 32;
inline constexpr std::size_t AUTOMAP_CELL_BYTES = 6;
// A data file larger than this is not read (nor appended to): no real map comes near it.
inline constexpr std::size_t AUTOMAP_DATA_FILE_MAX = 64u << 20;

struct AutomapFileIndex
{
    std::uint32_t version = AUTOMAP_FILE_VERSION;
    std::uint32_t nextSlot = 0;
    std::uint32_t seeds[AUTOMAP_FILE_SLOTS] = {};
};
// Valid: 24 bytes or more, version 12, next slot 0-3. The fields read are kept either way.
bool AutomapParseIndex(const std::uint8_t* bytes, std::size_t size, AutomapFileIndex* out, std::string* why);
void AutomapIndexToBytes(const AutomapFileIndex& index, std::uint8_t out[AUTOMAP_INDEX_BYTES]);

struct AutomapSlotChoice
{
    int slot = 0;
    bool writeIndex = false;
    std::uint32_t deleteMask = 0; // bit n: delete the data file of slot n
    AutomapFileIndex index;
};
AutomapSlotChoice AutomapChooseSlot(const std::uint8_t* bytes, std::size_t size, std::uint32_t mapSeed);

struct AutomapRecordInfo
{
    std::uint32_t offset = 0, link = 0, layer = 0, artKind = 0, objectKey = 0;
    std::uint32_t sizes[4] = {};
};
// A layer's chain as far as it is sound. A cut names the 32-bit word to clear: the index
// entry or link that leads to a broken record, or the own link of a record whose link does
// not point past itself inside the file.
struct AutomapChain
{
    std::vector<AutomapRecordInfo> records;
    bool cut = false;
    std::size_t cutWord = 0;
    std::string why;
};
AutomapChain AutomapWalkChain(const std::vector<std::uint8_t>& file, std::uint32_t layer);
void AutomapCutChain(std::vector<std::uint8_t>& file, std::size_t word);

struct AutomapFileCell
{
    std::int16_t cel, x, y;
};
// Reads a layer's cells out of a data file image into `out` (one vector per tree). Unit cells
// of records with another object key are skipped. A cel at or past the art's frame count
// (frames[0] for the tile and unit lists, frames[art kind] for the town list) ends its list
// and the chain with that record. Cuts are made in the image; true when the image changed.
bool AutomapReadLayer(std::vector<std::uint8_t>& file, std::uint32_t layer, std::uint32_t objectKey,
                      const std::uint32_t frames[4], std::vector<AutomapFileCell> out[4], std::string* why);
// Appends a record of the lists (6-byte cells in tree order) at the end of the image and links
// it from the layer's last sound record, cutting a broken chain first. A short image gets an
// empty 400-byte index first. False for a layer without a slot or an image past the limit.
bool AutomapAppendRecord(std::vector<std::uint8_t>& file, std::uint32_t layer, std::uint32_t artKind,
                         std::uint32_t objectKey, const std::vector<std::uint8_t> lists[4]);

// The character and map the files are for. A name or realm that cannot be a path leaves the
// map without files for this game.
void AutomapSetCharacter(const char* name, const char* realm);
void AutomapSetMapKeys(std::uint32_t mapSeed, std::uint32_t objectKey);
std::uint32_t AutomapGetObjectKey();
void AutomapSetArtFrames(int artKind, std::uint32_t frames);
bool AutomapFilesEnabled();
// The folder both files go in (with the realm's subfolder when it can be used), posix form.
std::string AutomapFileFolder();
// Picks the slot for the current map seed, writing the index as needed; -1 without files.
int AutomapOpenFile();
std::string AutomapDataPath(int slot);

// Appends the current layer's new cells; nothing is touched when there are none.
void AutomapSaveLayer();
// Loads a layer's saved cells into its trees.
void AutomapLoadLayer(AutomapLayer* layer);
// The cells the current layer's trees got from the file.
int AutomapSavedCellCount();
