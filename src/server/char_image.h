// The character save image: one byte image of at most 8,192 bytes holding a character's
// header, quest flags, waypoints, NPC introductions, stats, skill levels and item lists.
// It is the save file's content, the upload of a joining client and the image the server
// sends back. Every field is written and read one by one, little-endian; every count,
// length and offset is checked against the bytes present, and an image that is only
// partly readable is refused whole.
//
// CharImage is the image's content as data. Items stay in their item-stream records (the
// record of the item followed by those of its socketed items): the reader proves each
// record readable through the item stream and keeps its bytes, so a character read and
// written again is byte-identical apart from the size, time and checksum fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "proto/char_image_layout.h"

inline constexpr std::uint32_t CHAR_STATUS_LADDER = 0x40;

// A hotkey entry as stored: skill id in bits 0-14 and the side in bit 15 (0xFFFF: none),
// and the 1-based position in the item chain of the item granting it (0: none).
struct CharHotkey
{
    std::uint16_t word = 0xFFFF;
    std::uint16_t itemPosition = 0;
};
inline constexpr std::int32_t CharHotkeySkill(CharHotkey h) { return h.word == 0xFFFF ? -1 : (h.word & 0x0FFF); }
inline constexpr int CharHotkeySide(CharHotkey h) { return h.word == 0xFFFF ? 0 : (h.word >> 15); }
inline constexpr CharHotkey CharMakeHotkey(std::int32_t skill, int side, std::uint16_t position)
{
    return skill < 0 ? CharHotkey{} : CharHotkey{std::uint16_t((skill & 0x7FFF) | (side ? 0x8000 : 0)), position};
}

struct CharStat
{
    std::uint16_t stat;
    std::uint16_t layer;
    std::int32_t value;
};

// One top-level item: its record and its socketed items' records, as the stream wrote them.
struct CharItem
{
    std::vector<std::uint8_t> bytes;
    std::uint32_t code = 0;  // base code of the top-level item
    std::uint32_t flags = 0; // the item's flag word as the record holds it
    std::uint8_t mode = 0;
    std::uint8_t bodyLoc = 0;
    std::uint8_t page = 0; // page field minus 1, 255 for none
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint32_t innerCount = 0;
    bool oldRecord = false; // an old bit-packed record of the earliest version; never written
};

// An item a load left out, and why: one bad item costs that item, never the character.
struct CharDrop
{
    std::string what; // the list and the item's place in it, with its code when known
    std::string why;
};

struct CharHireling
{
    std::uint32_t flags = 0; // bit 16: dead
    std::uint32_t seed = 0;
    std::uint16_t nameOffset = 0;
    std::uint16_t id = 0;
    std::uint32_t experience = 0;
};
inline bool CharHirelingPresent(const CharHireling& h) { return h.seed || h.nameOffset || h.experience; }

struct CharImage
{
    std::uint32_t version = CHAR_IMAGE_VERSION; // as read; the writer always writes the current one
    bool newCharacter = false;                  // only a header with the new-character bit
    std::uint8_t saveFlags = 0;                 // bit 0 weapon-set switch
    char name[16] = {};
    std::uint32_t status = 0;
    std::uint8_t charClass = 0;
    std::uint8_t statCount = 16;
    std::uint8_t skillCount = 0;
    std::uint8_t level = 1;
    std::uint32_t headerValue44 = 0;
    std::uint32_t saveTime = 0;
    CharHotkey hotkeys[CHAR_HOTKEYS];
    CharHotkey activeSkills[4]; // left, right, other set's left, other set's right
    std::uint8_t appearance[16];
    std::uint8_t appearanceColors[16];
    std::uint8_t progress[CHAR_DIFFICULTIES] = {}; // act | 0x80 for the difficulty played
    std::uint32_t mapSeed = 0;
    CharHireling hireling;
    std::uint8_t saveBytes[3] = {};

    std::uint8_t quests[CHAR_DIFFICULTIES][CHAR_QUEST_RECORD_BYTES] = {};
    std::uint8_t waypoints[CHAR_DIFFICULTIES][CHAR_WAYPOINT_RECORD_BYTES] = {};
    std::uint8_t introduced[CHAR_DIFFICULTIES][8] = {};
    std::uint8_t news[CHAR_DIFFICULTIES][8] = {};
    std::vector<CharStat> stats; // sorted by stat, then layer
    std::vector<std::uint8_t> skills;
    std::vector<CharItem> items;
    bool hasCorpse = false;
    std::uint32_t corpseX = 0;
    std::uint32_t corpseY = 0;
    std::vector<CharItem> corpseItems;
    bool expansionSections = false; // hireling and golem sections follow the corpse list
    std::vector<CharItem> hirelingItems;
    bool hasGolemItem = false;
    CharItem golemItem;

    // Older versions only: header values the client record keeps.
    std::uint16_t oldValue89 = 0;
    std::uint32_t oldValue91 = 0;
    char oldText[28] = {};
    // A note for the log from reading (an older image that ends early but whole), or null.
    const char* readNote = nullptr;
    // Items the reader left out, each with its reason; the loader adds those it cannot place.
    std::vector<CharDrop> drops;
    // Reading stopped inside the item lists (a record whose length cannot be learnt): what
    // came before is kept, the sections after it are lost.
    bool cutShort = false;

    CharImage();
};

// What the game that reads an image requires of it.
struct CharReadRules
{
    const char* clientName = nullptr; // null: the image's own name is accepted
    bool expansionGame = false;
    bool hardcoreGame = false;
    std::uint8_t difficulty = 0;
};

// Writer codes.
enum CharWriteCode : std::uint32_t
{
    CHAR_WRITE_OK = 0,
    CHAR_WRITE_NO_ROOM = 1,
    CHAR_WRITE_BAD_CHARACTER = 2,
    CHAR_WRITE_ITEMS = 3,
    CHAR_WRITE_CORPSE_ITEMS = 4,
    CHAR_WRITE_HIRELING_ITEMS = 5,
};

// The image into out (at most `room` bytes, and never more than the limit); the size on
// success, 0 on failure with the code in *code. The version written is always the current.
std::uint32_t CharImageWrite(const CharImage& image, std::uint8_t* out, std::uint32_t room, std::uint32_t saveTime,
                             std::uint32_t* code);
std::vector<std::uint8_t> CharImageWriteVector(const CharImage& image, std::uint32_t saveTime,
                                               std::uint32_t* code);

// Reads an image of the current versions (92 to 96). Returns the code the joining client
// hears (0 accepted); on refusal *why (when given) says which check failed and *out is
// left unspecified. Item tables, stat and skill tables must be loaded.
std::uint32_t CharImageReadCurrent(const std::uint8_t* image, std::uint32_t size, const CharReadRules& rules,
                                   CharImage* out, std::string* why);
// The version dispatch: under 8 bytes or without the mark 9; above 91 the current reader;
// otherwise the older layouts (char_versions.h).
std::uint32_t CharImageRead(const std::uint8_t* image, std::uint32_t size, const CharReadRules& rules,
                            CharImage* out, std::string* why);

// The rotate-and-add sum over the image with the checksum field taken as 0.
std::uint32_t CharImageChecksum(const std::uint8_t* image, std::uint32_t size);
// CRC-32 of the image with the fields that change at every save (checksum, time, the
// all-ones word and the map seed) taken as 0, for the versions that have them.
std::uint32_t CharImageCrc(const std::uint8_t* image, std::uint32_t size);

// ---- shared with the older-version reader ----

// A new character of a class: a header alone, with the new-character bit.
CharImage CharNewCharacter(const char* name, std::uint8_t charClass, bool expansion);
// The class's skill count in the tables (0 for a class outside 0-6).
int CharClassSkillCount(int charClass);
// One item list (tag "JM", count, records); ownerKind 0 the player, 1 a corpse or a
// hireling. Reads at *at and advances it. A record that is readable in length but not as an
// item (an unknown code, a damaged socketed record, a place its owner cannot hold) is left
// out with its socketed records and noted in *drops (named by `list`). False, with *why and
// the items read so far kept, when the list has no tag or a record's length cannot be
// learnt: nothing after it can be found.
bool CharReadItemList(const std::uint8_t* image, std::uint32_t size, std::uint32_t* at, std::uint32_t version,
                      int ownerKind, std::vector<CharItem>* out, std::string* why,
                      std::vector<CharDrop>* drops = nullptr, const char* list = "items");
// The text a drop names an item by: "<list> item N (CODE)".
std::string CharDropName(const char* list, std::size_t index, std::uint32_t code);
struct Unit;
// An item unit's save record with its socketed items, as the writer of a player keeps it;
// false for an item the stream cannot write.
bool CharItemFromUnit(Unit* item, CharItem* out);
// The owner's items as its save lists them: the inventory chain in order without the two
// hands, then the hands (the weapon in use first, else body location 4 before 5), then the
// cursor item. Items marked never to be saved, and items the stream cannot write, are left
// out. Nothing for an owner without an inventory.
void CharTakeInventoryItems(Unit* owner, std::vector<CharItem>* out);
// The unit's own stats as a save keeps them, in the list's order.
void CharTakeStats(const Unit* unit, std::vector<CharStat>* out);
// Proves one record and its socketed records readable; fills the item's summary and bytes.
bool CharReadItemRecord(const std::uint8_t* image, std::uint32_t size, std::uint32_t* at, std::uint32_t version,
                        CharItem* out, std::string* why);
bool CharReadFixedSections(const std::uint8_t* image, std::uint32_t size, std::uint32_t* at, CharImage* out,
                           std::uint32_t* internal, std::string* why);
std::uint32_t CharStatusCheck(std::uint32_t status, const CharReadRules& rules, std::string* why);
// The internal reader code turned into the code the client hears.
std::uint32_t CharReturnedCode(std::uint32_t internal);
// True when the class's skill of that id has a base level in the image.
bool CharSkillHeld(const CharImage& image, std::int32_t skill);
