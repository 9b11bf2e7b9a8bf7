/*
 * Connects the client module to the application and gives play scripts verbs that report on the
 * running client or wait for it. AppWireClientModule installs services, sinks and verbs; from then
 * on the sinks print events as they happen, while a verb acts when a script names it. A verb has a
 * parse function, which checks the words and stores numbers in the step, and a pump function,
 * which reads them back and answers done, again or failed. Waiting verbs keep their progress in
 * the step itself, so the pumps have no state of their own. Results leave as single lines of text
 * through sPrint.
 */
#include "app/client_play.h"
#include "app/looks_play.h"
#include "model/stats/stat_ids.h"
#include "app/missile_play.h"
#include "app/skill_play.h"
#include "app/fight_play.h"
#include "app/state_play.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "client/core/client_env.h"
#include "client/core/client_main.h"
#include "client/looks/light_map.h"
#include "client/looks/unit_overlay.h"
#include "client/draw/view.h"
#include "client/game/cursor.h"
#include "client/act/game_act.h"
#include "client/game/end_screen.h"
#include "client/game/game_session.h"
#include "client/act/roster.h"
#include "client/units/client_items.h"
#include "client/units/monster.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/effects/unit_sounds.h"
#include "client/units/unit_store.h"
#include "gfx/gl/gl_primitives.h"
#include "lang/string_table.h"
#include "lang/unicode_text.h"
#include "platform/platform_input.h"
#include "platform/play_notes.h"
#include "shell/play/play.h"
#include "shell/shell.h"
#include "tables/data_tbls.h"
#include "tables/levels.h"
#include "ui/ui_font.h"
#include "util/folders.h"

namespace
{
constexpr std::int64_t kLeaveFramesDefault = 500; // the leave wait's 10 s, and some
// The upper limit for a FRAMES word; it also turns away numbers that strtoll had to clamp.
constexpr std::int64_t kFramesMax = 1000000;

std::uint32_t sRun(LaunchSettings* settings) { return ClientModuleRun(settings); }
constexpr ModuleInterface kClientModule{sRun};
const ModuleInterface* sCreate(HMODULE instance)
{
    // HMODULE is an integer type here, so it is widened to pointer size before it becomes a
    // pointer. The interface returned is a static object that the caller must not free.
    ClientModuleCreate(reinterpret_cast<void*>(static_cast<std::uintptr_t>(instance)));
    return &kClientModule;
}

bool sLoadStrings() { return StringTableLoad(0, nullptr, IsExpansionInstalled()) != 0; }
void sUnloadStrings() { StringTableUnload(); }

void sPrint(const std::string& line) { PlayPrint(line.c_str()); }

// Each state is noted by name, but the pace changes at just two of them. On connect, game types
// from GAME_REALM_CREATE upwards get wall time and lower ones get 0; exit puts it back to 0, so
// the pace doesn't outlast the game.
void sStateEntered(int state)
{
    PlayNoteScreen(ClientStateName(state));
    // A server in another process runs on wall time: so do the run's frames while it plays.
    if (state == CLIENT_STATE_CONNECT)
        PlaySetWallPace(GetGameType() >= GAME_REALM_CREATE ? PLAY_FRAME_MS : 0);
    else if (state == CLIENT_STATE_EXIT)
        PlaySetWallPace(0);
}

// Prints the number in any case and adds the text when there is one. The launch settings may be
// null, an id of 0 means no text, and a string that is missing or empty is left out.
void sExitReason(int reason)
{
    std::string line = "exit " + std::to_string(reason);
    const LaunchSettings* s = GetLaunchSettings();
    const int id = ExitReasonStringId(reason, s && (s->StartStatusWord & 32));
    if (const UChar* text = id ? StringTableGet(static_cast<std::uint16_t>(id)) : nullptr; text && text[0])
    {
        char utf8[512];
        UnicodeToUtf8(utf8, text, sizeof utf8);
        line += std::string(" ") + utf8;
    }
    sPrint(line);
}

void sListening(const char* host, unsigned port)
{
    sPrint(std::string("listening on ") + host + ":" + std::to_string(port));
}

// The fields are type, class, id, x and y, parted by spaces. The units verb prints the same line
// with the mode added, so a change of order shows in both.
std::string sUnitLine(const CUnit* u)
{
    return std::string(CUnitTypeName(u->type)) + " " + std::to_string(u->classId) + " " + std::to_string(u->id) +
           " " + std::to_string(u->x) + " " + std::to_string(u->y);
}

// The sinks stay installed whether or not a script runs, so each of the three unit sinks checks
// for itself that play is active.
void sUnitAdded(const CUnit* u)
{
    if (PlayIsActive())
        sPrint("unit + " + sUnitLine(u));
}
void sUnitRemoved(const CUnit* u)
{
    if (PlayIsActive())
        sPrint(std::string("unit - ") + CUnitTypeName(u->type) + " " + std::to_string(u->id));
}
void sLevelEntered(std::int32_t level)
{
    if (!PlayIsActive())
        return;
    // A level without a record still gets its line, with "?" for the name.
    const LevelsRecord* row = DataTblsGetLevelRecord(level);
    sPrint("level " + std::to_string(level) + " " + (row ? row->szLevelName : "?"));
}

// ---- where
PlayStepResult sWherePump(PlayStep*, std::string*)
{
    // Without a player unit the step still succeeds and prints "none"; scripts have to read the
    // line to tell the cases apart.
    const CUnit* p = GetPlayerUnit();
    if (!p)
        sPrint("where none");
    else
        sPrint("where " + std::to_string(p->x) + " " + std::to_string(p->y) + " " + std::to_string(p->levelId));
    return PLAY_STEP_DONE;
}
// A step's FRAMES word: its bound in frames.
bool sFramesWord(const std::string& word, std::int64_t* frames, std::string* reason)
{
    // After the digits *end must be the closing zero, so "12x" fails. An empty word reads as 0 and
    // fails the lower limit. The number is stored only once it has passed.
    char* end = nullptr;
    const long long n = std::strtoll(word.c_str(), &end, 10);
    if (*end || n < 1 || n > kFramesMax)
        return *reason = "FRAMES must be a number from 1 to " + std::to_string(kFramesMax), false;
    *frames = n;
    return true;
}

// ---- level LEVEL [FRAMES]: waits until the player unit is on that level (the server moves it)
bool sLevelParse(PlayStep* step, std::string* reason)
{
    const std::size_t n = step->words.size();
    char* end = nullptr;
    // With no words, end stays null. The check on n below must therefore come before *end is read.
    const long long level = n ? std::strtoll(step->words[0].c_str(), &end, 10) : -1;
    if (n < 1 || n > 2 || *end || level < 0 || level > 0xFFFF)
        return *reason = "takes LEVEL [FRAMES]", false;
    step->value[0] = level;
    // Holds the default until the second word, if given, replaces it.
    step->value[1] = kLeaveFramesDefault;
    return n == 1 || sFramesWord(step->words[1], &step->value[1], reason);
}
PlayStepResult sLevelPump(PlayStep* step, std::string* reason)
{
    const CUnit* p = GetPlayerUnit();
    // Tested before the time limit, so a player who arrives in the very last frame still counts.
    if (p && p->levelId == step->value[0])
        return sPrint("level " + std::to_string(p->levelId)), PLAY_STEP_DONE;
    // The + 1 makes the bound a count of frames: with 3, the step fails in the pump whose frame is
    // 2 and not one later.
    if (step->frame + 1 >= static_cast<std::uint64_t>(step->value[1]))
        return *reason = "the player is on level " + (p ? std::to_string(p->levelId) : std::string("none")) +
                         ", not " + std::to_string(step->value[0]),
               PLAY_STEP_FAILED;
    return PLAY_STEP_AGAIN;
}
// ---- hp: whole points of the player unit's life, mana and stamina with their maxima
PlayStepResult sHpPump(PlayStep*, std::string*)
{
    const CUnit* p = GetPlayerUnit();
    if (!p)
    {
        sPrint("hp none");
        return PLAY_STEP_DONE;
    }
    std::string line = "hp";
    // Stats are kept with eight fractional bits and the shift drops them: 12928 is 50.5 points and
    // prints as 50.
    for (std::int32_t stat : {kStatLife, kStatMaxLife, kStatMana, kStatMaxMana, kStatStamina, kStatMaxStamina})
        line += " " + std::to_string(CStatsGetUnitStat(p, stat) >> 8);
    sPrint(line);
    return PLAY_STEP_DONE;
}

// ---- mode [TOKEN [FRAMES]]: the player unit's mode token; with a token, once the mode is that
bool sModeParse(PlayStep* step, std::string* reason)
{
    const std::size_t n = step->words.size();
    // Only the length of the token is checked. A token that names no mode is accepted here and
    // then fails in the pump when its frames run out.
    if (n > 2 || (n >= 1 && (step->words[0].size() != 2)))
        return *reason = "takes [TOKEN [FRAMES]], a token of two letters", false;
    // An empty text marks the form without a token, which the pump answers in its first frame.
    step->text = n ? step->words[0] : "";
    step->value[1] = kLeaveFramesDefault;
    return n < 2 || sFramesWord(step->words[1], &step->value[1], reason);
}
PlayStepResult sModePump(PlayStep* step, std::string* reason)
{
    const CUnit* p = GetPlayerUnit();
    // "none" has four letters and a wanted token two, so a missing player never matches and the
    // step goes on waiting.
    const std::string token = p ? PlayerModeToken(p->mode) : "none";
    if (step->text.empty() || token == step->text)
        return sPrint("mode " + token), PLAY_STEP_DONE;
    if (step->frame + 1 >= static_cast<std::uint64_t>(step->value[1]))
        return *reason = "the player's mode is " + token + ", not " + step->text, PLAY_STEP_FAILED;
    return PLAY_STEP_AGAIN;
}

// ---- roster: the game's players in the roster's order
PlayStepResult sRosterPump(PlayStep*, std::string*)
{
    // One line per player, then a line with the number alone, which tells a script that the list
    // is complete; an empty roster prints "roster 0".
    int n = 0;
    for (RosterEntry* e = RosterGetNext(nullptr); e; e = RosterGetNext(e), ++n)
        sPrint("roster " + std::string(e->name) + " " + std::to_string(e->classId) + " " +
               std::to_string(e->level) + " " + std::to_string(e->partyId) + " " + std::to_string(e->life));
    sPrint("roster " + std::to_string(n));
    return PLAY_STEP_DONE;
}

// The parse function shared by the verbs without words: a stray word is an error rather than being
// ignored.
bool sNoWords(PlayStep* step, std::string* reason)
{
    if (step->words.empty())
        return true;
    *reason = "takes nothing";
    return false;
}

// ---- units [TYPE]
bool sUnitsParse(PlayStep* step, std::string* reason)
{
    return AppParsePlayUnitType(step, reason, CUNIT_TYPES); // all without a type
}
PlayStepResult sUnitsPump(PlayStep* step, std::string*)
{
    int count = 0;
    // Carries the counter through the callback's void pointer, as a lambda passed as a plain
    // function can't capture it. The walk ends before this function returns, so pointers to locals
    // are fine.
    struct Context
    {
        int* count;
    } context{&count};
    CUnitForEachMain(
        static_cast<std::uint32_t>(step->value[0]),
        [](CUnit* u, void* c)
        {
        ++*static_cast<Context*>(c)->count;
        sPrint("unit " + sUnitLine(u) + " " + std::to_string(u->mode));
        },
        &context);
    sPrint("units " + std::to_string(count));
    return PLAY_STEP_DONE;
}

// ---- leave [FRAMES]
bool sLeaveParse(PlayStep* step, std::string* reason)
{
    // value[0] is the frame limit. The pump uses value[1] as its mark that the leave message has
    // gone out, and relies on it being 0 at the start.
    step->value[0] = kLeaveFramesDefault;
    if (step->words.size() > 1)
        return *reason = "takes [FRAMES]", false;
    return step->words.empty() || sFramesWord(step->words[0], &step->value[0], reason);
}
PlayStepResult sLeavePump(PlayStep* step, std::string* reason)
{
    const int state = ClientGetCurrentState();
    // Leaving when the game has already ended succeeds at once and sends nothing.
    if (state == CLIENT_STATE_CLEANUP || state == CLIENT_STATE_EXIT)
        return PLAY_STEP_DONE;
    // A completed game's screen waits for the player's key before the cleanup: the leave is done.
    if (EndScreenIsUp())
        return sPrint("leave at the end screen"), PLAY_STEP_DONE;
    // As the game menu's exit: the leave message once the game plays, then the leave wait.
    if (state == CLIENT_STATE_PLAY && !step->value[1])
    {
        // The pump runs once per frame, so the mark keeps GameLeave to one call. A step begun
        // before the client reaches the play state waits and leaves when it gets there, within the
        // same frame limit.
        step->value[1] = 1;
        GameLeave();
    }
    if (step->frame + 1 >= static_cast<std::uint64_t>(step->value[0]))
    {
        *reason = "the client did not reach cleanup in " + std::to_string(step->value[0]) + " frames (it is in " +
                  ClientStateName(state) + ")";
        return PLAY_STEP_FAILED;
    }
    return PLAY_STEP_AGAIN;
}

// ---- draw
PlayStepResult sDrawPump(PlayStep*, std::string*)
{
    // The words in the line are its format; the numbers are those of the last frame the drawer
    // counted, not of one drawn for this step.
    const DrawFrameStats& d = DrawGetFrameStats();
    sPrint("draw floors " + std::to_string(d.floors) + " walls " + std::to_string(d.walls) + " units " +
           std::to_string(d.units) + " shadows " + std::to_string(d.shadows) + " origin " +
           std::to_string(d.originX) + " " + std::to_string(d.originY) + " missiles " +
           std::to_string(d.missileArt) + " plain " + std::to_string(d.missilePlain) + " faded " +
           std::to_string(d.faded));
    return PLAY_STEP_DONE;
}

// ---- inventory: the client's copy of the player's items
PlayStepResult sInventoryPump(PlayStep*, std::string*)
{
    CItemView views[256];
    // The count can exceed the array, hence the two limits in the loop: with 300 items, 256 lines
    // are printed and the last line still says 300.
    const int count = CItemsListHolder(GetPlayerUnit(), views, 256);
    for (int i = 0; i < count && i < 256; ++i)
    {
        const CItemView& v = views[i];
        // The "-" keeps an empty code from leaving a gap, so each line has the same number of
        // fields.
        sPrint("item " + std::to_string(v.id) + " " + (v.code[0] ? v.code : "-") + " " + std::to_string(v.mode) +
               " " + std::to_string(v.page) + " " + std::to_string(v.x) + " " + std::to_string(v.y) + " " +
               std::to_string(v.bodyLoc));
    }
    sPrint("inventory " + std::to_string(count));
    return PLAY_STEP_DONE;
}

// ---- objects: every object unit of the store
PlayStepResult sObjectsPump(PlayStep*, std::string*)
{
    int count = 0;
    CUnitForEachMain(
        CUNIT_OBJECT,
        [](CUnit* u, void* c)
        {
        // The context is the counter itself, passed as a void pointer because the callback can't
        // capture.
        ++*static_cast<int*>(c);
        sPrint("object " + std::to_string(u->classId) + " " + std::to_string(u->id) + " " + std::to_string(u->x) +
               " " + std::to_string(u->y) + " " + std::to_string(u->mode));
        },
        &count);
    sPrint("objects " + std::to_string(count));
    return PLAY_STEP_DONE;
}

// ---- sounds: the unit sound requests since the previous sounds
PlayStepResult sSoundsPump(PlayStep*, std::string*)
{
    UnitSoundRequest requests[256];
    // Takes at most 256 requests, and the closing line gives the number taken here.
    const int n = UnitSndTakeRequests(requests, 256);
    for (int i = 0; i < n; ++i)
        sPrint("sound " + std::to_string(requests[i].id) + " " + CUnitTypeName(requests[i].unitType) + " " +
               std::to_string(requests[i].unitId) + " " + std::to_string(requests[i].delay));
    sPrint("sounds " + std::to_string(n));
    return PLAY_STEP_DONE;
}

// ---- cursor: the cursor's state and index
PlayStepResult sCursorPump(PlayStep*, std::string*)
{
    sPrint("cursor " + std::to_string(CursorGetState()) + " " + std::to_string(CursorGetIndex()));
    return PLAY_STEP_DONE;
}

// ---- light DX DY: the light cell at the player's subtile plus (DX, DY), as last built
bool sLightParse(PlayStep* step, std::string* reason)
{
    if (step->words.size() != 2)
    {
        *reason = "takes DX DY";
        return false;
    }
    for (int i = 0; i < 2; ++i)
    {
        char* end = nullptr;
        const long long n = std::strtoll(step->words[static_cast<std::size_t>(i)].c_str(), &end, 10);
        // Negative offsets are allowed, since the cell may lie on either side of the player.
        if (*end || n < -1000 || n > 1000)
        {
            *reason = "DX and DY must be numbers from -1000 to 1000";
            return false;
        }
        step->value[i] = n;
    }
    return true;
}
PlayStepResult sLightPump(PlayStep* step, std::string*)
{
    const CUnit* p = GetPlayerUnit();
    if (!p)
    {
        sPrint("light none");
        return PLAY_STEP_DONE;
    }
    // The cell packs four values, lowest byte first: 0x04030201 prints as "light 1 2 3 4". The top
    // byte needs no mask because the word is unsigned and 32 bits wide.
    const std::uint32_t c = LightMapCellAt(p->x + static_cast<std::int32_t>(step->value[0]),
                                           p->y + static_cast<std::int32_t>(step->value[1]));
    sPrint("light " + std::to_string(c & 0xFF) + " " + std::to_string(c >> 8 & 0xFF) + " " +
           std::to_string(c >> 16 & 0xFF) + " " + std::to_string(c >> 24));
    return PLAY_STEP_DONE;
}

// ---- overlays [TYPE ID]: the overlays on a unit (the player by default), newest first
bool sOverlaysParse(PlayStep* step, std::string* reason)
{
    // -1 stands for the player, as no unit type is negative. The pump looks up the player anew, so
    // the verb follows whoever is the player unit when it runs.
    step->value[0] = -1;
    if (step->words.empty())
        return true;
    for (std::uint32_t t = 0; t < CUNIT_TYPES; ++t)
        if (step->words.size() == 2 && step->words[0] == CUnitTypeName(t))
        {
            char* end = nullptr;
            const unsigned long long id = std::strtoull(step->words[1].c_str(), &end, 10);
            // An id may use the full 32 bits. A bad one leaves the loop and ends at the same
            // message as an unknown type.
            if (*end || id > 0xFFFFFFFFull)
                break;
            step->value[0] = t;
            step->value[1] = static_cast<std::int64_t>(id);
            return true;
        }
    *reason = "takes nothing or TYPE ID, TYPE one of player monster object missile item warp";
    return false;
}
PlayStepResult sOverlaysPump(PlayStep* step, std::string*)
{
    // A unit that isn't found is no failure: the step prints "overlays 0", just as for a unit
    // without overlays.
    const CUnit* u = step->value[0] < 0 ? GetPlayerUnit()
                                        : FindUnit(static_cast<std::uint32_t>(step->value[1]),
                                                   static_cast<std::uint32_t>(step->value[0]));
    std::size_t n = 0;
    if (u)
        for (const UnitOverlayInfo& o : GfxGetUnitOverlays(u))
        {
            sPrint("overlay " + std::to_string(o.id) + " " + std::to_string(o.kind));
            ++n;
        }
    sPrint("overlays " + std::to_string(n));
    return PLAY_STEP_DONE;
}

// ---- monster ID: one monster of the store, its life in percent and its display name
bool sMonsterParse(PlayStep* step, std::string* reason)
{
    char* end = nullptr;
    const unsigned long long id = step->words.size() == 1 ? std::strtoull(step->words[0].c_str(), &end, 10) : 0;
    // The word count is tested first, as end is set only when there is exactly one word. The empty
    // word needs its own test because strtoull would read it as 0.
    if (step->words.size() != 1 || *end || step->words[0].empty() || id > 0xFFFFFFFFull)
    {
        *reason = "takes ID, a unit id";
        return false;
    }
    step->value[0] = static_cast<std::int64_t>(id);
    return true;
}
PlayStepResult sMonsterPump(PlayStep* step, std::string* reason)
{
    const auto id = static_cast<std::uint32_t>(step->value[0]);
    // Ids are looked up in the main store first and then among the client's own units, so a main
    // unit wins when both have the id.
    CUnit* u = FindUnit(id, CUNIT_MONSTER);
    if (!u)
        u = FindClientUnit(id, CUNIT_MONSTER);
    if (!u)
    {
        *reason = "no monster " + std::to_string(id);
        return PLAY_STEP_FAILED;
    }
    // Life has eight fractional bits, so life * 100 would overflow 32 bits from about 83,886
    // points; hence the wider type. The fractions cancel out: 30 of 40 points gives 75. A maximum
    // of 0 gives 0 percent instead of a division by zero.
    const std::int32_t max = CStatsGetUnitStat(u, kStatMaxLife), life = CStatsGetUnitStat(u, kStatLife);
    const std::int64_t percent = max > 0 ? std::int64_t{life} * 100 / max : 0;
    // A 16-bit character takes up to three bytes in UTF-8. The "-" stays when there is no name,
    // and the name comes last in the line because it may contain spaces.
    char name[CMONSTER_NAME_SIZE * 3] = "-";
    if (const UChar* text = CMonsterGetDisplayName(u); text && text[0])
        UnicodeToUtf8(name, text, sizeof name);
    sPrint("monster " + std::to_string(u->id) + " " + std::to_string(u->classId) + " " + std::to_string(u->mode) +
           " " + std::to_string(percent) + " " + name);
    return PLAY_STEP_DONE;
}

// A verb holds its word, its usage line, its parse function and its pump. These are static objects
// because registration passes their addresses.
const PlayVerb kWhere{"where", "where", sNoWords, sWherePump};
const PlayVerb kMonster{"monster", "monster ID", sMonsterParse, sMonsterPump};
const PlayVerb kSounds{"sounds", "sounds", sNoWords, sSoundsPump};
const PlayVerb kObjects{"objects", "objects", sNoWords, sObjectsPump};
const PlayVerb kInventory{"inventory", "inventory", sNoWords, sInventoryPump};
const PlayVerb kOverlays{"overlays", "overlays [TYPE ID]", sOverlaysParse, sOverlaysPump};
const PlayVerb kCursor{"cursor", "cursor", sNoWords, sCursorPump};
const PlayVerb kLight{"light", "light DX DY", sLightParse, sLightPump};
const PlayVerb kDraw{"draw", "draw", sNoWords, sDrawPump};
const PlayVerb kUnits{"units", "units [TYPE]", sUnitsParse, sUnitsPump};
const PlayVerb kLeave{"leave", "leave [FRAMES]", sLeaveParse, sLeavePump};
const PlayVerb kLevel{"level", "level LEVEL [FRAMES]", sLevelParse, sLevelPump};
const PlayVerb kHp{"hp", "hp", sNoWords, sHpPump};
const PlayVerb kMode{"mode", "mode [TOKEN [FRAMES]]", sModeParse, sModePump};
const PlayVerb kRoster{"roster", "roster", sNoWords, sRosterPump};

// The font is a global setting, so the one in use is put back afterwards; otherwise text drawn
// next by the game would change its font.
void sDebugText(int x, int y, const std::uint16_t* text)
{
    const int previous = VrWinFontGetCurrent();
    VrWinFontSetCurrent(FONT_6);
    VrWinFontDrawText(text, x, y, 0, 0);
    VrWinFontSetCurrent(previous);
}

// Must use the same font as sDebugText, or the measured width wouldn't fit the text drawn.
int sDebugTextWidth(const std::uint16_t* text)
{
    const int previous = VrWinFontGetCurrent();
    VrWinFontSetCurrent(FONT_6);
    const int width = VrWinFontGetTextWidth(text);
    VrWinFontSetCurrent(previous);
    return width;
}
} // namespace

ModuleTableRow AppClientModuleRow() { return {sCreate, ClientModuleDestroy}; }

void AppWireClientModule()
{
    // Starts from the services already set and replaces three of them, so the others keep their
    // values.
    ClientServices services = ClientGetServices();
    services.loadStrings = sLoadStrings;
    services.unloadStrings = sUnloadStrings;
    services.pumpPlatformEvents = EmuPumpPlatformEvents;
    ClientSetServices(services);
    ClientSetSinks({sStateEntered, sExitReason, sListening, nullptr});
    CUnitSetSinks({sUnitAdded, sUnitRemoved, sLevelEntered});
    AppRegisterClientPlayVerbs();
}

// Registers the verbs defined here and then lets the missile, skill, state, fight and looks groups
// add theirs. A new verb needs its own line here, or scripts won't know it.
void AppRegisterClientPlayVerbs()
{
    PlayRegisterVerb(&kWhere);
    PlayRegisterVerb(&kInventory);
    PlayRegisterVerb(&kObjects);
    PlayRegisterVerb(&kMonster);
    PlayRegisterVerb(&kSounds);
    PlayRegisterVerb(&kCursor);
    PlayRegisterVerb(&kLight);
    PlayRegisterVerb(&kOverlays);
    PlayRegisterVerb(&kDraw);
    PlayRegisterVerb(&kUnits);
    PlayRegisterVerb(&kLeave);
    PlayRegisterVerb(&kLevel);
    PlayRegisterVerb(&kHp);
    PlayRegisterVerb(&kMode);
    PlayRegisterVerb(&kRoster);
    AppRegisterMissilePlayVerbs();
    AppRegisterSkillPlayVerbs();
    AppRegisterStatePlayVerbs();
    AppRegisterFightPlayVerbs();
    AppRegisterLooksPlayVerbs();
}

// Sets drawer and measurer as a pair, since the two have to agree on the font.
void AppInstallDebugTextDrawer()
{
    OpenGLSetDebugTextDrawer(sDebugText);
    OpenGLSetDebugTextMeasurer(sDebugTextWidth);
}

// Stores the index of the type named, or the caller's none when there are no words: units passes
// CUNIT_TYPES, one past the last type, to mean all of them. A second word is an error even if the
// first is a valid type. On failure value[0] still holds none.
bool AppParsePlayUnitType(PlayStep* step, std::string* reason, std::int64_t none)
{
    step->value[0] = none;
    if (step->words.empty())
        return true;
    for (std::uint32_t t = 0; t < CUNIT_TYPES; ++t)
        if (step->words.size() == 1 && step->words[0] == CUnitTypeName(t))
        {
            step->value[0] = t;
            return true;
        }
    *reason = "TYPE is one of player monster object missile item warp";
    return false;
}
