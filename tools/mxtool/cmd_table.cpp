// mxtool table generate SRC_DIR OUT_DIR: expands every table source (*.tab, format in
// tools/tablegen/table_gen.h) into its text table.
// mxtool table compile [--strings DIR] [--global DIR] SRC_DIR OUT_DIR: compiles the text tables of a
// folder with the game's own loader in compile mode (the master load over a staged
// program folder) and writes every compiled table and formula code file to OUT_DIR.
// mxtool table check DATA: the master load over compiled tables or an archive, each table
// printed with its row count, and the rows the game's own code relies on checked.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <vector>
#include <unistd.h>

#include "base/archive/archive.h"
#include "client/missiles/client_missile.h"
#include "command.h"
#include "gameui/skills/skill_tree.h"
#include "host_path.h"
#include "lang/string_table.h"
#include "platform/path.h"
#include "table_check_skills.h"
#include "table_gen.h"
#include "tables/skills.h"
#include "tables/data_tbls.h"
#include "tables/master_load.h"
#include "tables/missiles.h"
#include "gfx/sprites/cof_file.h"
#include "tables/anim/anim_data.h"
#include "tables/composit.h"
#include "tables/general_tables.h"
#include "tables/items/items.h"
#include "tables/monsters/monsters.h"
#include "tables/objects.h"
#include "util/library.h"

namespace
{
namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: mxtool table generate SRC_DIR OUT_DIR\n"
    "       mxtool table compile [--strings DIR] [--global DIR] SRC_DIR OUT_DIR\n"
    "       mxtool table check DATA\n"
    "generate expands every *.tab source into its .txt table; compile runs the\n"
    "game's master load in compile mode over the .txt tables of SRC_DIR and writes\n"
    "the .bin files to OUT_DIR. --strings names a folder with string.tbl and\n"
    "patchstring.tbl (and expansionstring.tbl) that string-key columns look up;\n"
    "--global a folder whose .vr files (animation data, expanding field) the load reads.\n"
    "check runs the master load over DATA (a folder of .bin files or an archive)\n"
    "and prints each table read with its row count.\n";

int sUsage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

bool sReadFile(const fs::path& path, std::string* out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool sWriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

int sGenerate(int argc, char** argv)
{
    if (argc != 4)
        return sUsage();
    const fs::path source = argv[2], target = argv[3];
    std::error_code ec;
    if (!fs::is_directory(source, ec))
    {
        std::fprintf(stderr, "mxtool table: %s is not a folder\n", argv[2]);
        return 1;
    }
    fs::create_directories(target, ec);
    int written = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(source, ec))
    {
        if (entry.path().extension() != ".tab")
            continue;
        std::string text, table, error;
        if (!sReadFile(entry.path(), &text))
        {
            std::fprintf(stderr, "mxtool table: cannot read %s\n", entry.path().c_str());
            return 1;
        }
        if (!TableGenerate(text, &table, &error))
        {
            std::fprintf(stderr, "mxtool table: %s: %s\n", entry.path().c_str(), error.c_str());
            return 1;
        }
        const fs::path out = target / entry.path().stem().concat(".txt");
        if (!sWriteFile(out, table))
        {
            std::fprintf(stderr, "mxtool table: cannot write %s\n", out.c_str());
            return 1;
        }
        ++written;
    }
    if (ec)
    {
        std::fprintf(stderr, "mxtool table: cannot list %s\n", argv[2]);
        return 1;
    }
    std::printf("%d tables generated\n", written);
    return 0;
}

// A private program folder for the compile, removed at the end.
struct Stage
{
    fs::path root;
    ~Stage()
    {
        std::error_code ec;
        if (!root.empty())
            fs::remove_all(root, ec);
    }
};

bool sCopyMatching(const fs::path& from, const fs::path& to, const char* extension)
{
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(from, ec))
        if (entry.path().extension() == extension &&
            !fs::copy_file(entry.path(), to / entry.path().filename(), fs::copy_options::overwrite_existing, ec))
            return false;
    return !ec;
}

int sCompile(int argc, char** argv)
{
    int at = 2;
    const char* strings = nullptr;
    const char* global = nullptr;
    while (at + 1 < argc && argv[at][0] == '-')
    {
        if (std::strcmp(argv[at], "--strings") == 0)
            strings = argv[at + 1];
        else if (std::strcmp(argv[at], "--global") == 0)
            global = argv[at + 1];
        else
            return sUsage();
        at += 2;
    }
    if (argc - at != 2)
        return sUsage();
    const fs::path source = argv[at], target = argv[at + 1];
    std::error_code ec;
    for (const char* folder : {static_cast<const char*>(argv[at]), strings, global})
        if (folder && !fs::is_directory(folder, ec))
        {
            std::fprintf(stderr, "mxtool table: %s is not a folder\n", folder);
            return 1;
        }
    Stage stage;
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/mxtool-table-XXXXXX";
    if (!mkdtemp(pattern.data()))
    {
        std::fprintf(stderr, "mxtool table: cannot make a staging folder\n");
        return 1;
    }
    stage.root = fs::absolute(pattern);
    const fs::path excel = stage.root / "DATA" / "GLOBAL" / "EXCEL";
    // One spelling of DATA: a case-blind lookup cannot choose between two.
    const fs::path language = stage.root / "DATA" / "LOCAL" / "LNG" / "ENG";
    fs::create_directories(excel, ec);
    if (strings)
        fs::create_directories(language, ec);
    if (ec || !sCopyMatching(source, excel, ".txt") || (strings && !sCopyMatching(strings, language, ".tbl")) ||
        (global && !sCopyMatching(global, excel.parent_path(), ".vr")))
    {
        std::fprintf(stderr, "mxtool table: cannot stage the tables\n");
        return 1;
    }
    if (!EmuSetProgramFolder(stage.root.c_str()))
    {
        std::fprintf(stderr, "mxtool table: cannot use the staging folder\n");
        return 1;
    }
    UtilLibraryInit(0, 0);
    if (strings && !StringTableLoad(0, "ENG", fs::exists(language / "expansionstring.tbl") ? 1 : 0))
    {
        std::fprintf(stderr, "mxtool table: the string tables of %s do not load\n", strings);
        return 1;
    }
    DataTblsSetTextMode(0);
    const int loaded = DataTblsLoadAll(nullptr, 0, 0);
    DataTblsFreeAllTables();
    if (strings)
        StringTableUnload();
    if (!loaded)
    {
        std::fprintf(stderr, "mxtool table: %s\n", DataTblsGetLastError());
        return 1;
    }
    fs::create_directories(target, ec);
    if (ec || !sCopyMatching(excel, target, ".bin"))
    {
        std::fprintf(stderr, "mxtool table: cannot write to %s\n", argv[at + 1]);
        return 1;
    }
    int count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(target, ec))
        count += entry.path().extension() == ".bin";
    std::printf("%d compiled files\n", count);
    return 0;
}

// The master load over a folder of compiled tables or an archive, in normal play's mode.
// The players' art in an archive: every component file a class, a mode it is seen in and its kit's
// weapon class name is there and reads as one, and each of its layers has its sprite in every
// variant the class can show there: the body in each armour tier (plain in death and dead), the
// hands and shield arm in the kit's items. The count of files missing or refused.
namespace
{
std::string sToken(std::uint32_t code)
{
    char part[5] = {};
    CompositGetNamePart(code, part);
    return part;
}

bool sInArchive(const std::string& path)
{
    void* buffer = nullptr;
    DWORD size = 0;
    if (!ZFileLoadFile(path.c_str(), &buffer, &size, 0, nullptr))
        return false;
    ZFileUnloadFile(buffer);
    return true;
}

// The layer a kit item is drawn in: a one-handed weapon is the weapon in use, in the right hand.
std::int32_t sKitComponent(const ItemsRecord* row)
{
    const std::uint32_t w = row->dwWClass;
    if (w == CompositCode("1hs ") || w == CompositCode("1ht ") || w == CompositCode("ht1 "))
        return 5;
    return row->nComponent;
}
} // namespace

int sCheckPlayerArt()
{
    static const char* const kModes[] = {"TN", "TW", "NU", "WL", "RN", "A1", "SC", "GH", "BL", "DT", "DD"};
    int bad = 0, good = 0, sprites = 0;
    std::vector<std::string> tiers;
    for (std::int32_t t = 0; const NameTokenRecord* r = DataTblsGetArmTypeRecord(t); ++t)
        tiers.push_back(sToken(r->dwToken));
    for (std::int32_t c = 0; c < DataTblsGetPlayerTokenCount(TOKEN_KIND_TYPE); ++c)
    {
        const std::string token = sToken(DataTblsGetPlayerTokenRecord(c, TOKEN_KIND_TYPE)->dwToken);
        std::string kit = "hth";
        std::map<std::int32_t, std::string> kitItems; // component -> graphics code
        if (const CharStatsRecord* cs = DataTblsGetCharStatsRecord(c))
        {
            if (const ItemsRecord* w = DataTblsGetItemRecordByCode(cs->items[0].dwCode, nullptr); w && w->dwWClass)
                kit = sToken(w->dwWClass);
            for (const CharStatsItem& item : cs->items)
                if (const ItemsRecord* row =
                        item.nLoc ? DataTblsGetItemRecordByCode(item.dwCode, nullptr) : nullptr)
                    kitItems[sKitComponent(row)] = sToken(row->dwAlternateGfx ? row->dwAlternateGfx : row->dwCode);
        }
        for (const std::string& weapon : {std::string("hth"), kit})
            for (const char* mode : kModes)
            {
                const bool lying = !std::strcmp(mode, "DT") || !std::strcmp(mode, "DD");
                if (weapon != "hth" && lying)
                    continue;
                const std::string path =
                    std::string("DATA\\GLOBAL\\CHARS\\") + token + "\\COF\\" + token + mode + weapon + ".COF";
                void* buffer = nullptr;
                DWORD size = 0;
                CofFile cof{};
                const bool read = ZFileLoadFile(path.c_str(), &buffer, &size, 0, nullptr);
                const char* why =
                    read ? CofFileOpen(static_cast<const std::uint8_t*>(buffer), size, &cof) : "not in the data";
                if (why)
                {
                    if (read)
                        ZFileUnloadFile(buffer);
                    std::fprintf(stderr, "mxtool table: %s: %s\n", path.c_str(), why);
                    ++bad;
                    continue;
                }
                ++good;
                for (int i = 0; i < static_cast<int>(cof.layers); ++i)
                {
                    const std::int32_t component = CofGetLayer(cof, i).component;
                    const NameTokenRecord* name = DataTblsGetCompositRecord(component);
                    if (!name)
                        continue;
                    std::vector<std::string> variants = {"lit"};
                    if (CompositIsArmorTierComponent(component) && !lying)
                        variants = tiers;
                    else if (weapon != "hth" && !(weapon == "bow" && component == 5) && kitItems.count(component))
                        variants = {kitItems[component]};
                    const std::string layer = sToken(name->dwToken);
                    for (const std::string& v : variants)
                    {
                        const std::string sprite = std::string("DATA\\GLOBAL\\CHARS\\") + token + "\\" + layer +
                                                   "\\" + token + layer + v + mode + weapon;
                        if (sInArchive(sprite + ".DCC") || sInArchive(sprite + ".DC6"))
                            ++sprites;
                        else
                        {
                            std::fprintf(stderr, "mxtool table: %s: no sprite %s\n", path.c_str(), sprite.c_str());
                            ++bad;
                        }
                    }
                }
                ZFileUnloadFile(buffer);
            }
    }
    std::printf("art\t%d\nsprites\t%d\n", good, sprites);
    return bad;
}

// The objects' art in an archive: each drawn object row's mode that its row marks present has its
// component file and the body layer's sprite. The count missing or refused.
int sCheckObjectArt()
{
    static const char* const kModes[] = {"NU", "OP", "ON", "S1", "S2", "S3", "S4", "S5"};
    int bad = 0, good = 0;
    for (std::int32_t row = 0; row < DataTblsGetObjectCount(); ++row)
    {
        const ObjectsRecord* o = DataTblsGetObjectRecord(row);
        if (!o || !o->nDraw || !o->szToken[0])
            continue;
        const std::string token(o->szToken, strnlen(o->szToken, sizeof o->szToken));
        for (int m = 0; m < OBJECT_MODES; ++m)
        {
            if (o->nMode[m] != 1)
                continue;
            const std::string folder = "DATA\\GLOBAL\\OBJECTS\\" + token;
            const std::string path = folder + "\\COF\\" + token + kModes[m] + "HTH.COF";
            void* buffer = nullptr;
            DWORD size = 0;
            CofFile cof{};
            const bool read = ZFileLoadFile(path.c_str(), &buffer, &size, 0, nullptr);
            const char* why =
                read ? CofFileOpen(static_cast<const std::uint8_t*>(buffer), size, &cof) : "not in the data";
            if (read)
                ZFileUnloadFile(buffer);
            const std::string sprite = folder + "\\TR\\" + token + "TRlit" + kModes[m] + "HTH";
            if (!why && o->nTR && !sInArchive(sprite + ".DCC") && !sInArchive(sprite + ".DC6"))
                why = "its body sprite is not in the data";
            if (why)
            {
                std::fprintf(stderr, "mxtool table: objects row %d: %s: %s\n", row, path.c_str(), why);
                ++bad;
            }
            else
                ++good;
        }
    }
    std::printf("objectart\t%d\n", good);
    return bad;
}

// Every mode a monster class uses for a skill has an animation of its own: a mode the animation
// data lacks ends at once, and a skill whose action lands on a frame event never lands.
// The sequence mode draws other modes' frames and needs none. The count of missing ones.
int sCheckMonsterSkillAnimations()
{
    static const char kModeCodes[][3] = {"DT", "NU", "WL", "GH", "A1", "A2", "BL", "SC",
                                         "S1", "S2", "S3", "S4", "DD", "KB", "SQ", "RN"};
    if (!AnimDataGetTable())
        return 0;
    int bad = 0;
    for (std::int32_t row = 0; row < DataTblsGetMonStatsCount(); ++row)
    {
        const MonStatsRecord* m = DataTblsGetMonStatsRecord(row);
        if (!m || m->wMonStatsEx == MONSTERS_NO_ROW)
            continue;
        for (int slot = 0; slot < MONSTATS_SKILLS && m->nSkill[slot] >= 0; ++slot)
        {
            const std::uint8_t mode = m->nSkillMode[slot];
            if (mode >= std::size(kModeCodes) || mode == MONSTATS_MODE_SEQUENCE)
                continue;
            char name[COMPOSIT_PATH_SIZE] = {};
            std::uint32_t weapon = 0;
            if (CompositBuildCofPath(nullptr, row, mode, COMPOSIT_UNIT_MONSTER, nullptr, name, sizeof name,
                                     &weapon, false, true) &&
                AnimDataFindRecord(name))
                continue;
            std::fprintf(stderr,
                         "mxtool table: monstats row %d uses mode %s for skill %d and has no animation %s\n", row,
                         kModeCodes[mode], slot + 1, name);
            ++bad;
        }
    }
    return bad;
}

// The client's missile rows: a do or hit number that names an empty slot leaves a missile
// that never moves or ages, and the side-drop scripts stop the program unless their classes
// live 25 frames. The count of rows refused.
constexpr std::uint16_t kSideDropScript = 61;

int sCheckClientMissiles()
{
    int bad = 0;
    for (std::int32_t row = 0; row < DataTblsGetMissilesCount(); ++row)
    {
        const MissilesRecord* m = DataTblsGetMissilesRecord(row);
        const auto doFn = static_cast<std::int16_t>(m->wCltDoFunc),
                   hitFn = static_cast<std::int16_t>(m->wCltHitFunc);
        if (doFn >= 1 && doFn <= CLIENT_MISSILE_DO_SLOTS && !ClientMissileDoFunction(doFn))
        {
            std::fprintf(stderr, "mxtool table: missiles row %d names client do function %d, an empty slot\n", row,
                         doFn);
            ++bad;
        }
        if (hitFn >= 1 && hitFn <= CLIENT_MISSILE_HIT_SLOTS && !ClientMissileHitFunction(hitFn))
        {
            std::fprintf(stderr, "mxtool table: missiles row %d names client hit function %d, an empty slot\n",
                         row, hitFn);
            ++bad;
        }
    }
    // The side-drop script slants its drops by the caster's chain position: past the fourth
    // there is no slant, so while a row runs that script every chain stays within four.
    bool sideDrops = false;
    for (std::int32_t row = 0; row < DataTblsGetMissilesCount(); ++row)
        sideDrops = sideDrops || DataTblsGetMissilesRecord(row)->wCltDoFunc == kSideDropScript;
    for (std::int32_t row = 0; sideDrops && row < DataTblsGetMonStatsCount(); ++row)
        if (std::int32_t position = 0; DataTblsGetMonStatsChainInfo(row, nullptr, &position) < 0 || position > 3)
        {
            std::fprintf(stderr,
                         "mxtool table: monstats row %d has chain position %d; side drops need one of 0 to 3\n",
                         row, position);
            ++bad;
        }
    for (std::int32_t row : {416, 422})
        if (const MissilesRecord* m = DataTblsGetMissilesRecord(row); m && m->nRange != 25)
        {
            std::fprintf(stderr, "mxtool table: missiles row %d is a side-drop class and needs Range 25, not %d\n",
                         row, m->nRange);
            ++bad;
        }
    return bad;
}

int sCheck(int argc, char** argv)
{
    if (argc != 3)
        return sUsage();
    const fs::path data = argv[2];
    std::error_code ec;
    Stage stage;
    std::string pattern =
        std::string(std::getenv("TMPDIR") && *std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
        "/mxtool-table-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return std::fprintf(stderr, "mxtool table: cannot make a staging folder\n"), 1;
    stage.root = fs::absolute(pattern);
    const bool folder = fs::is_directory(data, ec);
    if (!folder && !fs::is_regular_file(data, ec))
        return std::fprintf(stderr, "mxtool table: %s is neither a folder nor an archive\n", argv[2]), 1;
    std::string archivePath;
    if (folder)
    {
        const fs::path excel = stage.root / "DATA" / "GLOBAL" / "EXCEL";
        fs::create_directories(excel, ec);
        if (ec || !sCopyMatching(data, excel, ".bin"))
            return std::fprintf(stderr, "mxtool table: cannot stage the tables\n"), 1;
        for (const char* extra : {"AnimData.vr", "expfield.vr"})
            if (fs::exists(data / extra))
                fs::copy_file(data / extra, stage.root / "DATA" / "GLOBAL" / extra, ec);
    }
    else
        archivePath = fs::absolute(data).string();
    if (!EmuSetProgramFolder(stage.root.c_str()))
        return std::fprintf(stderr, "mxtool table: cannot use the staging folder\n"), 1;
    UtilLibraryInit(0, 0);
    HZARCHIVE archive = nullptr;
    if (!folder && !ZFileOpenArchive(ZoqWinPath(archivePath).c_str(), 100, 0, &archive))
        return std::fprintf(stderr, "mxtool table: %s does not open as an archive\n", argv[2]), 1;
    DataTblsSetTextMode(1);
    const int loaded = DataTblsLoadAll(archive, 0, 0);
    std::int32_t count = 0;
    const DataTblsLoadedTable* tables = DataTblsGetLoadedTables(&count);
    if (loaded)
        for (std::int32_t i = 0; i < count; ++i)
            std::printf("%s\t%d\n", tables[i].name, tables[i].rows);
    // Rows the game takes but holds to a range when it uses them.
    int outOfRange = 0;
    for (std::int32_t row = 0; loaded && row < DataTblsGetMonStatsCount(); ++row)
        if (const MonStatsRecord* m = DataTblsGetMonStatsRecord(row);
            m && (m->nDamageRegen < 0 || m->nDamageRegen > 4095))
        {
            std::fprintf(stderr, "mxtool table: monstats row %d has DamageRegen %d outside 0-4095\n", row,
                         m->nDamageRegen);
            ++outOfRange;
        }
    // The skill tree keeps the states of at most 128 skills of a class.
    for (int c = 0; loaded && c < 7; ++c)
        if (DataTblsGetClassSkillCount(c) > SKILLTREE_SKILLS)
        {
            std::fprintf(stderr, "mxtool table: class %d has %d skills; the skill tree shows at most %d\n", c,
                         DataTblsGetClassSkillCount(c), SKILLTREE_SKILLS);
            ++outOfRange;
        }
    const int badMissiles = loaded ? sCheckClientMissiles() : 0;
    const int badArt = loaded && archive ? sCheckPlayerArt() + sCheckObjectArt() : 0;
    const int badSkills = loaded ? TableCheckClientSkills(archive != nullptr) : 0;
    const int badAnims = loaded ? sCheckMonsterSkillAnimations() : 0;
    DataTblsFreeAllTables();
    if (archive)
        ZFileCloseArchive(archive);
    if (!loaded)
        return std::fprintf(stderr, "mxtool table: %s\n", DataTblsGetLastError()), 1;
    return outOfRange || badArt || badMissiles || badSkills || badAnims ? 1 : 0;
}

int sRun(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "check") == 0)
        return sCheck(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "generate") == 0)
        return sGenerate(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "compile") == 0)
        return sCompile(argc, argv);
    return sUsage();
}
} // namespace

MX_COMMAND(
    table, "table",
    "table generate SRC_DIR OUT_DIR | table compile [--strings DIR] [--global DIR] SRC_DIR OUT_DIR | table check DATA",
    sRun);
