// mxtool skill figures: the character panel's block of one skill as a hand skill of a new
// character of a class (its starting kit worn), raised to a level and wearing more items.
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "cmd_item_popup.h"
#include "cmd_skill_desc.h"
#include "command.h"
#include "game_bot.h"
#include "game_data_tables.h"
#include "gameui/text/color_codes.h"
#include "gameui/skills/char_skills.h"
#include "lang/text_format.h"
#include "lang/unicode_text.h"
#include "model/skills/skill_list.h"
#include "model/units/unit.h"
#include "server/char_image.h"
#include "server/clients.h"
#include "server/combat/class_stats.h"
#include "server/game_table.h"
#include "server/items/item_units.h"
#include "server/players/char_save.h"
#include "server/server_units.h"
#include "tables/data_tbls.h"
#include "tables/skills.h"
#include "tool_wear.h"

namespace
{

constexpr const char* kUsage =
    "usage: mxtool skill figures [--data DATA] [--class CODE] [--clevel N] [--item SPEC]... SKILL [LEVEL]\n"
    "prints the character panel's block of SKILL (a skills row name) at LEVEL (default the\n"
    "character's own level of it, at least 1) as a hand skill of a new character of class CODE\n"
    "raised to level N, its starting kit worn and each SPEC (as mxtool item popup takes it) put on\n"
    "the first free body place: \"name TEXT\", \"damage LABEL|FIGURE colour C\" (a part per line of\n"
    "the figure), \"attack LABEL|VALUE colour C\" (or two), or \"hidden REASON\".\n";

int sUsage() { return std::fprintf(stderr, "%s", kUsage), 2; }

// Colour codes are stripped from a local copy, so the caller's text, which may be a string table
// entry, stays as it is. A null text gives an empty string. The copy is limited to 256 characters
// and the output to 512 bytes.
std::string sUtf8(const UChar* text)
{
    char out[512] = {};
    if (text)
    {
        UChar plain[256] = {};
        UnicodeCopy(plain, text, 256);
        StripColorCodes(plain);
        UnicodeToUtf8(out, plain, sizeof out);
    }
    return out;
}

void sPrintBlock(const CharSkillBlock& b)
{
    std::printf("name %s\n", sUtf8(b.name).c_str());
    if (b.hasDamage)
    {
        UChar text[2][SKILLFIG_TEXT_SIZE];
        int lines = 0;
        // The call fills up to two texts and says in lines how many; when it returns false the
        // damage line is left out altogether. Each part takes the colour at its own index.
        if (SkillFigDamageTexts(b.damage, text, &lines))
        {
            std::printf("damage %s", sUtf8(UiString(4061)).c_str());
            for (int i = 0; i < lines; ++i)
                std::printf("|%s colour %d", sUtf8(text[i]).c_str(), b.damage.colour[i]);
            std::printf("\n");
        }
    }
    if (b.hasAttack)
    {
        UChar label[200] = {0};
        UnicodeFormatTyped(label, 200, UiString(b.attackLabel), {});
        std::printf("attack %s|%d colour %d", sUtf8(label).c_str(), b.attack.value[0], b.attack.colour[0]);
        // A second value of 0 stands for none: values 120 and 0 print one part, 120 and 95 print
        // two.
        if (b.attack.value[1] != 0)
            std::printf("|%d colour %d", b.attack.value[1], b.attack.colour[1]);
        std::printf("\n");
    }
}

} // namespace

int MxSkillFigures(int argc, char** argv)
{
    const char* data = nullptr;
    long cls = 0, clevel = 1, level = 0;
    std::vector<std::string> specs, words;
    for (int i = 2; i < argc; ++i)
    {
        const std::string opt = argv[i];
        if (opt.rfind("--", 0) != 0)
        {
            words.push_back(opt);
            continue;
        }
        if (i + 1 >= argc)
            return sUsage();
        const char* v = argv[++i];
        if (opt == "--data")
            data = v;
        else if (opt == "--class")
        {
            if ((cls = MxCharClassOf(v)) < 0)
                return sUsage();
        }
        else if (opt == "--clevel")
        {
            if (!MxNumberArg(v, 1, 99, &clevel))
                return sUsage();
        }
        else if (opt == "--item")
            specs.push_back(v);
        else
            return sUsage();
    }
    // The level is parsed inside the test, and only when there are two words. Left out, it stays
    // 0, which later means the character's own level; 0 itself cannot be typed, as the range
    // starts at 1.
    if (words.empty() || words.size() > 2 || (words.size() == 2 && !MxNumberArg(words[1].c_str(), 1, 255, &level)))
        return sUsage();
    MxGameTables tables;
    std::string error;
    if (!MxOpenGameTablesAndStrings(data, &tables, &error))
        return std::fprintf(stderr, "mxtool skill figures: %s\n", error.c_str()), 1;
    std::int32_t skill = -1;
    const std::vector<std::string> names = MxReadSkillNames(tables.archive);
    for (std::size_t i = 0; i < names.size() && skill < 0; ++i)
        if (strcasecmp(names[i].c_str(), words[0].c_str()) == 0)
            skill = static_cast<std::int32_t>(i);
    if (skill < 0)
        return std::fprintf(stderr, "mxtool skill figures: no skill %s\n", words[0].c_str()), 1;
    // An expansion character: every class and the second weapon set exist.
    const bool expansion = true;

    // A new character loaded as a hosted game loads it: the class's kit is worn.
    const CharImage image = CharNewCharacter("Figures", static_cast<std::uint8_t>(cls), expansion);
    std::uint32_t code = 0;
    // The image is turned into save bytes and read back through the client's save data, so the kit
    // gets onto the body by the load code and not by code here.
    const std::vector<std::uint8_t> bytes = CharImageWriteVector(image, 0, &code);
    SGAMEDATA game{};
    game.gameType = GAME_TYPE_HOSTED;
    game.expansion = expansion ? 1 : 0;
    game.itemVersion = 101;
    GameClient client{};
    std::snprintf(client.charName, sizeof client.charName, "%s", "Figures");
    CharPlayersInstall();
    ItemsInstallUnitHooks();
    ClientsReplaceSaveData(&client, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    client.recordFlags |= CLIENT_FLAG_SAVE_COMPLETE;
    Unit* player = nullptr;
    std::vector<CharDrop> drops;
    std::string why;
    // From here on errors set the status and go on instead of returning, so that the units and the
    // save data are released at the end on every path.
    int status = 0;
    // No bytes, a non-zero load result and a load that gives no player all count as failure. The
    // tests run left to right, so no load is tried from empty bytes.
    if (bytes.empty() || CharLoadPlayerReport(&game, &client, &player, &drops, &why) != 0 || !player)
        status =
            (std::fprintf(stderr, "mxtool skill figures: the new character does not load %s\n", why.c_str()), 1);
    else
    {
        client.playerUnit = player;
        if (clevel > 1)
            PlayerRaiseToLevel(&game, player, static_cast<std::int32_t>(clevel));
        for (const std::string& spec : specs)
        {
            Unit* item = MxMakeItemFromSpec(&game, player, spec, &why);
            // Two failures share the message: a null item means that the spec gave none, with the
            // reason in why; an item that exists found no free place. The first failure stops the
            // loop.
            if (!item || !MxWearItem(&game, player, item))
            {
                status = (std::fprintf(stderr, "mxtool skill figures: %s: %s\n", spec.c_str(),
                                       item ? "fits nowhere free on the body" : why.c_str()),
                          1);
                break;
            }
        }
        if (status == 0)
        {
            Skill* own = SkillsGetSkillById(player, skill);
            // A skill the character has keeps its level when no LEVEL was given. Without the skill
            // the base level becomes 1, and a LEVEL of 5 makes it 5 in either case.
            if (!own || level > 0)
            {
                SkillsSetBaseLevel(player, skill, static_cast<std::int32_t>(level > 0 ? level : 1), 0);
                // Looked up again because setting the level may have added the entry that was
                // missing before. If it is still null, the skill could not be given.
                own = SkillsGetSkillById(player, skill);
            }
            CharSkillBlock block;
            if (!own)
                std::printf("hidden the skill cannot be given\n");
            else if (!CharSkillsBuildBlock(player, own, 0, &block))
                std::printf("hidden %s\n", DataTblsGetSkillsRecord(skill) ? "no skilldesc row" : "no skills row");
            else
                sPrintBlock(block);
        }
    }
    // The client's pointer is cleared before the units go, so that it does not point at a freed
    // player while they are removed.
    client.playerUnit = nullptr;
    SUnitRemoveAllUnits(&game);
    ClientsFreeSaveData(&client);
    return status;
}
