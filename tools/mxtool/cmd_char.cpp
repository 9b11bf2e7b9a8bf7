// mxtool char new|dump|check|waypoints: makes a new character's save file, prints every field
// and section of one, loads one as a hosted game would and says whether it is taken and which
// items it leaves out, or marks waypoints known in a character that has played.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "base/archive/archive.h"
#include "base/atomic_file.h"
#include "model/stats/stat_ids.h"
#include "model/units/unit.h"
#include "tables/items/items.h"
#include "tables/quest_record.h"
#include "util/bit_buffer.h"
#include "server/items/drop_classes.h"
#include "server/items/item_create.h"
#include "model/stats/stat_chains.h"
#include "model/items/item_queries.h"
#include "model/items/item_data.h"
#include "model/items/inventory_fit.h"
#include "model/items/inventory.h"
#include "model/skills/skill_list.h"
#include "model/skills/skill_usable.h"
#include "model/stats/stat_list.h"
#include "command.h"
#include "game_data_tables.h"
#include "game_bot.h"
#include "host_path.h"
#include "platform/byte_order.h"
#include "platform/path.h"
#include "proto/char_image_layout.h"
#include "server/char_image.h"
#include "server/clients.h"
#include "server/game_table.h"
#include "server/items/item_units.h"
#include "server/players/char_save.h"
#include "server/combat/class_stats.h"
#include "server/players/player_units.h"
#include "tables/general_tables.h"
#include "server/server_units.h"
#include "skills/skills_learning.h"
#include "tables/data_tbls.h"
#include "tables/master_load.h"
#include "tables/skills.h"
#include "tables/waypoint.h"
#include "tool_files.h"
#include "cmd_item_popup.h"
#include "server/items/item_placement.h"
#include "tool_wear.h"
#include "util/folders.h"
#include "util/library.h"

namespace
{
namespace fs = std::filesystem;

// Makes, prints, tests and edits character save files through the game's own loading and saving
// code. A new character starts as a plain image; when a level, gold, skills or items are asked
// for, that image is loaded into a staged game, changed there as a live player and taken back as
// an image. Dump and check parse a file under rules drawn from its own status bits, and check then
// also loads it into a staged game unless it is hardcore. The waypoint and quest edits change
// bytes directly and renew the checksum. The data tables must be loaded before any unit or skill
// code runs, and the Tables object keeps them for the whole command.
constexpr const char* kUsage =
    "usage: mxtool char new [--data DATA] [--classic] [--level L] [--experience E] [--gold G]\n"
    "                       [--reached D] [--skill NAME[=LEVEL]]... [--wear CODE]... [--carry SPEC]...\n"
    "                       [--golem CODE] NAME CLASS OUT.vrs\n"
    "       mxtool char dump [--data DATA] FILE.vrs\n"
    "       mxtool char check [--data DATA] FILE.vrs\n"
    "       mxtool char waypoints FILE.vrs N[,N]...\n"
    "       mxtool char quests FILE.vrs Q.F[,Q.F]...\n"
    "CLASS is one of ran ele gra war ber shp shd (shp and shd exist in the expansion only).\n"
    "DATA is a game data archive or a folder laid out as the program folder; by default the\n"
    "\"Morvex II Game Data\" archive beside mxtool, the expansion edition. A new character is of\n"
    "the data's edition: the expansion when the expansion data lies beside DATA (or DATA is the\n"
    "default), else classic; --classic asks for a classic character. check loads the character\n"
    "as a hosted game does, items placed, prints each item it leaves out with the reason, and\n"
    "exits 0 when the game takes the character and 1 with the reason when it refuses it.\n"
    "--level L makes the character of level L (default 1): the experience at which L begins and\n"
    "the free stat and skill points earned on the way. --experience E puts its experience at E, from\n"
    "where its level begins to below where the next begins (a few kills short of the next level).\n"
    "--gold G gives it G gold (default 0, at\n"
    "most 10000 a level). --reached D (0-2) lets it play difficulty D: its progress is the start of D.\n"
    "--skill NAME[=LEVEL] (repeatable, in order) has it learn the class's skill NAME (a skills row\n"
    "name or number) to LEVEL (default 1), paying its earned skill points as the skill tree does:\n"
    "the skill's level, required skills and points must be there.\n"
    "--wear CODE (repeatable) puts a new plain item of that code on the first free body location\n"
    "it fits, beside the starting kit; an item that fits nowhere free is refused.\n"
    "--carry SPEC (repeatable) puts a new item of `item popup`'s SPEC into the first free cells\n"
    "of the inventory's grid, as the server places an item there; one that does not fit is refused.\n"
    "--golem CODE saves it with a golem made of a new plain item of that code (an expansion\n"
    "character that has learnt the golem skill, skill 90): a game it joins makes the golem again.\n"
    "waypoints marks the waypoints N (1-111) touched in every difficulty of a character that has\n"
    "played (a new one has no waypoint section yet) and writes the file again.\n"
    "quests sets flag F (0-15) of quest Q (0-47) in every difficulty and writes the file again:\n"
    "what a finished quest leaves, such as the flag that opens the next act's waypoints.\n";

// The row number is the class number stored in the image. Either spelling is accepted on the
// command line, and the first is the one printed by dump and check.
const char* const kClassCodes[CHAR_CLASSES][2] = {{"ran", "rng"}, {"ele", "ele"}, {"gra", "grv"}, {"war", "wrd"},
                                                  {"ber", "brs"}, {"shp", "shp"}, {"shd", "shd"}};

int sUsage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

} // namespace

// Sets the listed waypoints in a copy of the image and hands the copy back only when the whole
// list has been accepted, so a bad number late in the list leaves the caller's image untouched.
bool MxKnowWaypoints(std::vector<std::uint8_t>* image, const char* list)
{
    // The waypoint section lies directly behind the fixed-size header and quest section.
    constexpr std::size_t kAt = CHAR_HEADER_BYTES + CHAR_QUEST_BYTES, kChecksumAt = 12;
    // The size test comes first so that the two marker bytes and the records written below lie
    // inside the image. An image without the section fails here.
    if (image->size() < kAt + CHAR_WAYPOINT_BYTES || std::memcmp(image->data() + kAt, "WS", 2) != 0)
        return false;
    std::vector<std::uint8_t> marked = *image;
    for (const char* at = list;;)
    {
        char* end = nullptr;
        const long n = std::strtol(at, &end, 10);
        // strtol would skip blanks and take a sign, so the first character must be a digit. An
        // empty piece, as after the comma in "5,", fails the same test.
        if (end == at || !std::isdigit(static_cast<unsigned char>(*at)) || n < 1 || n >= WAYPOINT_COUNT ||
            (*end && *end != ','))
            return false;
        for (int d = 0; d < CHAR_DIFFICULTIES; ++d)
        {
            // The section has 8 bytes of its own before the records, which follow each other at 24
            // bytes per difficulty: the third record starts at 8 + 48 = 56.
            std::uint8_t* record = marked.data() + kAt + 8 + 24 * d;
            // A difficulty whose record lacks the valid mark refuses the whole edit, since bits
            // set in it would stand in a record that is not marked as filled.
            if (ReadLe16(record) != WAYPOINT_HEADER_VALID)
                return false;
            // The first two bytes are the record's mark, so the bits start at byte 2. Waypoint 10
            // is byte 2 + 1 = 3, bit 2.
            record[2 + n / 8] |= static_cast<std::uint8_t>(1u << (n & 7));
        }
        if (!*end)
            break;
        at = end + 1;
    }
    // The checksum covers the marked bytes, so it is computed after the last bit is set; a bit set
    // later would leave it stale.
    WriteLe32(marked.data() + kChecksumAt,
              CharImageChecksum(marked.data(), static_cast<std::uint32_t>(marked.size())));
    *image = std::move(marked);
    return true;
}

// Works like MxKnowWaypoints, on a copy that replaces the image only after the full list is
// accepted, but each entry is a pair such as 2.3 and the target is the quest section.
bool MxSetQuestFlags(std::vector<std::uint8_t>* image, const char* list)
{
    // The quest section follows the header at once, and its records begin 10 bytes into it.
    constexpr std::size_t kAt = CHAR_HEADER_BYTES, kRecordsAt = 10, kChecksumAt = 12;
    if (image->size() < kAt + CHAR_QUEST_BYTES || std::memcmp(image->data() + kAt, "Woo!", 4) != 0)
        return false;
    std::vector<std::uint8_t> marked = *image;
    for (const char* at = list;;)
    {
        char* end = nullptr;
        const long quest = std::strtol(at, &end, 10);
        // The quest number must end at a dot, so "2" or "2,3" is refused here before a flag is
        // looked for.
        if (end == at || !std::isdigit(static_cast<unsigned char>(*at)) || quest < 0 ||
            quest >= static_cast<long>(QUEST_COUNT) || *end != '.')
            return false;
        at = end + 1;
        const long flag = std::strtol(at, &end, 10);
        // The flag ends the pair, so only a comma or the end of the list may follow it.
        if (end == at || !std::isdigit(static_cast<unsigned char>(*at)) || flag < 0 ||
            flag >= static_cast<long>(QUEST_FLAGS_PER_QUEST) || (*end && *end != ','))
            return false;
        // The flags of a difficulty are one run of bits with 16 for each quest: flag 3 of quest 2
        // is bit 2 * 16 + 3 = 35 of that record.
        for (int d = 0; d < CHAR_DIFFICULTIES; ++d)
            BitSet(marked.data() + kAt + kRecordsAt + CHAR_QUEST_RECORD_BYTES * d,
                   static_cast<std::uint32_t>(quest * QUEST_FLAGS_PER_QUEST + flag));
        if (!*end)
            break;
        at = end + 1;
    }
    WriteLe32(marked.data() + kChecksumAt,
              CharImageChecksum(marked.data(), static_cast<std::uint32_t>(marked.size())));
    *image = std::move(marked);
    return true;
}

// Compares exactly, so capital letters do not match. Returns the class number, or -1 for an
// unknown code, which the caller must test before using it as an index.
int MxCharClassOf(const char* code)
{
    for (int c = 0; c < CHAR_CLASSES; ++c)
        if (!std::strcmp(code, kClassCodes[c][0]) || !std::strcmp(code, kClassCodes[c][1]))
            return c;
    return -1;
}

namespace
{
// The data tables loaded from DATA, or from the archive beside mxtool; the staging folder
// an archive needs goes with it.
class Tables
{
  public:
    // Undoes what Load got done, also after a Load that failed midway: each step is recorded in
    // its member once it has succeeded. The tables go before the archive they were read from is
    // closed, and the staging folder goes last.
    ~Tables()
    {
        if (loaded_)
            DataTblsFreeAllTables();
        if (archive_)
            ZFileCloseArchive(archive_);
        if (!staging_.empty())
        {
            std::error_code ec;
            fs::remove_all(staging_, ec);
        }
    }
    // Returns false with the reason in error. It is meant to be called once per object, since a
    // second call would overwrite the archive handle and folder that the destructor releases.
    bool Load(const char* data, std::string* error);
    // Null when DATA is a folder, because no archive is opened then.
    HZARCHIVE archive() const { return archive_; }
    bool expansionData = false; // the expansion's data lies beside DATA, or DATA is the default

  private:
    // Stays empty when DATA is a folder, which keeps the destructor from deleting the user's own
    // data.
    std::string staging_;
    HZARCHIVE archive_ = nullptr;
    bool loaded_ = false;
};

// Resolves DATA, sets the program folder, starts the library, opens the archive if there is one
// and then loads the tables. The later steps depend on the earlier ones, so the first failure ends
// the load.
bool Tables::Load(const char* data, std::string* error)
{
    std::string given = data ? data : "";
    const bool byDefault = given.empty();
    if (byDefault && !MxDefaultGameData(&given, error))
        return false;
    std::error_code ec;
    // The error-code overloads keep a bad path from throwing; it then fails the folder and file
    // tests below and is reported as an ordinary refusal.
    const fs::path path = fs::absolute(given, ec);
    const bool folder = fs::is_directory(path, ec);
    if (!folder && !fs::is_regular_file(path, ec))
        return (*error = given + " is neither a folder nor an archive"), false;
    // The sample data set beside mxtool is the expansion edition.
    expansionData = byDefault || fs::exists((folder ? path : path.parent_path()) / EXPANSION_DATA_NAME, ec);
    // A folder serves directly as the program folder. For an archive an empty temporary folder
    // takes that role, and the data comes from the archive opened below.
    std::string root = path.string();
    if (!folder)
    {
        const char* tmp = std::getenv("TMPDIR");
        root = std::string(tmp && *tmp ? tmp : "/tmp") + "/mxtool-char-XXXXXX";
        // mkdtemp replaces the six X characters inside the string's own buffer, so root holds the
        // real folder name afterwards.
        if (!mkdtemp(root.data()))
            return (*error = "cannot make a staging folder"), false;
        // Recorded before anything else can fail, so that the destructor removes the folder on the
        // error returns below as well.
        staging_ = root;
    }
    if (!EmuSetProgramFolder(root.c_str()))
        return (*error = "cannot use " + root + " as the program folder"), false;
    UtilLibraryInit(0, 0);
    if (!folder && !ZFileOpenArchive(ZoqWinPath(path.string()).c_str(), 100, 0, &archive_))
        return (*error = given + " does not open as an archive"), false;
    DataTblsSetTextMode(1);
    // The archive handle is still null here when DATA is a folder.
    loaded_ = DataTblsLoadAll(archive_, 0, 0) != 0;
    if (!loaded_)
        return (*error = DataTblsGetLastError()), false;
    return true;
}

std::uint32_t sHostLoad(const std::vector<std::uint8_t>& bytes, const char* name, bool expansion,
                        std::vector<CharDrop>* drops, std::string* why);

// What a character carries: the level's limit (stat 14) per level.
constexpr long kGoldPerLevel = 10000;

// The new character loaded as a game would, raised to the level with its gold, and taken back
// as an image.
// A status whose progress (bits 8-12, acts done over the difficulties) is the start of the
// difficulty: four acts a difficulty, five in the expansion.
std::uint32_t sWithProgress(std::uint32_t status, long difficulty, bool expansion)
{
    // Difficulty 2 of an expansion character gives 10, stored as 0xA00; difficulty 1 of a classic
    // one gives 4, stored as 0x400. The highest value, 10, fits the five bits that the mask
    // clears.
    const std::uint32_t progress = std::uint32_t(difficulty) * (expansion ? 5u : 4u);
    return (status & ~0x1F00u) | (progress << 8);
}

// A skill the new character learns, to a base level.
struct SkillAsk
{
    std::string name;
    // Stays -1 until sNew looks the name up, which has to wait for the tables; parsing the command
    // line happens earlier.
    std::int32_t id = -1;
    std::int32_t level = 1;
};

// "NAME[=LEVEL]": NAME a skills row's name or number, LEVEL 1-255.
bool sParseSkill(const char* text, SkillAsk* out)
{
    const std::string arg = text;
    const std::size_t eq = arg.find('=');
    out->name = arg.substr(0, eq);
    if (eq != std::string::npos)
    {
        char* end = nullptr;
        const long level = std::strtol(arg.c_str() + eq + 1, &end, 10);
        // "NAME=" would otherwise hand strtol an empty string, so the missing level is tested by
        // position.
        if (eq + 1 == arg.size() || !end || *end || level < 1 || level > 255)
            return false;
        out->level = static_cast<std::int32_t>(level);
    }
    return !out->name.empty();
}

// The skills row of a name or number, after the tables are loaded; -1 when none. Tables loaded
// compiled keep no name index, so the names come from the archive's text as well.
std::int32_t sSkillRow(const std::string& name, HZARCHIVE archive)
{
    char* end = nullptr;
    const long row = std::strtol(name.c_str(), &end, 10);
    // A name made only of digits is taken as a row number, and one outside the table gives -1
    // without being tried as a name. The caller must not pass an empty name, which would read as
    // row 0; sParseSkill refuses it.
    if (end && !*end)
        return row >= 0 && row < DataTblsGetSkillsCount() ? static_cast<std::int32_t>(row) : -1;
    if (const std::int32_t found = DataTblsFindSkill(name.c_str()); found >= 0)
        return found;
    const std::vector<std::string> names = MxReadSkillNames(archive);
    // The position in the list of names is taken as the row number, so the search stops at the
    // number of loaded rows even if the text holds more names. Letter case does not matter here.
    for (std::size_t i = 0; i < names.size() && i < std::size_t(DataTblsGetSkillsCount()); ++i)
        if (strcasecmp(names[i].c_str(), name.c_str()) == 0)
            return static_cast<std::int32_t>(i);
    return -1;
}

// Each code's new plain item on the first free body location it fits, as the server's own item
// code makes and places it; the first that fits nowhere says why.
bool sWearItems(SGAMEDATA* game, Unit* player, const std::vector<std::string>& codes, std::string* why)
{
    for (const std::string& code : codes)
    {
        // An unknown code gives a negative class and skips the creation, so it shares one refusal
        // with an item that the server code fails to make.
        const std::int32_t itemClass = ItemsClassOfCode(code.c_str());
        Unit* item = itemClass < 0 ? nullptr
                                   : ItemsCreateItemFromClass(player, itemClass, game, ITEM_MODE_STORED,
                                                              ITEM_QUALITY_NORMAL, 1, 1, 0, 0, 0, 0);
        if (!item)
            return (*why = code + " is not an item of the data"), false;
        ItemsSetFlag(item, ITEMFLAG_IDENTIFIED, 1);
        // MxWearItem removes the item itself when no location takes it, so there is nothing to
        // clean up on this return.
        if (!MxWearItem(game, player, item))
            return (*why = code + " fits nowhere free on the body"), false;
    }
    return true;
}

// Each SPEC's new item into the first free cells of the main grid, placed by the server's own
// code from the cursor as a player's put would be.
bool sCarryItems(SGAMEDATA* game, Unit* player, const std::vector<std::string>& specs, std::string* why)
{
    for (const std::string& spec : specs)
    {
        // On failure the reason has been left to the item maker, and this function returns it
        // unchanged.
        Unit* item = MxMakeItemFromSpec(game, player, spec, why);
        if (!item)
            return false;
        // The placement below takes the item from the cursor, so the inventory's cursor slot and
        // the item's own mode are both set first, and the item is given page 0.
        InventorySetCursorItem(player->inventory, item);
        ItemModePutOnCursor(game, player, item);
        ItemsSetInvPage(item, 0);
        if (!ItemModePlaceInInventory(__FILE__, __LINE__, game, player, item->unitId, 0, 0, 1, 0, nullptr))
        {
            // The cursor slot is emptied before the unit is removed, because the inventory would
            // otherwise keep a pointer to an item that no longer exists.
            InventorySetCursorItem(player->inventory, nullptr);
            SUnitRemoveUnit(game, item);
            return (*why = spec + " does not fit the inventory"), false;
        }
    }
    return true;
}

// The golem section of a character with the golem skill: a new plain item of the code, as the
// golem would wear it.
bool sGolemItem(SGAMEDATA* game, Unit* player, const std::string& code, bool expansion, CharImage* image,
                std::string* why)
{
    // Fills only the golem part of an image that has already been taken from the player, so it
    // runs after PlayerTakeImage; an earlier result would be missing from that image.
    constexpr std::int32_t kGolemSkill = 90;
    if (!expansion)
        return (*why = "a golem is saved by expansion characters only"), false;
    // The skill has to be on the player already, which is why the asked skills are learnt before
    // the golem is made.
    if (!SkillsGetSkillById(player, kGolemSkill))
        return (*why = "a golem needs the golem skill (skill 90) learnt"), false;
    const std::int32_t itemClass = ItemsClassOfCode(code.c_str());
    Unit* item = itemClass < 0 ? nullptr
                               : ItemsCreateItemFromClass(player, itemClass, game, ITEM_MODE_STORED,
                                                          ITEM_QUALITY_NORMAL, 1, 1, 0, 0, 0, 0);
    if (!item)
        return (*why = code + " is not an item of the data"), false;
    ItemsSetFlag(item, ITEMFLAG_IDENTIFIED, 1);
    image->hasGolemItem = CharItemFromUnit(item, &image->golemItem);
    // The unit served only to produce the saved form, so it is removed whether or not the
    // conversion worked, and the result is tested afterwards.
    SUnitRemoveUnit(game, item);
    if (!image->hasGolemItem)
        return (*why = code + " cannot be saved as an item"), false;
    return true;
}

// Raises each asked skill one level at a time as the skill tree's command does, so the points
// paid and the rules kept are the game's; the first refusal says why.
bool sLearnSkills(Unit* player, const std::vector<SkillAsk>& skills, std::string* why)
{
    // Skills are taken in the order given. A skill that requires another must come after it on the
    // command line, or the check for required skills refuses it.
    for (const SkillAsk& ask : skills)
    {
        if (!SkillsIsLearnableSkill(player, ask.id))
            return (*why = ask.name + " is not a skill of the class"), false;
        for (std::int32_t step = 0; step < ask.level; ++step)
        {
            // Looked up again on every step, because a skill the character did not have before
            // exists only after its first raise. No entry counts as level 0.
            Skill* own = SkillsGetSkillByIdAndOwner(player, ask.id, SKILLS_OWN_SKILL);
            const std::int32_t base = own ? SkillsGetSkillLevel(player, own, 0) : 0;
            const std::string at = ask.name + " level " + std::to_string(base + 1);
            if (base >= SkillsGetMaxLevel(ask.id))
                return (*why = ask.name + " goes no higher than level " + std::to_string(base)), false;
            // The tests run from fixed limits to things the user can change, and each has its own
            // message. SkillsLearnSkill is reached only when none of them refuses.
            if (SkillsGetNextReqLevel(player, ask.id) > StatsGetUnitStat(player, kStatLevel, 0))
                return (*why = at + " needs character level " +
                               std::to_string(SkillsGetNextReqLevel(player, ask.id))),
                       false;
            if (!SkillsCanLearn(player, ask.id))
                return (*why = at + " needs its required skills first"), false;
            if (!SkillsCheckStatRequirements(player, ask.id))
                return (*why = at + " needs more of the attributes it asks for"), false;
            const std::int32_t cost = SkillsGetRaiseCost(player, ask.id, base);
            // Read anew for each step, since the raise before it has paid from the same stat. With
            // 3 points and a cost of 1, a fourth raise stops here with 0 left.
            const std::int32_t points = StatsGetUnitBaseStat(player, kStatSkillPoints, 0);
            if (points < cost)
                return (*why = at + " costs " + std::to_string(cost) + " skill point(s), " +
                               std::to_string(points) + " left"),
                       false;
            if (!SkillsLearnSkill(player, ask.id))
                return (*why = at + " was not learned"), false;
        }
    }
    return true;
}

// Returns the finished image, or an empty vector with the reason in why. The order matters: the
// level brings the skill points that the skills are paid from, items are made for the raised
// character, and the image is taken when the player is complete. Every way out removes the units
// and frees the save data, as the staged game and client live on this stack frame.
std::vector<std::uint8_t> sRaised(const std::vector<std::uint8_t>& bytes, const char* name, bool expansion,
                                  std::int32_t level, long experience, std::int32_t gold, long reached,
                                  const std::vector<SkillAsk>& skills, const std::vector<std::string>& wear,
                                  const std::vector<std::string>& carry, const std::string& golem,
                                  std::string* why)
{
    // Value initialisation zeroes the whole game record, so fields not set below read as zero or
    // null.
    SGAMEDATA game{};
    game.gameType = GAME_TYPE_HOSTED;
    game.expansion = expansion ? 1 : 0;
    GameClient client{};
    std::snprintf(client.charName, sizeof client.charName, "%s", name);
    CharPlayersInstall();
    ItemsInstallUnitHooks();
    // The image is put on the client and marked complete, standing in for a save that a joining
    // player has finished sending; the loader then finds it where it would in a hosted game.
    ClientsReplaceSaveData(&client, bytes.data(), std::uint32_t(bytes.size()));
    client.recordFlags |= CLIENT_FLAG_SAVE_COMPLETE;
    Unit* player = nullptr;
    std::vector<CharDrop> drops;
    std::vector<std::uint8_t> out;
    if (CharLoadPlayerReport(&game, &client, &player, &drops, why) == 0 && player)
    {
        client.playerUnit = player;
        // A level 1 character needs no raise, as the loaded new character already has that level.
        if (level > 1)
            PlayerRaiseToLevel(&game, player, level);
        // -1 means that no experience was asked for, while 0 is a real amount and is set.
        if (experience >= 0)
        {
            StatsSetUnitStat(player, kStatExperience, static_cast<std::int32_t>(experience), 0);
            // Changing the stat alone does not run the level logic, so the level is brought in
            // line with the new experience here.
            PlayerUpdateLevel(&game, player);
        }
        StatsSetUnitStat(player, kStatGold, gold, 0);
        if (!sLearnSkills(player, skills, why) || !sWearItems(&game, player, wear, why) ||
            !sCarryItems(&game, player, carry, why))
        {
            // The client's pointer is cleared first, so it does not point at the player once the
            // units are removed.
            client.playerUnit = nullptr;
            SUnitRemoveAllUnits(&game);
            ClientsFreeSaveData(&client);
            return out;
        }
        CharImage image;
        PlayerTakeImage(&game, &client, player, &image);
        if (!golem.empty() && !sGolemItem(&game, player, golem, expansion, &image, why))
        {
            client.playerUnit = nullptr;
            SUnitRemoveAllUnits(&game);
            ClientsFreeSaveData(&client);
            return out;
        }
        // The character is saved as one that has played, with its full sections, so both the
        // status bit and the image's own mark are cleared. The progress is written again because
        // this image was built from the player and not from the one sNew prepared.
        image.status = sWithProgress(image.status & ~CHAR_STATUS_NEW, reached, expansion);
        image.newCharacter = false;
        std::uint32_t code = 0;
        // An empty result means failure, and code then holds the writer's reason number.
        out = CharImageWriteVector(image, 0, &code);
        if (out.empty())
            *why = "the raised image was not built (code " + std::to_string(code) + ")";
    }
    else if (why->empty())
        *why = "the new character does not load";
    client.playerUnit = nullptr;
    SUnitRemoveAllUnits(&game);
    ClientsFreeSaveData(&client);
    return out;
}

// A new character a game of the data's edition takes: the edition's status and the
// class's skill count from the tables.
int sNew(int argc, char** argv)
{
    const char* data = nullptr;
    bool classic = false;
    // An experience of -1 stands for not given, since 0 is an amount a user may ask for.
    long level = 1, experience = -1, gold = 0, reached = 0;
    std::vector<SkillAsk> skills;
    std::vector<std::string> wear, carry;
    std::string golem;
    // The options may stand before, between or after the three names.
    std::vector<const char*> names;
    for (int i = 2; i < argc; ++i)
    {
        // Anything that does not start with two dashes counts as a name, so a single-dash word
        // ends up among the names. An option that lacks its value at the end of the line matches
        // no branch and falls through to the usage text.
        if (argv[i][0] != '-' || argv[i][1] != '-')
            names.push_back(argv[i]);
        else if (!std::strcmp(argv[i], "--data") && i + 1 < argc)
            data = argv[++i];
        else if (!std::strcmp(argv[i], "--classic"))
            classic = true;
        else if (!std::strcmp(argv[i], "--level") && i + 1 < argc)
        {
            char* end = nullptr;
            level = std::strtol(argv[++i], &end, 10);
            // The end pointer must have reached the end of the text, so "12x" is refused instead
            // of being read as 12.
            if (!end || *end || level < 1 || level > 255)
                return std::fprintf(stderr, "refused: --level takes a level from 1 to 255\n"), 1;
        }
        else if (!std::strcmp(argv[i], "--experience") && i + 1 < argc)
        {
            char* end = nullptr;
            experience = std::strtol(argv[++i], &end, 10);
            if (!end || *end || experience < 0 || experience > 0x7FFFFFFF)
                return std::fprintf(stderr, "refused: --experience takes an amount from 0 to 2147483647\n"), 1;
        }
        else if (!std::strcmp(argv[i], "--reached") && i + 1 < argc)
        {
            char* end = nullptr;
            reached = std::strtol(argv[++i], &end, 10);
            if (!end || *end || reached < 0 || reached > 2)
                return std::fprintf(stderr, "refused: --reached takes a difficulty from 0 to 2\n"), 1;
        }
        else if (!std::strcmp(argv[i], "--skill") && i + 1 < argc)
        {
            SkillAsk ask;
            if (!sParseSkill(argv[++i], &ask))
                return std::fprintf(stderr, "refused: --skill takes NAME or NAME=LEVEL, LEVEL from 1 to 255\n"), 1;
            skills.push_back(ask);
        }
        else if (!std::strcmp(argv[i], "--wear") && i + 1 < argc)
        {
            const std::string code = argv[++i];
            // Item codes are held in four bytes, so a longer text cannot be one.
            if (code.empty() || code.size() > 4)
                return std::fprintf(stderr, "refused: --wear takes an item code of 1 to 4 characters\n"), 1;
            wear.push_back(code);
        }
        else if (!std::strcmp(argv[i], "--carry") && i + 1 < argc)
            carry.push_back(argv[++i]);
        else if (!std::strcmp(argv[i], "--golem") && i + 1 < argc)
        {
            golem = argv[++i];
            if (golem.empty() || golem.size() > 4)
                return std::fprintf(stderr, "refused: --golem takes an item code of 1 to 4 characters\n"), 1;
        }
        else if (!std::strcmp(argv[i], "--gold") && i + 1 < argc)
        {
            char* end = nullptr;
            gold = std::strtol(argv[++i], &end, 10);
            // This bound is the one for level 255, 2550000, because --level may still follow on
            // the command line. The limit for the actual level is tested after the loop.
            if (!end || *end || gold < 0 || gold > kGoldPerLevel * 255)
                return std::fprintf(stderr, "refused: --gold takes an amount from 0 to %ld\n",
                                    kGoldPerLevel * 255),
                       1;
        }
        else
            return sUsage();
    }
    if (names.size() != 3)
        return sUsage();
    const char* name = names[0];
    const int charClass = MxCharClassOf(names[1]);
    const char* out = names[2];
    if (charClass < 0)
        return std::fprintf(stderr, "refused: %s is not a character class\n", names[1]), 1;
    // The creation screen's rule: a file the game lists is one a player could have made.
    if (!CharNameIsCreatable(name))
        return std::fprintf(stderr,
                            "refused: %s is not a character name (2 to 15 letters, at most one - or _ "
                            "inside)\n",
                            name),
               1;
    // Declared at function level so that the tables stay loaded through all the work below and are
    // released on whichever return is taken.
    Tables tables;
    std::string error;
    if (!tables.Load(data, &error))
        return std::fprintf(stderr, "refused: the game data: %s\n", error.c_str()), 1;
    // --classic can only narrow the edition: without expansion data the character is classic
    // whatever was asked.
    const bool expansion = tables.expansionData && !classic;
    // Classes 5 and 6, shp and shd, are the last two rows of the class codes.
    if (!expansion && charClass >= 5)
        return std::fprintf(stderr, "refused: class %s exists in the expansion only\n", names[1]), 1;
    // The skill list comes from the tables, so this test has to follow the load.
    if (CharClassSkillCount(charClass) <= 0)
        return std::fprintf(stderr, "refused: the data has no skill list for class %s\n", names[1]), 1;
    CharImage image = CharNewCharacter(name, std::uint8_t(charClass), expansion);
    image.status = sWithProgress(image.status, reached, expansion);
    std::uint32_t code = 0;
    std::vector<std::uint8_t> bytes = CharImageWriteVector(image, 0, &code);
    if (bytes.empty())
        return std::fprintf(stderr, "refused: the image was not built (code %u)\n", code), 1;
    std::string why;
    // A level 3 character may carry up to 30000.
    if (gold > kGoldPerLevel * level)
        return std::fprintf(stderr, "refused: a character of level %ld carries at most %ld gold\n", level,
                            kGoldPerLevel * level),
               1;
    // The loop turns every name into a row before the staged game is started, so a misspelt skill
    // is reported without building a player.
    for (SkillAsk& ask : skills)
        if ((ask.id = sSkillRow(ask.name, tables.archive())) < 0)
            return std::fprintf(stderr, "refused: %s is not a skill of the data\n", ask.name.c_str()), 1;
    // With none of these options the image written is the plain new character, still marked new.
    // --reached alone does not lead here either, because its progress is already in the status.
    if (level > 1 || experience >= 0 || gold > 0 || !skills.empty() || !wear.empty() || !carry.empty() ||
        !golem.empty())
    {
        if (level > DataTblsGetMaxLevel(charClass))
            return std::fprintf(stderr, "refused: level %ld is above the class's highest level %u\n", level,
                                DataTblsGetMaxLevel(charClass)),
                   1;
        // A level begins at the experience table's row for the level before it.
        const long from =
            level > 1 ? long{DataTblsGetLevelExperience(charClass, static_cast<std::int32_t>(level - 1))} : 0;
        // Level 5 runs from row 4 up to, but not including, row 5.
        const long below = long{DataTblsGetLevelExperience(charClass, static_cast<std::int32_t>(level))};
        // When the next row is not above this one the table gives no upper end, and only the lower
        // bound is tested.
        if (experience >= 0 && (experience < from || (below > from && experience >= below)))
            return std::fprintf(stderr,
                                "refused: experience %ld is not of level %ld, which runs from %ld to %ld\n",
                                experience, level, from, below > from ? below - 1 : from),
                   1;
        // The casts fit: the level is at most 255, the gold at most 2550000, and the experience
        // was limited to the 32-bit signed range when it was parsed.
        bytes = sRaised(bytes, name, expansion, static_cast<std::int32_t>(level), experience,
                        static_cast<std::int32_t>(gold), reached, skills, wear, carry, golem, &why);
        if (bytes.empty())
            return std::fprintf(stderr, "refused: %s\n", why.c_str()), 1;
    }
    // The shared atomic writer takes the complete image, built in memory beforehand, so nothing is
    // written piece by piece.
    if (!AtomicWriteFile(out, bytes.data(), bytes.size(), &why))
        return std::fprintf(stderr, "cannot write %s: %s\n", out, why.c_str()), 1;
    return 0;
}

// Loads the character into a player unit as a hosted game does, the items placed; the
// code the joining client would hear (0 taken) and each item left out.
std::uint32_t sHostLoad(const std::vector<std::uint8_t>& bytes, const char* name, bool expansion,
                        std::vector<CharDrop>* drops, std::string* why)
{
    SGAMEDATA game{};
    game.gameType = GAME_TYPE_HOSTED;
    game.expansion = expansion ? 1 : 0;
    GameClient client{};
    std::snprintf(client.charName, sizeof client.charName, "%s", name);
    CharPlayersInstall();
    ItemsInstallUnitHooks();
    ClientsReplaceSaveData(&client, bytes.data(), std::uint32_t(bytes.size()));
    client.recordFlags |= CLIENT_FLAG_SAVE_COMPLETE;
    Unit* player = nullptr;
    const std::uint32_t code = CharLoadPlayerReport(&game, &client, &player, drops, why);
    // The cleanup runs for a refused character too, because a load that stops partway may already
    // have made units.
    SUnitRemoveAllUnits(&game);
    ClientsFreeSaveData(&client);
    return code;
}

std::string sHex(const std::uint8_t* p, std::size_t n)
{
    std::string s;
    char b[4];
    for (std::size_t i = 0; i < n; ++i)
        s += (std::snprintf(b, sizeof b, "%02x", p[i]), b);
    return s;
}

// Reads the code from the lowest byte up and leaves out zeros and blanks: 0x20786168 prints as
// "hax". Bytes outside printable ASCII show as a question mark, so damaged data cannot upset the
// terminal.
std::string sCode(std::uint32_t code)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
    {
        const char c = char(code >> (8 * i));
        if (c && c != ' ')
            s += c >= 32 && c < 127 ? c : '?';
    }
    return s;
}

// The mode decides which position fields mean something: page with x and y in a grid, the body
// location when worn, and x alone as the slot in the belt. A mode not listed is printed as its
// number.
std::string sPlace(const CharItem& item)
{
    char b[64];
    switch (item.mode)
    {
    case 0:
        std::snprintf(b, sizeof b, "grid page %u at %u,%u", item.page, item.x, item.y);
        break;
    case 1:
        std::snprintf(b, sizeof b, "worn at body location %u", item.bodyLoc);
        break;
    case 2:
        std::snprintf(b, sizeof b, "belt slot %u", item.x);
        break;
    case 4:
        std::snprintf(b, sizeof b, "cursor");
        break;
    default:
        std::snprintf(b, sizeof b, "mode %u", item.mode);
    }
    return b;
}

void sDumpItems(const char* title, const std::vector<CharItem>& items)
{
    std::printf("%s %zu\n", title, items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        std::printf("  item %zu %s %s sockets %u bytes %zu%s%s\n", i, sCode(items[i].code).c_str(),
                    sPlace(items[i]).c_str(), items[i].innerCount, items[i].bytes.size(),
                    items[i].oldRecord ? " old record" : "",
                    items[i].flags & ITEMFLAG_IDENTIFIED ? "" : " unidentified");
}

void sDumpHotkey(const char* title, int i, CharHotkey h)
{
    std::printf("%s %d skill %d side %d item %u\n", title, i, CharHotkeySkill(h), CharHotkeySide(h),
                h.itemPosition);
}

// Prints the parsed image, but takes the size, checksum and CRC from the raw file bytes. The image
// must have been read successfully, since its class number is used as an index into the class
// codes.
void sDump(const CharImage& c, const std::vector<std::uint8_t>& bytes)
{
    static const char* const kDifficulty[CHAR_DIFFICULTIES] = {"normal", "nightmare", "hell"};
    // The stored checksum is put together from bytes 12 to 15, lowest first. The top byte is made
    // unsigned before its shift so that it cannot run into the sign bit, and a file too short to
    // hold the field prints 0.
    std::printf("version %u\nsize %zu\nchecksum %08x\ncrc %08x\n", c.version, bytes.size(),
                bytes.size() >= 16
                    ? unsigned(bytes[12] | bytes[13] << 8 | bytes[14] << 16 | unsigned(bytes[15]) << 24)
                    : 0u,
                CharImageCrc(bytes.data(), std::uint32_t(bytes.size())));
    std::printf("name %s\nstatus %08x%s%s%s%s%s\n", c.name, c.status, c.newCharacter ? " new" : "",
                c.status & CHAR_STATUS_HARDCORE ? " hardcore" : "", c.status & CHAR_STATUS_DEAD ? " dead" : "",
                c.status & CHAR_STATUS_EXPANSION ? " expansion" : "",
                c.status & CHAR_STATUS_LADDER ? " ladder" : "");
    // The progress is the same five-bit field that sWithProgress writes, so 10 means the start of
    // the third difficulty for an expansion character.
    std::printf("progress %u\nclass %u %s\nstat count %u\nskill count %u\nlevel %u\n", (c.status >> 8) & 0x1F,
                c.charClass, kClassCodes[c.charClass][0], c.statCount, c.skillCount, c.level);
    std::printf("weapon switch %u\nvalue44 %08x\ntime %u\nmap seed %08x\nsave bytes %u %u %u\n", c.saveFlags & 1,
                c.headerValue44, c.saveTime, c.mapSeed, c.saveBytes[0], c.saveBytes[1], c.saveBytes[2]);
    for (int i = 0; i < CHAR_HOTKEYS; ++i)
        sDumpHotkey("hotkey", i, c.hotkeys[i]);
    for (int i = 0; i < 4; ++i)
        sDumpHotkey("active skill", i, c.activeSkills[i]);
    std::printf("appearance %s\nappearance colours %s\n", sHex(c.appearance, 16).c_str(),
                sHex(c.appearanceColors, 16).c_str());
    for (int d = 0; d < CHAR_DIFFICULTIES; ++d)
        std::printf("difficulty %s act byte %02x\n", kDifficulty[d], c.progress[d]);
    std::printf("hireling flags %08x seed %08x name %u id %u experience %u\n", c.hireling.flags, c.hireling.seed,
                c.hireling.nameOffset, c.hireling.id, c.hireling.experience);
    // A character marked new has no sections behind the header values, so there is nothing further
    // to print.
    if (c.newCharacter)
        return;
    for (int d = 0; d < CHAR_DIFFICULTIES; ++d)
        std::printf("quests %s %s\nwaypoints %s %s\nintroduced %s %s\nnews %s %s\n", kDifficulty[d],
                    sHex(c.quests[d], CHAR_QUEST_RECORD_BYTES).c_str(), kDifficulty[d],
                    sHex(c.waypoints[d], CHAR_WAYPOINT_RECORD_BYTES).c_str(), kDifficulty[d],
                    sHex(c.introduced[d], 8).c_str(), kDifficulty[d], sHex(c.news[d], 8).c_str());
    std::printf("stats %zu\n", c.stats.size());
    for (const CharStat& s : c.stats)
        std::printf("  stat %u layer %u value %d\n", s.stat, s.layer, s.value);
    // The image stores skill levels by position in the class's list, without skill numbers, so the
    // list from the loaded tables is needed to name them. This is why dump loads the data as well.
    const std::uint16_t* list = DataTblsGetClassSkillList(c.charClass);
    const int classSkills = CharClassSkillCount(c.charClass);
    std::printf("skills %zu\n", c.skills.size());
    // Levels of 0 are left out, so fewer lines may follow than the count above says. A position
    // beyond the class's list prints as skill -1.
    for (std::size_t i = 0; i < c.skills.size(); ++i)
        if (c.skills[i])
            std::printf("  skill %d level %u\n", list && int(i) < classSkills ? list[i] : -1, c.skills[i]);
    sDumpItems("items", c.items);
    if (c.hasCorpse)
    {
        std::printf("corpse at %u,%u\n", c.corpseX, c.corpseY);
        sDumpItems("corpse items", c.corpseItems);
    }
    else
        std::printf("corpse none\n");
    if (c.expansionSections)
    {
        sDumpItems("hireling items", c.hirelingItems);
        // The braces wrap the single golem item in a temporary list so that the same item printer
        // serves it.
        if (c.hasGolemItem)
            sDumpItems("golem item", {c.golemItem});
        else
            std::printf("golem item none\n");
    }
}

// Serves both dump and check. The parse comes first for both; check goes on to the staged load,
// while dump prints the parsed image. Results and refusals go to standard output, so that a caller
// can collect them from one stream.
int sRead(int argc, char** argv, bool dump)
{
    const char* data = nullptr;
    int i = 2;
    // Here --data is accepted only before the file name, unlike in sNew, and exactly one argument
    // must remain after it.
    if (i + 1 < argc && !std::strcmp(argv[i], "--data"))
        data = argv[i + 1], i += 2;
    if (i + 1 != argc)
        return sUsage();
    const char* file = argv[i];
    std::string text;
    if (!MxReadFile(file, &text))
        return std::printf("refused: cannot read %s\n", file), 1;
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    std::string error;
    Tables tables;
    if (!tables.Load(data, &error))
        return std::printf("refused: the game data: %s\n", error.c_str()), 1;
    // The file's own name is the name the server asks for; the image's kind sets the game's.
    const std::string stem = fs::path(file).stem().string();
    CharReadRules rules;
    // rules keeps a pointer into stem, so stem has to live as long as rules does. A file name that
    // is not a valid character name gives null, and the staged load then uses the name inside the
    // image.
    rules.clientName = CharNameIsValid(stem.c_str()) ? stem.c_str() : nullptr;
    // The status field lies at 24 in images with a version below 92 and at 36 in later ones.
    // Version 71 therefore reads byte 24 and version 96 byte 36. Only the low status byte is
    // needed for the two flags below.
    const std::size_t statusAt = bytes.size() >= 8 && bytes[4] < 92 && !bytes[5] ? 24 : 36;
    const std::uint8_t status = bytes.size() > statusAt ? bytes[statusAt] : 0;
    // The two game flags are copied from the file, so the character is judged by a game of its own
    // edition and kind.
    rules.expansionGame = status & CHAR_STATUS_EXPANSION;
    rules.hardcoreGame = status & CHAR_STATUS_HARDCORE;
    CharImage image;
    std::string why;
    // The size is compared before it is narrowed to 32 bits. A file above the limit gets code 14
    // without being parsed.
    std::uint32_t code = bytes.size() > CHAR_IMAGE_LIMIT
                             ? (why = "the file is larger than the image limit", 14u)
                             : CharImageRead(bytes.data(), std::uint32_t(bytes.size()), rules, &image, &why);
    std::vector<CharDrop> drops = image.drops;
    // A hardcore character needs a hardcore game, which the staged game is not; its items are
    // placed all the same.
    if (code == 0 && !dump && !rules.hardcoreGame)
        code =
            sHostLoad(bytes, rules.clientName ? rules.clientName : image.name, rules.expansionGame, &drops, &why);
    if (code == 0 && dump)
        sDump(image, bytes);
    // Any code other than 0 ends here, before the list of dropped items, so that list is printed
    // only for a character that was taken.
    if (code)
        return std::printf("refused: code %u: %s\n", code, why.c_str()), 1;
    for (const CharDrop& d : drops)
        std::printf("dropped: %s: %s\n", d.what.c_str(), d.why.c_str());
    if (!dump)
        std::printf("accepted: %s, version %u, class %s%s\n", image.name, image.version,
                    kClassCodes[image.charClass][0], image.newCharacter ? ", new character" : "");
    if (image.readNote)
        std::printf("note: %s\n", image.readNote);
    return 0;
}

// Rewrites a saved character in place through EDIT, or says why it cannot.
int sEditSave(int argc, char** argv, bool (*edit)(std::vector<std::uint8_t>*, const char*), const char* refusal)
{
    if (argc != 4)
        return sUsage();
    std::string text;
    if (!MxReadFile(argv[2], &text))
        return std::fprintf(stderr, "refused: cannot read %s\n", argv[2]), 1;
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    if (!edit(&bytes, argv[3]))
        return std::fprintf(stderr, "refused: %s\n", refusal), 1;
    std::string why;
    // The target is the file that was just read, so the atomic writer is what guards the only copy
    // of the character against a half-finished write.
    if (!AtomicWriteFile(argv[2], bytes.data(), bytes.size(), &why))
        return std::fprintf(stderr, "cannot write %s: %s\n", argv[2], why.c_str()), 1;
    return 0;
}

// Needs no data tables, because the edit works on fixed offsets in the image.
int sWaypoints(int argc, char** argv)
{
    return sEditSave(argc, argv, MxKnowWaypoints,
                     "waypoints takes numbers 1-111 by commas and a character that has played");
}

// Also runs without the data tables; it differs from sWaypoints in the edit function and the
// refusal text.
int sQuests(int argc, char** argv)
{
    return sEditSave(argc, argv, MxSetQuestFlags,
                     "quests takes QUEST.FLAG pairs (0-47, 0-15) by commas and a saved character");
}

// argv[1] is the word after the tool's command name, and the subcommands read their own arguments
// from argv[2] on.
int sRun(int argc, char** argv)
{
    if (argc < 2)
        return sUsage();
    if (!std::strcmp(argv[1], "new"))
        return sNew(argc, argv);
    if (!std::strcmp(argv[1], "dump"))
        return sRead(argc, argv, true);
    if (!std::strcmp(argv[1], "check"))
        return sRead(argc, argv, false);
    if (!std::strcmp(argv[1], "waypoints"))
        return sWaypoints(argc, argv);
    if (!std::strcmp(argv[1], "quests"))
        return sQuests(argc, argv);
    return sUsage();
}
} // namespace

// The identifier is written out because char is a reserved word in C++; the command typed by the
// user is still "char".
MX_COMMAND(
    character, "char",
    "char new [--data DATA] [--classic] [--level L] [--experience E] [--gold G] [--reached D] [--skill NAME[=LEVEL]]... [--wear CODE]... [--carry SPEC]... [--golem CODE] NAME CLASS "
    "OUT.vrs | char dump|check [--data DATA] FILE.vrs | char waypoints FILE.vrs N[,N]... | char quests FILE.vrs Q.F[,Q.F]...",
    sRun);

// Takes over the item in either case: on success it is worn by the player, and on failure the unit
// is removed, so a caller must not use the pointer after a false result.
bool MxWearItem(SGAMEDATA* game, Unit* player, Unit* item)
{
    // Locations are tried from the lowest up, so an item that fits two free ones takes the lower.
    // The placement stands last in the condition because it changes the inventory, and it is
    // attempted only where the item's type fits and nothing is worn yet.
    for (std::int32_t loc = 1; loc <= 10; ++loc)
        if (ItemsTypeFitsBodyLoc(item, loc) && !InventoryGetItemAtBodyLoc(player->inventory, loc) &&
            InventoryPlaceAtBodyLoc(player->inventory, item, loc))
        {
            // The inventory slot alone does not make the item worn: its mode, body location and
            // page are brought in line with it, and then its stats are switched on for the player.
            item->mode = ITEM_MODE_WORN;
            ItemsSetBodyLoc(item, static_cast<std::uint32_t>(loc));
            ItemsSetInvPage(item, ITEM_NO_PAGE);
            StatsSetItemListEnabled(player, item, 1);
            return true;
        }
    SUnitRemoveUnit(game, item);
    return false;
}
