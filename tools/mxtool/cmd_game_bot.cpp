// mxtool game bot: a scripted test client. It speaks the client side of the join over the
// project's transport (create or join, the character upload, player-ready), runs a short
// script of moves and checks, prints one line per thing it sees and leaves cleanly. It
// keeps only what a test needs to know (units, positions); it draws and predicts nothing.
#include "game_bot.h"

#include "bot_items.h"
#include "bot_nav.h"
#include "bot_party.h"
#include "bot_quest.h"
#include "bot_town.h"

#include <algorithm>
#include <chrono>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <strings.h>
#include <vector>

#include "base/atomic_file.h"
#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/stats/stat_ids.h"
#include "model/units/unit.h"
#include "net/huffman.h"
#include "net/net_client.h"
#include "net/net_core.h"
#include "platform/byte_order.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "platform/thread.h"
#include "proto/chat_commands.h"
#include "proto/chat_fields.h"
#include "proto/client_commands.h"
#include "proto/client_messages.h"
#include "proto/command_fields.h"
#include "proto/fields.h"
#include "proto/game_flow_fields.h"
#include "proto/item_fields.h"
#include "proto/message_fields.h"
#include "proto/message_lengths.h"
#include "proto/monster_fields.h"
#include "proto/monster_stream.h"
#include "proto/move_fields.h"
#include "proto/pet_trade_fields.h"
#include "proto/state_fields.h"
#include "proto/server_messages.h"
#include "proto/skill_fields.h"
#include "proto/stream_messages.h"
#include "proto/stat_fields.h"
#include "proto/system_fields.h"
#include "proto/ui_fields.h"
#include "tables/hirelings.h"
#include "tables/monsters/monsters.h"
#include "tables/seed.h"
#include "tables/skills.h"
#include "tool_files.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

GameBotServices sServices;
const GameBotServices& sBotServices()
{
    MX_CHECK(sServices.newCharacter && sServices.checksum && sServices.nameIsValid);
    return sServices;
}

constexpr long kFrameMs = 40;
constexpr int kFramesPerSecond = 25;
constexpr int kConnectFrames = 125;
constexpr int kStepFrames = 250; // how long a join step or a leave may take
constexpr int kPingFrames = 125;
constexpr std::int32_t kProbeDistance = 200; // beyond the command range: answered with the true position
constexpr int kProbeQuietFrames = 30;        // the server resends a position only after a quiet while
constexpr std::uint8_t kStandEvent = 7;
constexpr std::uint8_t kCastAtXYEvent = 21, kCastOnUnitEvent = 22;
constexpr std::uint8_t kLostEvent = 0, kLeftEvent = 3;
constexpr const char* kTestAnswerMark = "#";      // names no player may take: the host's test answers
constexpr const char* kLevelTestAnswer = "#test"; // the answers of goto, populate and killall, printed
constexpr int kNoisePerFrame = 50;                // above the server's per-frame bound, so the bound is met too
// The attributes a stat point may go to, by the stat id the server takes.
constexpr std::pair<const char*, std::uint8_t> kAttributes[] = {
    {"strength", 0}, {"energy", 1}, {"dexterity", 2}, {"vitality", 3}};
constexpr std::uint16_t kWaypointClass = 119; // the one waypoint class the sample data places
constexpr std::uint32_t kTownPortalClass = 59;
constexpr int kInteractRetryFrames = 50;
constexpr int kInteractNear = 20; // subtiles on either axis
constexpr std::size_t kHeardKept = 256;
constexpr std::uint32_t kItemLeaving = ITEM_EXTRA_LEAVING;
constexpr int kPlaceRetryFrames = 25; // an item still on the cursor after this was refused its cell
constexpr int kCheckFrames = 50;      // how long has / hasnot wait for the server's item messages
// The trade notices (0x77) the bot acts on.
constexpr std::uint8_t kTradeAsked = 0, kTradeBeingAsked = 1, kTradeChanged = 6, kTradeClosed = 12,
                       kTradeDone = 13;

// An item as its message's stream head tells it: the base code and where it lies.
using SeenItem = BotItemHead;

struct ScriptLine
{
    int number;
    std::string verb;
    std::vector<std::string> args;
};

struct SeenPlayer
{
    bool gone = false;
    std::string name;
    int charClass = 0;
    int x = 0, y = 0;
};

struct SeenObject
{
    std::uint16_t classId = 0;
    int x = 0, y = 0;
};

// A chat line as the bot heard it: type 1 the game's, 2 a whisper to it, 6 the echo of its own.
struct HeardLine
{
    std::uint8_t type = 0;
    std::string name, text;
};

enum class Phase
{
    Connecting,
    AskingGames,
    Joining,
    Placing,
    Playing,
    Leaving,
    Done,
};

struct Bot
{
    std::string name;
    int charClass = 0;
    Bytes image;
    const char* saveOut = nullptr;
    std::vector<ScriptLine> script;

    Phase phase = Phase::Connecting;
    int frame = 0, phaseFrame = 0;
    bool gameListed = false, gameExists = false, created = false;
    std::uint32_t ownId = 0;
    bool haveOwn = false, havePosition = false;
    int x = 0, y = 0;
    std::map<std::uint32_t, SeenPlayer> players;
    std::map<std::uint32_t, SeenObject> objects;
    struct SeenMonster
    {
        std::uint32_t cls, mode, lifePercent;
        int x, y;
        // A skill's mode is told by its cast message, not a mode message: counted apart.
        int casts = 0, missiles = 0;
    };
    std::map<std::uint32_t, SeenMonster> monsters;            // those it was told of, by id
    int packedLife = -1, packedMana = -1, packedStamina = -1; // whole points from the status messages
    std::map<std::pair<int, int>, int> rooms;                 // tile origin -> level
    std::vector<HeardLine> heard;
    // The states the server set and did not end, by unit type and id.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::set<int>> unitStates;
    std::set<std::string> leftNames;
    std::vector<std::string> refusedNames; // whispers the server could not deliver
    std::uint32_t menuFrom = 0;            // the waypoint whose menu came last
    std::uint32_t gold = 0;
    std::map<int, std::uint32_t> stats;    // the player's own stats as its client was told, by id
    std::map<int, int> statNews;           // how often each was told
    std::map<int, std::uint16_t> hotkeys;  // 0x7B at the join: slot -> word (skill, bit 15 left)
    std::map<int, int> skills;             // own skills the server told of: id -> base level
    int skillNews = 0;                     // skill messages (0x21) heard for the player
    int lastSkillTold = -1;                // the skill of the last one
    int activeNews = 0;                    // 0x23 for the player: a hand's skill was set
    int activeSide = -1, activeSkill = -1; // the last of them
    int castNews = 0;        // the player's skill modes: its cast messages, skill mode events, its missiles, pets
    int neutralNews = 0;     // the player's mode messages that put it back in a neutral mode
    int castManaAtStep = -1; // the mana told when the skill command went
    bool castStateWasOn = false;                  // the skill's own state on the player when the command went
    std::map<std::uint32_t, SeenItem> held;       // the player's own items, by id
    std::map<std::uint32_t, SeenItem> floorItems; // items on the ground it was told of
    std::map<std::uint32_t, int> itemNews;        // messages that told of each own item
    std::array<int, 32> tradeNotices{};           // 0x77 codes heard, by code
    std::array<int, 32> noticesAtStep{};          // the same when the running step began
    int tradeScreens = 0;                         // 0x78: the trade screen opened
    int ownGoldOffers = 0;                        // 0x79 of side 1: the server took our offer
    std::uint32_t ownGoldOffer = 0;
    int failures = 0;
    std::string failedSteps; // the first few, for the last line
    bool leftCleanly = false;

    // Script progress.
    std::size_t pc = 0;
    int waitUntil = -1;
    int targetX = 0, targetY = 0;
    // A run whose straight line is shut goes by legs around what stands in it, as a player
    // holding the button steers; the server searches around objects only near by. A walk is the
    // one move the server is given.
    std::vector<BotNavPoint> moveLegs;
    std::size_t moveLeg = 0;
    std::uint8_t moveCommand = 0;
    int lastMoveFrame = -1000;
    int positionChangedAt = 0;
    bool probing = false;
    int probeSentAt = 0;
    int stepDeadline = 0;
    bool stepSent = false;
    int hostAnswers = 0, hostAnswersAtStep = 0; // the answers of the host's level commands
    int statNewsAtStep = 0;
    int interactAt = 0;
    std::uint32_t waypointId = 0;
    std::uint32_t stepUnit = 0;                          // the item or player a step acts on
    int stepCount = 0;                                   // a count the step began with
    int cell = 0;                                        // the next offer cell to try
    int doneSeen = 0;                                    // trade completions a script step has taken
    int requestsTaken = 0;                               // trade requests to it the script answered
    int closedSeen = 0;                                  // trade closures a script step has taken
    int tpFrom = 0;                                      // the level a tp step set out from
    bool tpRead = false;                                 // the tp step read its scroll
    std::uint32_t tpVia = 0;                             // the portal it last walked into
    std::map<std::uint32_t, std::uint32_t> portalOwners; // town portals in sight: id -> opener's player id

    Bytes saveFile;
    std::uint32_t saveTotal = 0;
    bool saved = false;    // a whole character file was stored at saveOut
    std::string saveError; // why the last whole file that came back could not be stored
    int filesBack = 0;     // whole character files the server sent

    Seed noiseSeed{};
    int noiseLeft = 0;
    std::uint32_t noiseSent = 0;
    int frameScale = 1;           // frames of the bot's clock to one 40 ms frame
    std::uint32_t attackId = 0;   // the monster an attack step fights
    int attackSentAt = -1000;     // when it last sent the skill on it
    int ownStoodAt = -1;          // when the server last told the player stands
    Bytes castCommand;            // the skill command of a cast step, sent once
    int castSentAt = -1;          // when it went; -1 while the bot still runs up to the unit
    int castFreeAt = 0;           // the player's last skill mode is over by this frame
    std::uint32_t castTarget = 0; // the monster of a cast on a unit, run up to first when far
    int act = 0;                  // the act the server loaded last
    struct SeenPet
    {
        std::uint16_t cls;
        std::uint8_t type;
    };
    std::map<std::uint32_t, SeenPet> pets; // the player's pets as the server told them, by id
    std::set<std::uint32_t> anyPets;       // every player's pets, by id
    struct HireProgress
    {
        int stage = 0;
        std::uint32_t npc = 0;
        int since = 0;
        bool menuOpen = false;
        std::vector<std::uint16_t> offers;
        int result = -1; // the last store result heard
        std::uint32_t hired = 0;
    } hire;
    std::size_t watchedPc = ~std::size_t{0}; // the step the stuck-step bound watches
    int watchedSince = 0;
};

void sLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void sLine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void sSend(const Bytes& m) { NetSendToServer(static_cast<int>(m.size()), 0, m.data()); }

void sSendCreate(const Bot& bot)
{
    ProtoCreateGame m;
    m.gameName = "Bots";
    m.playerName = bot.name;
    m.typeCode = GAME_TYPE_HOSTED_OWNER;
    m.charClass = static_cast<std::uint8_t>(bot.charClass);
    m.flags = 0x4 | GAME_OPTION_EXPANSION;
    sSend(ProtoBuildCreateGame(m));
}

void sSendJoin(const Bot& bot)
{
    ProtoJoinGame m;
    m.joinId = 1;
    m.charClass = static_cast<std::uint8_t>(bot.charClass);
    m.playerName = bot.name;
    sSend(ProtoBuildJoinGame(m));
}

void sUpload(const Bot& bot)
{
    for (const Bytes& m : ProtoBuildCharUpload(bot.image))
        sSend(m);
    sSend({CCMD_SYS_PLAYER_READY});
}

// A command by its field list (proto/command_fields.h), as the game client sends it.
template <class M>
void sSendFields(const M& m, std::uint8_t id = M::kId)
{
    const auto bytes = ProtoEncodeAs(id, m);
    sSend(Bytes(bytes.begin(), bytes.end()));
}

void sSendMove(std::uint8_t id, int x, int y)
{
    sSendFields(ProtoCmdPoint{static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)}, id);
}
void sSendUnit(std::uint8_t id, std::uint32_t type, std::uint32_t unitId)
{
    sSendFields(ProtoCmdUnit{type, unitId}, id);
}

void sSendPing() { sSend(ProtoBuildPing(GetTickCount(), 0, 0)); }

void sSetPhase(Bot& bot, Phase phase)
{
    bot.phase = phase;
    bot.phaseFrame = bot.frame;
}

std::string sName(const std::uint8_t* field)
{
    return std::string(reinterpret_cast<const char*>(field), strnlen(reinterpret_cast<const char*>(field), 15));
}

// What a message must measure for the bot to read its fields.
bool sSized(const std::uint8_t* m, int length, int expected)
{
    if (length >= expected)
        return true;
    sLine("could not decode 0x%02x: %d bytes, %d expected", m[0], length, expected);
    return false;
}

// A message of proto's field lists, read whole or not at all.
template <class M>
bool sDecode(const std::uint8_t* m, int length, M& fields)
{
    return sSized(m, length, static_cast<int>(ProtoFixedSize<M>())) && ProtoDecode(m, length, fields);
}

std::string sName(const ProtoName<16>& field) { return sName(reinterpret_cast<const std::uint8_t*>(field.text)); }

void sOwnPosition(Bot& bot, int x, int y, const char* how)
{
    const bool changed = !bot.havePosition || x != bot.x || y != bot.y;
    if (changed)
        bot.positionChangedAt = bot.frame;
    bot.havePosition = true;
    bot.x = x;
    bot.y = y;
    if (changed && how)
        sLine("own position %d %d (%s)", x, y, how);
}

void sPlayerStatus(Bot& bot, const std::uint8_t* m, int length)
{
    ProtoPlayerStatus f;
    if (!ProtoReadPlayerStatus(m, length, &f))
        return (void)sLine("could not decode 0x%02x: %d bytes", m[0], length);
    if (m[0] != SCMD_PLAYER_STAMINA_PACKED)
        bot.packedLife = static_cast<int>(f.life), bot.packedMana = static_cast<int>(f.mana);
    bot.packedStamina = static_cast<int>(f.stamina);
    sOwnPosition(bot, f.x, f.y, nullptr);
}

// A monster it is told of: its class, place, life in 128ths and mode. The bot's tables may not
// be loaded yet, so a class without its rows still gives what comes before its components.
void sAddMonster(Bot& bot, const std::uint8_t* m, int length)
{
    ProtoAddMonster f;
    if (ProtoReadAddMonster(m, length, &f) == ProtoAddMonsterResult::Short)
        return (void)sLine("could not decode 0x%02x: %d bytes", m[0], length);
    bot.monsters[f.id] = {f.classId, f.flagValue, static_cast<std::uint32_t>(f.life128) * 100 / 128, f.x, f.y};
}

std::string sMonsterCode(std::uint32_t cls)
{
    const MonStatsRecord* row =
        static_cast<std::int32_t>(cls) < DataTblsGetMonStatsCount() ? DataTblsGetMonStatsRecord(cls) : nullptr;
    std::string code;
    for (int i = 0; row && i < 4; ++i)
    {
        const char c = static_cast<char>((row->dwCode >> (8 * i)) & 0xFF);
        if (c == 0 || c == ' ')
            break;
        code += c;
    }
    return code.empty() ? "-" : code;
}

// The monsters, hp and xp verbs: what the server told of them.
bool sStepReport(Bot& bot, const ScriptLine& line)
{
    static constexpr const char* kModes[16] = {"DT", "NU", "WL", "GH", "A1", "A2", "BL", "SC",
                                               "S1", "S2", "S3", "S4", "DD", "KB", "SQ", "RN"};
    bot.stepDeadline = 0;
    const auto whole = [&](int stat) { return bot.stats.count(stat) ? bot.stats[stat] >> 8 : 0u; };
    if (line.verb == "monsters")
    {
        const int radius = line.args.empty() ? 40 : std::atoi(line.args[0].c_str());
        int n = 0;
        for (const auto& [id, mon] : bot.monsters)
        {
            if (std::max(std::abs(mon.x - bot.x), std::abs(mon.y - bot.y)) > radius)
                continue;
            const std::string shots = mon.casts || mon.missiles ? " casts " + std::to_string(mon.casts) +
                                                                      " missiles " + std::to_string(mon.missiles)
                                                                : "";
            sLine("monster %u class %u %s %s %u%% at %d %d%s", id, mon.cls, sMonsterCode(mon.cls).c_str(),
                  kModes[mon.mode & 0xF], mon.lifePercent, mon.x, mon.y, shots.c_str());
            ++n;
        }
        sLine("monsters: %d", n);
    }
    else if (line.verb == "states")
    {
        // The own player's and the monsters' in sight, as the server set and ended them.
        const int radius = line.args.empty() ? 40 : std::atoi(line.args[0].c_str());
        for (const auto& [unit, held] : bot.unitStates)
        {
            const bool own = unit.first == UNIT_PLAYER && unit.second == bot.ownId;
            const auto seen = unit.first == UNIT_MONSTER ? bot.monsters.find(unit.second) : bot.monsters.end();
            // A dead monster's states are not ended one by one: it is left out.
            if (held.empty() ||
                (!own && (seen == bot.monsters.end() || seen->second.mode == 0 || seen->second.mode == 12 ||
                          std::max(std::abs(seen->second.x - bot.x), std::abs(seen->second.y - bot.y)) > radius)))
                continue;
            std::string list;
            for (int state : held)
                list += " " + std::to_string(state);
            sLine("states %s %u:%s", own ? "own" : "monster", unit.second, list.c_str());
        }
    }
    else if (line.verb == "hp")
        sLine("hp %u %u %u %u %u %u", bot.packedLife >= 0 ? bot.packedLife : whole(6), whole(7),
              bot.packedMana >= 0 ? bot.packedMana : whole(8), whole(9),
              bot.packedStamina >= 0 ? bot.packedStamina : whole(10), whole(11));
    else
        sLine("xp %u level %u", bot.stats.count(kStatExperience) ? bot.stats[kStatExperience] : 0u,
              bot.stats.count(12) ? bot.stats[12] : 0u);
    return true;
}

// Another unit's mode: where it heads, or where it now stands.
void sUnitMode(Bot& bot, const std::uint8_t* m, int length)
{
    const std::uint8_t id = m[0];
    const int expected = ProtoServerFixedLength(id);
    if (!sSized(m, length, expected))
        return;
    // Every form starts with the unit and its event; the point and unit forms differ after.
    ProtoUnitModeToXY atXY;
    ProtoUnitModeToUnit atUnit;
    ProtoUnitModeToXYResync atXYResync;
    ProtoUnitModeToUnitResync atUnitResync;
    ProtoDecode(m, length, atUnit);
    const std::uint8_t type = atUnit.unitType;
    const std::uint32_t unitId = atUnit.unitId;
    const std::uint8_t event = atUnit.event;
    if (type == UNIT_PLAYER && bot.haveOwn && unitId == bot.ownId)
    {
        if (event == kCastAtXYEvent || event == kCastOnUnitEvent)
            ++bot.castNews;
        else if (event == kStandEvent)
            ++bot.neutralNews;
    }
    if (id == SCMD_UNIT_MODE_TO_XY && ProtoDecode(m, length, atXY))
    {
        const int x = atXY.x, y = atXY.y;
        if (type == UNIT_PLAYER)
            if (auto it = bot.players.find(unitId); it != bot.players.end())
                it->second.x = x, it->second.y = y;
        if (event == kStandEvent && type == UNIT_PLAYER && bot.haveOwn && unitId == bot.ownId)
            bot.ownStoodAt = bot.frame;
        if (event == kStandEvent)
            sLine("unit %u %u stands at %d %d", type, unitId, x, y);
        else
            sLine("unit %u %u mode event %u at %d %d", type, unitId, event, x, y);
    }
    else if (id == SCMD_UNIT_MODE_TO_XY_RESYNC && ProtoDecode(m, length, atXYResync))
        sLine("unit %u %u moves to %d %d from %d %d", type, unitId, atXYResync.x, atXYResync.y, atXYResync.curX,
              atXYResync.curY);
    else if (id == SCMD_UNIT_MODE_TO_UNIT_RESYNC && ProtoDecode(m, length, atUnitResync))
        sLine("unit %u %u moves to unit %u %u from %d %d", type, unitId, atUnitResync.targetType,
              atUnitResync.targetId, atUnitResync.curX, atUnitResync.curY);
    else
        sLine("unit %u %u moves to unit %u %u", type, unitId, atUnit.targetType, atUnit.targetId);
}

// A monster's mode by the event code its message carries (point and unit codes); 255 for none.
std::uint32_t sMonsterModeOfEvent(std::uint8_t event)
{
    static constexpr std::uint8_t kModeOf[30] = {2, 2, 255, 255, 7,   7,  3,   1,   0,  12, 4,   4,  8,  8,  9,
                                                 9, 5, 5,   6,   255, 13, 255, 255, 15, 15, 255, 10, 10, 11, 11};
    return event < 30 ? kModeOf[event] : 255;
}

// A monster's mode, place and life as its messages tell them.
void sMonsterMode(Bot& bot, const std::uint8_t* m, int length)
{
    if (!sSized(m, length, ProtoServerFixedLength(m[0])))
        return;
    if (m[0] == SCMD_UNIT_MODE_BYTES)
    {
        ProtoUnitModeBytes f;
        if (!ProtoDecode(m, length, f) || f.unitType != UNIT_MONSTER || f.event != 19)
            return;
        if (auto it = bot.monsters.find(f.unitId); it != bot.monsters.end())
            it->second.lifePercent = static_cast<std::uint32_t>(f.second & 0x7F) * 100 / 127;
        return;
    }
    // Every other form names the monster and its event first, as the point form does.
    ProtoMonsterModeToXY head;
    ProtoMonsterMode7 mode7;
    if (m[0] == SCMD_MONSTER_MODE7 ? !ProtoDecode(m, length, mode7) : !ProtoDecode(m, length, head))
        return;
    const auto it = bot.monsters.find(m[0] == SCMD_MONSTER_MODE7 ? mode7.monsterId : head.monsterId);
    if (it == bot.monsters.end())
        return;
    auto& mon = it->second;
    if (m[0] == SCMD_MONSTER_MODE7)
    {
        mon.mode = 1;
        mon.x = mode7.x, mon.y = mode7.y;
        mon.lifePercent = static_cast<std::uint32_t>(mode7.life) * 100 / 128;
        return;
    }
    const std::uint32_t mode = sMonsterModeOfEvent(head.event);
    if (mode != 255)
        mon.mode = mode;
    ProtoMonsterPathToUnit path;
    ProtoMonsterModeToXYResync xyResync;
    ProtoMonsterModeToUnitResync unitResync;
    if (m[0] == SCMD_MONSTER_PATH_TO_UNIT && ProtoDecode(m, length, path))
        mon.x = path.x, mon.y = path.y;
    else if (m[0] == SCMD_MONSTER_MODE_TO_XY && (mode == 0 || mode == 3 || mode == 12))
        mon.x = head.x, mon.y = head.y;
    else if (m[0] == SCMD_MONSTER_MODE_TO_XY_RESYNC && ProtoDecode(m, length, xyResync))
        mon.x = xyResync.curX, mon.y = xyResync.curY;
    else if (m[0] == SCMD_MONSTER_MODE_TO_UNIT_RESYNC && ProtoDecode(m, length, unitResync))
        mon.x = unitResync.curX, mon.y = unitResync.curY;
}

// What the hire and summons verbs read: the NPC's menu, its offers, store results and pets.
void sNpcMessage(Bot& bot, const std::uint8_t* m, int length)
{
    if (!sSized(m, length, ProtoServerFixedLength(m[0])))
        return;
    switch (m[0])
    {
    case SCMD_NPC_MENU_OPEN:
        if (ProtoNpcMenuOpen f; ProtoDecode(m, length, f) && f.kind == 1 && f.npcId == bot.hire.npc)
            bot.hire.menuOpen = true;
        return;
    case SCMD_NPC_HIRE_INFO:
        if (ProtoNpcHireInfo f; ProtoDecode(m, length, f))
            bot.hire.offers.push_back(f.nameId);
        return;
    case SCMD_NPC_TRANSACTION:
        if (ProtoNpcTransaction f; ProtoDecode(m, length, f))
        {
            bot.hire.result = f.result;
            bot.hire.hired = f.unitId;
            sLine("store result %u unit %u gold %u", f.result, f.unitId, f.gold);
        }
        return;
    case SCMD_PET_INFO:
    {
        ProtoPetInfo f; // measured above
        ProtoDecode(m, length, f);
        if (f.added)
            bot.anyPets.insert(f.monsterId);
        else
            bot.anyPets.erase(f.monsterId);
        if (f.ownerId != bot.ownId)
            return;
        if (f.added)
            bot.pets[f.monsterId] = {f.monsterClass, f.petType}, ++bot.castNews;
        else
            bot.pets.erase(f.monsterId);
        return;
    }
    default: // the hireling's own form
    {
        ProtoAddPet f; // measured above
        ProtoDecode(m, length, f);
        bot.anyPets.insert(f.monsterId);
        if (f.ownerId == bot.ownId)
            bot.pets[f.monsterId] = {f.monsterClass, f.petType};
        return;
    }
    }
}

// A NUL-terminated field at offset, cut at the message's end.
std::string sText(const std::uint8_t* m, int length, int at)
{
    if (at >= length)
        return {};
    return std::string(reinterpret_cast<const char*>(m + at),
                       strnlen(reinterpret_cast<const char*>(m + at), static_cast<std::size_t>(length - at)));
}

void sChatLine(Bot& bot, const std::uint8_t* m, int length)
{
    // The head and at least the two empty texts after it.
    constexpr int kNameAt = static_cast<int>(ProtoFixedSize<ProtoChatHead>());
    ProtoChatHead h;
    if (!sSized(m, length, kNameAt + 2) || !ProtoDecode(m, length, h))
        return;
    HeardLine line{h.chatType, sText(m, length, kNameAt), {}};
    line.text = sText(m, length, kNameAt + 1 + static_cast<int>(line.name.size()));
    if (line.type == CHAT_TYPE_NORMAL && line.name == kLevelTestAnswer)
        sLine("host: %s", line.text.c_str()), ++bot.hostAnswers;
    else if (line.type == CHAT_TYPE_NORMAL && line.name.rfind(kTestAnswerMark, 0) == 0)
        ; // a test command's answer, for the verb that asked
    else if (line.type == CHAT_TYPE_NORMAL)
        sLine("heard %s: %s", line.name.c_str(), line.text.c_str());
    else if (line.type == CHAT_TYPE_WHISPER)
        sLine("whisper from %s: %s", line.name.c_str(), line.text.c_str());
    else if (line.type == CHAT_TYPE_WHISPER_ECHO)
        sLine("whisper to %s delivered: %s", line.name.c_str(), line.text.c_str());
    else
        return; // overhead lines belong to the unit, not the chat
    if (bot.heard.size() >= kHeardKept)
        bot.heard.erase(bot.heard.begin()); // a long run keeps the latest lines
    bot.heard.push_back(line);
}

void sGoldStat(Bot& bot, std::uint32_t value, bool add) { bot.gold = add ? bot.gold + value : value; }

std::string sPlace(const SeenItem& item)
{
    char text[48];
    if (item.mode == ITEM_MODE_ON_FLOOR || item.mode == 5)
        std::snprintf(text, sizeof text, "floor %d %d", item.x, item.y);
    else if (item.mode == ITEM_MODE_WORN)
        std::snprintf(text, sizeof text, "body %u", item.bodyLoc);
    else if (item.mode == ITEM_MODE_BELT)
        std::snprintf(text, sizeof text, "belt %d", item.x);
    else if (item.mode == ITEM_MODE_CURSOR)
        std::snprintf(text, sizeof text, "cursor");
    else
        std::snprintf(text, sizeof text, "page %u %d %d", item.page, item.x, item.y);
    return text;
}

// 0x9C (an item in the world or the player's own hands) and 0x9D (an item a unit holds).
void sItemMessage(Bot& bot, const std::uint8_t* m, int length)
{
    const bool owned = m[0] == SCMD_ITEM_ACTION_OWNED;
    const int head = owned ? ITEM_ACTION_OWNED_HEAD : ITEM_ACTION_WORLD_HEAD;
    if (!sSized(m, length, head + 6))
        return;
    ProtoItemActionWorldHead world;
    ProtoItemActionOwnedHead held;
    ProtoItemStream stream;
    if (owned ? !ProtoDecodeItemAction(m, length, held, &stream)
              : !ProtoDecodeItemAction(m, length, world, &stream))
        return;
    const std::uint8_t action = owned ? held.action : world.action;
    const std::uint32_t id = owned ? held.itemId : world.itemId;
    if (!owned && (action == ITEM_ACTION_STORE || action == ITEM_ACTION_STORE_PAGE))
        return; // a store's stock, the town verbs' (bot_town.h)
    SeenItem item;
    std::uint32_t flags = 0;
    // The message says how long it is; a length short of its own head carries no item.
    if (!BotReadItemHead(stream.bytes, static_cast<int>(stream.size), &item, &flags))
        return (void)sLine("could not decode 0x%02x: its item stream ends early", m[0]);
    if (owned && (held.ownerType != UNIT_PLAYER || held.ownerId != bot.ownId))
    {
        if (held.ownerType != UNIT_ITEM) // a socketed item stays with its socket
            bot.held.erase(id), bot.floorItems.erase(id);
        return;
    }
    if (item.mode == ITEM_MODE_ON_FLOOR || item.mode == 5)
    {
        bot.held.erase(id);
        const auto it = bot.floorItems.find(id);
        if (it == bot.floorItems.end() || it->second.x != item.x || it->second.y != item.y)
            sLine("floor item %u %s at %d %d", id, item.code.c_str(), item.x, item.y);
        bot.floorItems[id] = item;
        return;
    }
    bot.floorItems.erase(id);
    if (flags & kItemLeaving)
    {
        if (bot.held.erase(id))
            sLine("item %u %s leaves", id, item.code.c_str());
        ++bot.itemNews[id];
        return;
    }
    const auto it = bot.held.find(id);
    if (it == bot.held.end() || sPlace(it->second) != sPlace(item))
        sLine("item %u %s %s", id, item.code.c_str(), sPlace(item).c_str());
    bot.held[id] = item;
    ++bot.itemNews[id];
}

void sTradeMessage(Bot& bot, const std::uint8_t* m, int length)
{
    if (m[0] == SCMD_TRADE_ACTION)
    {
        ProtoTradeAction f;
        if (!sDecode(m, length, f))
            return;
        ++bot.tradeNotices[f.code & 31];
        sLine("trade notice %u", f.code);
    }
    else if (m[0] == SCMD_TRADE_REQUEST)
    {
        ProtoTradeRequest f;
        if (!sDecode(m, length, f))
            return;
        ++bot.tradeScreens;
        sLine("trade screen with %s", sName(f.otherName).c_str());
    }
    else if (ProtoTradeGold f; sDecode(m, length, f))
    {
        sLine("trade gold %s %u", f.side ? "offered" : "asked", f.amount);
        if (f.side)
            ++bot.ownGoldOffers, bot.ownGoldOffer = f.amount;
    }
}

void sGameMessage(Bot& bot, const std::uint8_t* m, int length)
{
    BotNavSeeMessage(m, length);
    BotTownSeeMessage(m, length);
    BotPartySeeMessage(m, length);
    BotQuestSeeMessage(m, length);
    switch (m[0])
    {
    case SCMD_CHAT_TEXT:
        return sChatLine(bot, m, length);
    case SCMD_ITEM_ACTION_WORLD:
    case SCMD_ITEM_ACTION_OWNED:
        return sItemMessage(bot, m, length);
    case SCMD_TRADE_ACTION:
    case SCMD_TRADE_REQUEST:
    case SCMD_TRADE_GOLD:
        return sTradeMessage(bot, m, length);
    case SCMD_ITEM_CONSUMED:
        if (ProtoUnitRef f; sDecode(m, length, f) && f.unitType == UNIT_ITEM)
            bot.held.erase(f.unitId);
        return;
    case SCMD_CLEAR_CURSOR_ITEM:
        // The item on the bot's cursor is gone (sold from there, for one).
        if (ProtoUnitRef f; sDecode(m, length, f) && f.unitType == UNIT_PLAYER && f.unitId == bot.ownId)
            for (auto it = bot.held.begin(); it != bot.held.end();)
                it = it->second.mode == ITEM_MODE_CURSOR ? bot.held.erase(it) : std::next(it);
        return;
    case SCMD_ADD_MONSTER:
        return sAddMonster(bot, m, length);
    case SCMD_UNIT_STATE_SET:
    case SCMD_UNIT_STATE_END:
        if (ProtoUnitState f; sDecode(m, length, f))
        {
            std::set<int>& held = bot.unitStates[{f.unitType, f.unitId}];
            if (m[0] == SCMD_UNIT_STATE_SET)
                held.insert(f.state);
            else
                held.erase(f.state);
        }
        return;
    case SCMD_UNIT_STATE_WITH_STATS:
        if (ProtoUnitStateWithStatsHead f; sDecode(m, length, f))
            bot.unitStates[{f.unitType, f.unitId}].insert(f.state);
        return;
    case SCMD_ADD_OBJECT:
    {
        ProtoAddObject f;
        if (!sDecode(m, length, f))
            return;
        bot.objects[f.objectId] = {f.objectClass, f.x, f.y};
        if (f.objectClass == kWaypointClass)
            sLine("waypoint %u at %d %d", f.objectId, f.x, f.y);
        return;
    }
    case SCMD_OBJECT_OWNER_NAME:
        if (ProtoObjectOwnerName f; sDecode(m, length, f))
        {
            bot.portalOwners[f.objectId] = f.ownerId;
            sLine("town portal %u opened by player %u", f.objectId, f.ownerId);
        }
        return;
    case SCMD_ADD_ROOM:
    case SCMD_REMOVE_ROOM:
        if (!sSized(m, length, ProtoServerFixedLength(m[0])))
            return;
        if (m[0] == SCMD_ADD_ROOM)
            bot.rooms[{ReadLe16(m + 1), ReadLe16(m + 3)}] = m[5];
        else
            bot.rooms.erase({ReadLe16(m + 1), ReadLe16(m + 3)});
        return;
    case SCMD_WAYPOINT_MENU:
        if (ProtoWaypointMenu f; sDecode(m, length, f))
        {
            bot.menuFrom = f.waypointId;
            sLine("waypoint menu of %u", bot.menuFrom);
        }
        return;
    case SCMD_STAT14_ADD_BYTE:
        if (ProtoStatChange<std::uint8_t> f; sDecode(m, length, f))
            sGoldStat(bot, f.value, true);
        return;
    // Experience comes only as these: added to what was told, or set whole.
    case SCMD_STAT13_ADD_BYTE:
        if (ProtoStatChange<std::uint8_t> f; sDecode(m, length, f))
            bot.stats[kStatExperience] += f.value;
        return;
    case SCMD_STAT13_ADD_WORD:
        if (ProtoStatChange<std::uint16_t> f; sDecode(m, length, f))
            bot.stats[kStatExperience] += f.value;
        return;
    case SCMD_STAT13_SET_DWORD:
        if (ProtoStatChange<std::uint32_t> f; sDecode(m, length, f))
            bot.stats[kStatExperience] = f.value;
        return;
    case SCMD_PLAYER_STAT_BYTE:
    case SCMD_PLAYER_STAT_WORD:
    case SCMD_PLAYER_STAT_DWORD:
    {
        ProtoPlayerStat<std::uint8_t> byteStat;
        ProtoPlayerStat<std::uint16_t> wordStat;
        ProtoPlayerStat<std::uint32_t> dwordStat;
        std::uint8_t stat = 0;
        std::uint32_t value = 0;
        if (m[0] == SCMD_PLAYER_STAT_BYTE && sDecode(m, length, byteStat))
            stat = byteStat.stat, value = byteStat.value;
        else if (m[0] == SCMD_PLAYER_STAT_WORD && sDecode(m, length, wordStat))
            stat = wordStat.stat, value = wordStat.value;
        else if (m[0] == SCMD_PLAYER_STAT_DWORD && sDecode(m, length, dwordStat))
            stat = dwordStat.stat, value = dwordStat.value;
        else
            return;
        bot.stats[stat] = value;
        ++bot.statNews[stat];
        if (stat == kStatGold)
            sGoldStat(bot, value, false);
        return;
    }
    case SCMD_BASE_SKILL_LIST:
        if (ProtoBaseSkillListHead head; ProtoReadBaseSkillListHead(m, length, &head) && head.unitId == bot.ownId)
            for (int i = 0; i < head.count; ++i)
            {
                const ProtoBaseSkill e = ProtoReadBaseSkill(m, i);
                bot.skills[e.skill] = e.level;
            }
        return;
    case SCMD_SET_UNIT_SKILL:
        if (ProtoSetUnitSkill f; sDecode(m, length, f) && f.unitId == bot.ownId)
        {
            const int skill = f.skill;
            if (skill != 0 || f.baseLevel == 0 || bot.skills.count(0))
                bot.skills[skill] = f.baseLevel;
            bot.lastSkillTold = skill;
            ++bot.skillNews;
        }
        return;
    case SCMD_SET_ACTIVE_SKILL:
        if (ProtoSetActiveSkill f; sDecode(m, length, f) && f.unitType == UNIT_PLAYER && f.unitId == bot.ownId)
        {
            bot.activeSide = f.side;
            bot.activeSkill = f.skill;
            ++bot.activeNews;
        }
        return;
    case SCMD_UNIT_CAST_ON_UNIT:
    case SCMD_UNIT_CAST_AT_XY:
    case SCMD_SKILL_CAST_ON_UNIT:
    case SCMD_SKILL_CAST_AT_XY:
        if (!sSized(m, length, ProtoServerFixedLength(m[0])))
            return;
        if (m[1] == UNIT_PLAYER && ReadLe32(m + 2) == bot.ownId)
            ++bot.castNews;
        else if (auto it = m[1] == UNIT_MONSTER ? bot.monsters.find(ReadLe32(m + 2)) : bot.monsters.end();
                 it != bot.monsters.end())
            ++it->second.casts;
        return;
    case SCMD_ADD_MISSILE:
        // A missile of the player's comes from its skill mode's action frame.
        if (!sSized(m, length, static_cast<int>(SCMD_ADD_MISSILE_SIZE)))
            return;
        if (m[25] == UNIT_PLAYER && ReadLe32(m + 26) == bot.ownId)
            ++bot.castNews;
        else if (auto it = m[25] == UNIT_MONSTER ? bot.monsters.find(ReadLe32(m + 26)) : bot.monsters.end();
                 it != bot.monsters.end())
            ++it->second.missiles;
        return;
    case SCMD_SKILL_HOTKEY:
        if (ProtoSkillHotkey f; sDecode(m, length, f) && f.slot < 16)
        {
            const std::uint16_t word = f.skillWord;
            bot.hotkeys[f.slot] = word;
            if (word != 0xFFFF)
                sLine("hotkey %u: skill %u %s", f.slot, word & 0x0FFFu, (word & 0x8000) ? "left" : "right");
        }
        return;
    case SCMD_JOIN_ACCEPTED:
        if (bot.phase == Phase::Joining)
        {
            sLine("join accepted: uploading %zu bytes of character", bot.image.size());
            sUpload(bot);
            sSetPhase(bot, Phase::Placing);
        }
        return;
    case SCMD_PLAYER_ASSIGNED:
    {
        ProtoUnitRef f;
        if (!sDecode(m, length, f))
            return;
        bot.ownId = f.unitId;
        bot.haveOwn = true;
        sLine("own unit %u", bot.ownId);
        return;
    }
    case SCMD_LOAD_ACT:
        if (ProtoLoadAct f; sDecode(m, length, f))
            sLine("act %u", f.act), bot.act = f.act;
        return;
    case SCMD_NPC_MENU_OPEN:
    case SCMD_NPC_HIRE_INFO:
    case SCMD_NPC_TRANSACTION:
    case SCMD_PET_INFO:
    case SCMD_ADD_PET:
        return sNpcMessage(bot, m, length);
    case SCMD_LOAD_COMPLETE:
        if (bot.phase == Phase::Placing)
        {
            sLine("in game");
            sSetPhase(bot, Phase::Playing);
        }
        return;
    case SCMD_ADD_PLAYER:
    {
        // The join tells the bot of its own player first, before the unit is named its own: not
        // one it sees (its corpse, later, has its name too and is).
        ProtoAddPlayer f;
        if (!sDecode(m, length, f) || (!bot.haveOwn && sName(f.name) == bot.name))
            return;
        SeenPlayer& p = bot.players[f.playerId];
        p.gone = false; // back in sight after it was removed
        p.charClass = f.charClass;
        p.name = sName(f.name);
        p.x = f.x;
        p.y = f.y;
        sLine("player added %u %s class %d at %d %d", f.playerId, p.name.c_str(), p.charClass, p.x, p.y);
        return;
    }
    case SCMD_ROSTER_ADD_PLAYER:
    {
        // The head and at least the two empty texts after it.
        ProtoRosterAddPlayerHead f;
        if (!sSized(m, length, 36) || !ProtoDecode(m, length, f))
            return;
        bot.leftNames.erase(sName(f.name)); // back again
        sLine("roster player %u %s class %u", f.playerId, sName(f.name).c_str(), f.charClass);
        return;
    }
    case SCMD_REMOVE_UNIT:
    {
        ProtoUnitRef f;
        if (!sDecode(m, length, f))
            return;
        if (f.unitType == UNIT_PLAYER)
            if (auto it = bot.players.find(f.unitId); it != bot.players.end())
                it->second.gone = true;
        if (f.unitType == UNIT_OBJECT)
            bot.objects.erase(f.unitId);
        if (f.unitType == UNIT_MONSTER)
            bot.monsters.erase(f.unitId);
        if (f.unitType == UNIT_ITEM)
            bot.held.erase(f.unitId), bot.floorItems.erase(f.unitId);
        sLine("unit removed %u %u", f.unitType, f.unitId);
        return;
    }
    case SCMD_PLAYER_EVENT:
    {
        ProtoPlayerEvent f;
        if (!sDecode(m, length, f))
            return;
        const std::string who = sName(f.name);
        sLine("player event %u %s", f.event, who.c_str());
        if (f.event == PLAYER_EVENT_NO_SUCH_PLAYER || f.event == PLAYER_EVENT_WHISPER_REFUSED)
            bot.refusedNames.push_back(who);
        if (f.event == kLeftEvent || f.event == kLostEvent)
        {
            bot.leftNames.insert(who); // a player out of sight leaves too
            for (auto& [id, p] : bot.players)
                if (p.name == who)
                    p.gone = true;
        }
        return;
    }
    case SCMD_UNIT_MODE_TO_XY:
    case SCMD_UNIT_MODE_TO_UNIT:
    case SCMD_UNIT_MODE_TO_XY_RESYNC:
    case SCMD_UNIT_MODE_TO_UNIT_RESYNC:
        return sUnitMode(bot, m, length);
    case SCMD_UNIT_MODE_BYTES:
    case SCMD_MONSTER_PATH_TO_XY:
    case SCMD_MONSTER_PATH_TO_UNIT:
    case SCMD_MONSTER_MODE_TO_XY:
    case SCMD_MONSTER_MODE_TO_UNIT:
    case SCMD_MONSTER_MODE_TO_XY_RESYNC:
    case SCMD_MONSTER_MODE_TO_UNIT_RESYNC:
    case SCMD_MONSTER_MODE7:
        return sMonsterMode(bot, m, length);
    case SCMD_UNIT_SET_POSITION:
    {
        ProtoUnitSetPosition f;
        if (!sDecode(m, length, f))
            return;
        if (f.unitType == UNIT_PLAYER && bot.haveOwn && f.unitId == bot.ownId)
        {
            sOwnPosition(bot, f.x, f.y, "told by the server");
            bot.probing = false;
        }
        else
            sLine("unit %u %u set at %d %d", f.unitType, f.unitId, f.x, f.y);
        return;
    }
    case SCMD_PLAYER_STATUS_PACKED:
    case SCMD_PLAYER_STATUS_PACKED2:
    case SCMD_PLAYER_STAMINA_PACKED:
        return sPlayerStatus(bot, m, length);
    case SCMD_LEAVE_GAME_DONE:
        sLine("leave done");
        if (bot.phase != Phase::Leaving)
        {
            sLine("the game ended before the script did");
            ++bot.failures;
        }
        bot.leftCleanly = true;
        sSetPhase(bot, Phase::Done);
        return;
    default:
        return; // stats, rooms, skills and the rest carry nothing the script checks
    }
}

// A whole character file is stored at once, so a client that dies later keeps it; the
// write replaces the old file in one step or leaves it as it was.
void sStoreSave(Bot& bot)
{
    if (!bot.saveOut)
        return;
    std::string why;
    if (!AtomicWriteFile(bot.saveOut, bot.saveFile.data(), bot.saveFile.size(), &why))
    {
        sLine("cannot write %s: %s", bot.saveOut, why.c_str());
        bot.saveError = why;
        bot.saved = false;
        return;
    }
    bot.saveError.clear();
    bot.saved = true;
    sLine("character saved to %s", bot.saveOut);
}

void sSystemMessage(Bot& bot, const std::uint8_t* m, int length)
{
    switch (m[0])
    {
    case SCMD_SYS_CONNECT_INFO:
        if (bot.phase == Phase::Connecting)
        {
            sSend({CCMD_SYS_GAME_INFO_REQUEST});
            sSetPhase(bot, Phase::AskingGames);
        }
        return;
    case SCMD_SYS_GAME_INFO:
    {
        ProtoSysGameInfo f;
        if (!sSized(m, length, ProtoServerFixedLength(m[0])) || !sDecode(m, length, f))
            return;
        if (static_cast<std::int16_t>(f.number) >= 0)
        {
            bot.gameExists = true;
            sLine("game %d \"%s\" with %u clients", static_cast<std::int16_t>(f.number), sName(f.name).c_str(),
                  f.clients);
        }
        else
            bot.gameListed = true;
        return;
    }
    case SCMD_SYS_JOIN_ERROR:
        if (ProtoSysJoinError f; sSized(m, length, ProtoServerFixedLength(m[0])) && sDecode(m, length, f))
            sLine("join refused: code %u", f.code);
        ++bot.failures;
        sSetPhase(bot, Phase::Done);
        return;
    case SCMD_SYS_CHAR_FILE_CHUNK:
    {
        constexpr int kHead = static_cast<int>(ProtoFixedSize<ProtoSysCharFileChunkHead>());
        ProtoSysCharFileChunkHead head;
        if (!sDecode(m, length, head) || !sSized(m, length, kHead + head.chunk))
            return;
        if (head.first)
            bot.saveFile.clear();
        bot.saveTotal = head.total;
        bot.saveFile.insert(bot.saveFile.end(), m + kHead, m + kHead + head.chunk);
        if (bot.saveFile.size() == bot.saveTotal)
        {
            sLine("character file back: %zu bytes", bot.saveFile.size());
            // On the machine's steady clock, so that two clients' arrivals compare.
            sLine("character file whole at %lld us",
                  static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                             std::chrono::steady_clock::now().time_since_epoch())
                                             .count()));
            ++bot.filesBack;
            sStoreSave(bot);
        }
        return;
    }
    case SCMD_SYS_SERVER_CLOSING:
        sLine("server closing");
        return;
    default:
        return;
    }
}

bool sNumber(const std::string& text, int* out, bool* relative)
{
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || v < -65535 || v > 65535)
        return false;
    if (relative)
        *relative = text[0] == '+' || text[0] == '-';
    *out = static_cast<int>(v);
    return true;
}

// A step's limit in frames (a long run's last player may wait for hours of a fast clock);
// 0 when the text is none.
int sFrameCount(const std::string& text)
{
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    return text.empty() || *end || v < 1 || v > 100'000'000 ? 0 : static_cast<int>(v);
}

// One line of the script: false when the script must stop (a failed check is counted).
bool sCheckScriptLine(const ScriptLine& line)
{
    const std::size_t n = line.args.size();
    int v = 0;
    if (BotNavIsVerb(line.verb))
        return BotNavCheckArgs(line.verb, line.args);
    if (BotTownIsVerb(line.verb))
        return BotTownCheckArgs(line.verb, line.args);
    if (BotPartyIsVerb(line.verb))
        return BotPartyCheckArgs(line.verb, line.args);
    if (BotQuestIsVerb(line.verb))
        return BotQuestCheckArgs(line.verb, line.args);
    if (line.verb == "walk" || line.verb == "run")
        return n == 2 && sNumber(line.args[0], &v, nullptr) && sNumber(line.args[1], &v, nullptr);
    if (line.verb == "wait")
        return n == 1 && sNumber(line.args[0], &v, nullptr) && v >= 0;
    if (line.verb == "arrive" || line.verb == "stop")
        return n <= 1 && (n == 0 || (sNumber(line.args[0], &v, nullptr) && v > 0));
    if (line.verb == "see" || line.verb == "gone")
        return n >= 1 && n <= 2 && (n == 1 || sFrameCount(line.args[1]) > 0);
    if (line.verb == "spot")
        return n >= 1 && n <= 2 && sNumber(line.args[0], &v, nullptr) && v >= 0 &&
               (n == 1 || sFrameCount(line.args[1]) > 0);
    if (line.verb == "noise")
        return n >= 1 && n <= 2 && sNumber(line.args[0], &v, nullptr) && v > 0 &&
               (n == 1 || sNumber(line.args[1], &v, nullptr));
    if (line.verb == "where" || line.verb == "leave")
        return n == 0;
    if (line.verb == "die" || line.verb == "corpse")
        return n <= 1 && (n == 0 || sFrameCount(line.args[0]) > 0);
    // Chat text is what the server takes: at most 255 bytes, no colour mark.
    const auto chatText = [&](std::size_t from)
    {
        std::string text;
        for (std::size_t i = from; i < n; ++i)
            text += (i > from ? " " : "") + line.args[i];
        return !text.empty() && text.size() <= CHAT_LINE_MAX && text.find('\xFF') == std::string::npos;
    };
    if (line.verb == "say")
        return chatText(0);
    if (line.verb == "whisper" || line.verb == "hear")
        return n >= 2 && sBotServices().nameIsValid(line.args[0].c_str()) && chatText(1);
    if (line.verb == "waypoint" || line.verb == "level")
        return n == 1 && sNumber(line.args[0], &v, nullptr) && v > 0 && v < 256;
    if (line.verb == "gold")
        return n <= 1 && (n == 0 || (sNumber(line.args[0], &v, nullptr) && v >= 0));
    if (line.verb == "monsters" || line.verb == "states")
        return n <= 1 && (n == 0 || (sNumber(line.args[0], &v, nullptr) && v >= 0));
    if (line.verb == "hp" || line.verb == "xp")
        return n == 0;
    if (line.verb == "stat")
        return n >= 1 && n <= 2 &&
               std::any_of(std::begin(kAttributes), std::end(kAttributes),
                           [&](const auto& a) { return line.args[0] == a.first; }) &&
               (n == 1 || (sNumber(line.args[1], &v, nullptr) && v >= 0));
    if (line.verb == "skills")
        return n == 0;
    if (line.verb == "portal" || line.verb == "tp")
        return n == 0 || (n == 1 && sNumber(line.args[0], &v, nullptr) && v > 0);
    if (line.verb == "read")
        return n == 1 && !line.args[0].empty() && line.args[0].size() <= 4;
    if (line.verb == "use")
        return (n == 1 || (n == 3 && sNumber(line.args[1], &v, nullptr) && sNumber(line.args[2], &v, nullptr))) &&
               !line.args[0].empty() && line.args[0].size() <= 4;
    if (line.verb == "learn")
        return n == 1 && !line.args[0].empty();
    if (line.verb == "cast")
    {
        // cast SKILL DX DY|unit ID|nearest|corpse [left|right]
        const bool hand = n > 2 && (line.args[n - 1] == "left" || line.args[n - 1] == "right");
        const std::size_t m = hand ? n - 1 : n;
        if (m < 2 || line.args[0].empty())
            return false;
        if (line.args[1] == "nearest" || line.args[1] == "corpse")
            return m == 2;
        if (line.args[1] == "unit")
            return m == 3 && sNumber(line.args[2], &v, nullptr) && v >= 0;
        return m == 3 && sNumber(line.args[1], &v, nullptr) && sNumber(line.args[2], &v, nullptr);
    }
    if (line.verb == "hotkey")
        return n >= 2 && n <= 3 && sNumber(line.args[0], &v, nullptr) && v >= 0 && v < 16 &&
               sNumber(line.args[1], &v, nullptr) && v >= 0 && v < 0x7FFF &&
               (n == 2 || line.args[2] == "left" || line.args[2] == "right");
    const auto frames = [&](std::size_t at) { return n <= at || (sNumber(line.args[at], &v, nullptr) && v > 0); };
    const bool code = n >= 1 && !line.args[0].empty() && line.args[0].size() <= 4;
    if (line.verb == "items" || line.verb == "confirm" || line.verb == "cancel")
        return n == 0;
    if (line.verb == "drop")
        return n <= 2 && code && frames(1);
    if (line.verb == "offer")
        return n == 1 && code;
    if (line.verb == "pickup" || line.verb == "has" || line.verb == "hasnot")
        return n <= 2 && code && frames(1);
    if (line.verb == "trade")
        return n >= 1 && n <= 2 && sBotServices().nameIsValid(line.args[0].c_str()) && frames(1);
    if (line.verb == "accepttrade" || line.verb == "tradedone")
        return n <= 1 && frames(0);
    if (line.verb == "offergold")
        return n == 1 && sNumber(line.args[0], &v, nullptr) && v >= 0;
    if (line.verb == "ask")
        return n >= 1 && n <= 2 && sBotServices().nameIsValid(line.args[0].c_str()) && frames(1);
    if (line.verb == "decline" || line.verb == "closed")
        return n <= 1 && frames(0);
    if (line.verb == "stash")
        return n <= 2 && code && frames(1);
    if (line.verb == "hire" || line.verb == "summons")
        return n == 0;
    if (line.verb == "attack")
        return n >= 1 && n <= 2 && (line.args[0] == "nearest" || (sNumber(line.args[0], &v, nullptr) && v > 0)) &&
               frames(1);
    if (line.verb == "await")
        return n >= 3 && sBotServices().nameIsValid(line.args[0].c_str()) && sFrameCount(line.args[1]) > 0 &&
               chatText(2);
    return false;
}

bool sReadScript(const char* path, std::vector<ScriptLine>* out)
{
    std::string text;
    if (!MxReadFile(path, &text))
        return std::fprintf(stderr, "mxtool game bot: cannot read %s\n", path), false;
    int number = 0;
    std::size_t at = 0;
    while (at < text.size())
    {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string raw = text.substr(at, end - at);
        at = end + 1;
        ++number;
        if (const std::size_t hash = raw.find('#'); hash != std::string::npos)
            raw.resize(hash);
        ScriptLine line{number, {}, {}};
        std::size_t p = 0;
        while (p < raw.size())
        {
            while (p < raw.size() && (raw[p] == ' ' || raw[p] == '\t' || raw[p] == '\r'))
                ++p;
            std::size_t q = p;
            while (q < raw.size() && raw[q] != ' ' && raw[q] != '\t' && raw[q] != '\r')
                ++q;
            if (q > p)
            {
                if (line.verb.empty())
                    line.verb = raw.substr(p, q - p);
                else
                    line.args.push_back(raw.substr(p, q - p));
            }
            p = q;
        }
        if (line.verb.empty())
            continue;
        if (!sCheckScriptLine(line))
            return std::fprintf(stderr, "mxtool game bot: %s:%d: cannot read '%s'\n", path, number,
                                line.verb.c_str()),
                   false;
        out->push_back(line);
    }
    return true;
}

const SeenPlayer* sFindPlayer(const Bot& bot, const std::string& name)
{
    for (const auto& [id, p] : bot.players)
        if (p.name == name && !p.gone)
            return &p;
    return nullptr;
}

bool sSawLeave(const Bot& bot, const std::string& name)
{
    return bot.leftNames.count(name) && !sFindPlayer(bot, name);
}

// Game commands of every fixed-length id, and the one variable form the transport measures by
// a word, with random bytes after the id: what a broken or hostile client might send.
void sSendNoise(Bot& bot, int count)
{
    for (int i = 0; i < count; ++i, ++bot.noiseSent)
    {
        const auto id = static_cast<std::uint8_t>(1 + bot.noiseSent % (CCMD_SYS_CREATE_GAME - 1));
        if (id == CCMD_OVERHEAD_CHAT || id == CCMD_CHAT_MESSAGE)
            continue; // texts: measured by their terminators, not worth a random form
        int length = 0;
        Bytes m;
        if (id == CCMD_NO_OP_66)
        {
            const std::uint16_t words = static_cast<std::uint16_t>(SeedStep(&bot.noiseSeed) % 9);
            m.resize(3 + words);
            WriteLe16(&m[1], words);
        }
        else if (NetClientPacketLength(&id, 1, &length) > 0 && length > 0 && length <= NET_MAX_PACKET)
            m.resize(static_cast<std::size_t>(length));
        else
            continue;
        m[0] = id;
        for (std::size_t b = id == CCMD_NO_OP_66 ? 3 : 1; b < m.size(); ++b)
            m[b] = static_cast<std::uint8_t>(SeedStep(&bot.noiseSeed) >> 24);
        sSend(m);
    }
}

std::string sJoined(const std::vector<std::string>& args, std::size_t from)
{
    std::string text;
    for (std::size_t i = from; i < args.size(); ++i)
        text += (i > from ? " " : "") + args[i];
    return text;
}

// A chat line to the game, or a whisper when a name is given.
void sSendChat(const std::string& text, const std::string& name)
{
    Bytes m(PROTO_CHAT_COMMAND_MAX);
    m.resize(static_cast<std::size_t>(ProtoWriteChatCommand({CCMD_CHAT_MESSAGE, 1, 0, text, name}, m.data())));
    sSend(m);
}

// The first heard line of the type from the name with the text, taken out of what was heard.
bool sTakeHeard(Bot& bot, std::initializer_list<std::uint8_t> types, const std::string& name,
                const std::string& text)
{
    for (auto it = bot.heard.begin(); it != bot.heard.end(); ++it)
        if (std::find(types.begin(), types.end(), it->type) != types.end() && it->text == text &&
            strncasecmp(it->name.c_str(), name.c_str(), 16) == 0)
        {
            bot.heard.erase(it);
            return true;
        }
    return false;
}

// The level of the room the player stands in: the nearest room corner at or before its tile
// (the messages carry no room sizes); 0 while none is known.
int sLevelHere(const Bot& bot)
{
    if (!bot.havePosition)
        return 0;
    const int tx = bot.x / 5, ty = bot.y / 5;
    int best = -1, level = 0;
    for (const auto& [at, id] : bot.rooms)
    {
        const int dx = tx - at.first, dy = ty - at.second;
        if (dx >= 0 && dy >= 0 && dx < 64 && dy < 64 && (best < 0 || dx + dy < best))
            best = dx + dy, level = id;
    }
    return level;
}

const std::pair<const std::uint32_t, SeenObject>* sNearestWaypoint(const Bot& bot)
{
    const std::pair<const std::uint32_t, SeenObject>* found = nullptr;
    int best = 0;
    for (const auto& entry : bot.objects)
        if (const int d = std::abs(entry.second.x - bot.x) + std::abs(entry.second.y - bot.y);
            entry.second.classId == kWaypointClass && (!found || d < best))
            found = &entry, best = d;
    return found;
}

// Ends a waiting step: false (and counted) when it failed.
// A failed step in the run's last line, so that a log cut to its end still says why.
void sNoteFailedStep(Bot& bot, const std::string& what)
{
    if (bot.failures > 3)
        return;
    if (!bot.failedSteps.empty())
        bot.failedSteps += "; ";
    if (bot.phase == Phase::Playing && bot.pc < bot.script.size())
        bot.failedSteps +=
            "step " + std::to_string(bot.script[bot.pc].number) + " (" + bot.script[bot.pc].verb + "): ";
    bot.failedSteps += what;
}

bool sStepEnd(Bot& bot, bool ok, const std::string& what)
{
    bot.stepDeadline = 0;
    bot.stepSent = false;
    sLine("%s", what.c_str());
    if (!ok)
    {
        ++bot.failures;
        sNoteFailedStep(bot, what);
    }
    return ok;
}

constexpr std::size_t kNoLimit = ~std::size_t{0};

// A step that waits (up to the frames of its argument limitArg, when it has one): true while
// it still waits this frame.
bool sWaiting(Bot& bot, const ScriptLine& line, std::size_t limitArg)
{
    if (bot.stepDeadline == 0)
        bot.stepDeadline =
            bot.frame + (line.args.size() > limitArg ? std::atoi(line.args[limitArg].c_str()) : kStepFrames);
    return bot.frame < bot.stepDeadline;
}

// The first of the player's own items of the code (its main page only, when pageOnly);
// 0 when it holds none. The copies shown of a partner's offer are not its own.
std::uint32_t sHeldItem(const Bot& bot, const std::string& code, bool pageOnly)
{
    for (const auto& [id, item] : bot.held)
        if (item.code == code && (pageOnly ? item.mode == ITEM_MODE_STORED && item.page == 0
                                           : item.mode != ITEM_MODE_STORED || item.page != TRADE_PAGE_VIEW))
            return id;
    return 0;
}

void sSendTradeAction(std::uint16_t action, std::uint32_t value)
{
    sSendFields(ProtoCmdTradeAction{action, value});
}

// The item on the cursor into the next cell of a page of columns x rows; the cells the
// player's own items of the page start at are skipped (a refused cell is followed by the next).
void sSendPageCell(Bot& bot, std::uint32_t page, int columns, int rows)
{
    for (; bot.cell < columns * rows; ++bot.cell)
    {
        const int x = bot.cell % columns, y = bot.cell / columns;
        const bool taken = std::any_of(bot.held.begin(), bot.held.end(),
                                       [&](const auto& e) {
            return e.second.mode == ITEM_MODE_STORED && e.second.page == page && e.second.x == x &&
                   e.second.y == y;
        });
        if (taken)
            continue;
        sSendFields(
            ProtoCmdPutInGrid{bot.stepUnit, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), page});
        ++bot.cell;
        break;
    }
    bot.interactAt = bot.frame;
}

// The item on the cursor into a cell of the offer page (a wider item refused its cell tries
// the next one).
void sSendOfferCell(Bot& bot) { sSendPageCell(bot, TRADE_PAGE_OFFER, 10, 4); }

// A step that lifted an item and failed puts it back into the main page: while an item is on
// the cursor the server lets the player operate nothing.
void sPutBackLifted(Bot& bot)
{
    const auto it = bot.held.find(bot.stepUnit);
    if (it == bot.held.end() || it->second.mode != ITEM_MODE_CURSOR)
        return;
    bot.cell = 0;
    sSendPageCell(bot, 0, 10, 4);
}

// Takes the first item of the code in the main page onto the cursor; false (the step failed)
// when there is none.
bool sLiftToCursor(Bot& bot, const std::string& code, const char* toDo)
{
    bot.stepUnit = sHeldItem(bot, code, true);
    if (!bot.stepUnit)
        return sStepEnd(bot, false, "holds no " + code + " in its main page to " + toDo);
    sSendFields(ProtoCmdId{bot.stepUnit}, CCMD_PICK_FROM_GRID);
    return true;
}

// An item lifted for a page that is not there yet after kPlaceRetryFrames is asked for again:
// still in the grid, the server let no item move (just after a trade opened or ended); still on
// the cursor, the cell was refused and the next one is tried.
void sRetryPlace(Bot& bot, std::uint32_t page, int columns, int rows)
{
    const auto it = bot.held.find(bot.stepUnit);
    if (it == bot.held.end() || bot.frame - bot.interactAt < kPlaceRetryFrames)
        return;
    if (it->second.mode != ITEM_MODE_CURSOR)
        sSendFields(ProtoCmdId{bot.stepUnit}, CCMD_PICK_FROM_GRID), bot.cell = 0;
    sSendPageCell(bot, page, columns, rows);
}

// A drop the floor near the player has no room for leaves the item on the cursor: the player
// steps aside and drops it again.
void sRetryDrop(Bot& bot)
{
    const auto it = bot.held.find(bot.stepUnit);
    if (it == bot.held.end() || it->second.mode != ITEM_MODE_CURSOR ||
        bot.frame - bot.interactAt < kInteractRetryFrames)
        return;
    if (++bot.stepCount % 2)
    {
        sSendMove(CCMD_WALK_TO_XY, bot.x + 4, bot.y + 4);
        bot.lastMoveFrame = bot.frame;
    }
    else
        sSendFields(ProtoCmdId{bot.stepUnit}, CCMD_DROP_CURSOR_ITEM);
    bot.interactAt = bot.frame;
}

// Trade notices of the code heard since the running step began.
int sNoticesSince(const Bot& bot, std::uint8_t code) { return bot.tradeNotices[code] - bot.noticesAtStep[code]; }

// A request and its end without a trade screen: `ask` asks and waits until the server says it
// asked; `decline` waits until it is asked and refuses; `closed` waits until the server ends
// the request or trade. A closure or request older than the step is not taken for a new one.
bool sStepRequest(Bot& bot, const ScriptLine& line, bool first)
{
    const std::vector<std::string>& a = line.args;
    const int closures = bot.tradeNotices[kTradeClosed];
    if (line.verb == "ask")
    {
        const bool waiting = sWaiting(bot, line, 1);
        if (first)
            bot.closedSeen = closures, bot.interactAt = bot.frame - kInteractRetryFrames;
        if (sNoticesSince(bot, kTradeAsked))
            return sStepEnd(bot, true, "asked " + a[0] + " to trade"), true;
        bot.stepUnit = 0;
        for (const auto& [id, p] : bot.players)
            if (p.name == a[0] && !p.gone)
                bot.stepUnit = id;
        if (!bot.stepUnit && !waiting)
            return sStepEnd(bot, false, "does not see " + a[0]), true;
        // Asked again while the five seconds after its last trade run.
        if (bot.stepUnit && bot.frame - bot.interactAt >= kInteractRetryFrames)
        {
            sSendUnit(CCMD_INTERACT, UNIT_PLAYER, bot.stepUnit);
            bot.interactAt = bot.frame;
        }
        if (waiting)
            return false;
        return sStepEnd(bot, false, a[0] + " was not asked"), true;
    }
    const bool waiting = sWaiting(bot, line, 0);
    if (line.verb == "decline")
    {
        if (!bot.stepSent && bot.tradeNotices[kTradeBeingAsked] > bot.requestsTaken)
        {
            bot.requestsTaken = bot.tradeNotices[kTradeBeingAsked];
            bot.closedSeen = closures;
            sSendTradeAction(TRADEACT_LEAVE, 0);
            bot.stepSent = true;
        }
        if (bot.stepSent && closures > bot.closedSeen)
        {
            bot.closedSeen = closures;
            return sStepEnd(bot, true, "declined the trade"), true;
        }
        if (waiting)
            return false;
        return sStepEnd(bot, false, bot.stepSent ? "the refusal closed nothing" : "was not asked to trade"), true;
    }
    if (closures > bot.closedSeen)
    {
        bot.closedSeen = closures;
        // A request that ended unanswered is not there to be answered later.
        bot.requestsTaken = bot.tradeNotices[kTradeBeingAsked];
        return sStepEnd(bot, true, "the trade was closed"), true;
    }
    if (waiting)
        return false;
    return sStepEnd(bot, false, "the trade was not closed"), true;
}

// The item and trade verbs; false while the verb waits.
bool sStepItems(Bot& bot, const ScriptLine& line)
{
    const std::vector<std::string>& a = line.args;
    const bool first = bot.stepDeadline == 0;
    if (first)
        bot.noticesAtStep = bot.tradeNotices;
    if (line.verb == "items")
    {
        for (const auto& [id, item] : bot.held)
            sLine("holds %u %s %s", id, item.code.c_str(), sPlace(item).c_str());
        return true;
    }
    if (line.verb == "has" || line.verb == "hasnot")
    {
        // The server's item messages come at the end of its frame: a short wait for them.
        const bool want = line.verb == "has", holds = sHeldItem(bot, a[0], false) != 0;
        if (first)
            bot.stepDeadline = bot.frame + (a.size() > 1 ? std::atoi(a[1].c_str()) : kCheckFrames);
        if (holds != want && bot.frame < bot.stepDeadline)
            return false;
        return sStepEnd(bot, holds == want, (holds ? "holds " : "holds no ") + a[0]), true;
    }
    if (line.verb == "drop")
    {
        if (!bot.stepSent)
        {
            if (!sLiftToCursor(bot, a[0], "drop"))
                return true;
            sSendFields(ProtoCmdId{bot.stepUnit}, CCMD_DROP_CURSOR_ITEM);
            bot.stepSent = true;
            bot.interactAt = bot.frame;
            bot.stepCount = 0;
        }
        sRetryDrop(bot);
        if (const auto it = bot.floorItems.find(bot.stepUnit); it != bot.floorItems.end())
            return sStepEnd(bot, true,
                            "dropped " + a[0] + " " + std::to_string(bot.stepUnit) + " at " +
                                std::to_string(it->second.x) + " " + std::to_string(it->second.y)),
                   true;
        if (sWaiting(bot, line, 1))
            return false;
        return sStepEnd(bot, false, "the server did not drop " + a[0]), true;
    }
    if (line.verb == "pickup")
    {
        const bool waiting = sWaiting(bot, line, 1);
        if (!bot.stepSent)
        {
            for (const auto& [id, item] : bot.floorItems)
                if (item.code == a[0])
                {
                    bot.stepUnit = id;
                    break;
                }
            if (!bot.floorItems.count(bot.stepUnit))
                return waiting ? false : (sStepEnd(bot, false, "no " + a[0] + " on the floor in sight"), true);
            bot.stepSent = true;
            bot.interactAt = bot.frame - kInteractRetryFrames;
        }
        if (const auto it = bot.held.find(bot.stepUnit); it != bot.held.end())
            return sStepEnd(bot, true,
                            "picked up " + a[0] + " " + std::to_string(bot.stepUnit) + " to " +
                                sPlace(it->second)),
                   true;
        if (const auto it = bot.floorItems.find(bot.stepUnit);
            it != bot.floorItems.end() && bot.frame - bot.interactAt >= kInteractRetryFrames)
        {
            // From further off than the interaction's range the player first runs up to it.
            if (std::max(std::abs(it->second.x - bot.x), std::abs(it->second.y - bot.y)) > kInteractNear)
                sSendMove(CCMD_RUN_TO_XY, it->second.x, it->second.y);
            else
                sSendUnit(CCMD_INTERACT, UNIT_ITEM, bot.stepUnit);
            bot.interactAt = bot.frame;
            bot.lastMoveFrame = bot.frame;
        }
        if (waiting)
            return false;
        return sStepEnd(bot, false, "did not pick up " + a[0]), true;
    }
    if (line.verb == "trade" || line.verb == "accepttrade")
    {
        const bool asking = line.verb == "trade";
        const bool waiting = sWaiting(bot, line, asking ? 1 : 0);
        if (first)
            bot.stepCount = bot.tradeScreens, bot.interactAt = bot.frame - kInteractRetryFrames;
        if (first)
            bot.closedSeen = bot.tradeNotices[kTradeClosed];
        if (bot.tradeScreens > bot.stepCount)
            return sStepEnd(bot, true, "the trade screen is open"), true;
        if (sNoticesSince(bot, kTradeClosed))
            return sStepEnd(bot, false, "the trade was closed before it opened"), true;
        bot.stepUnit = 0;
        for (const auto& [id, p] : bot.players)
            if (asking && p.name == a[0] && !p.gone)
                bot.stepUnit = id;
        if (asking && !bot.stepUnit && !waiting)
            return sStepEnd(bot, false, "does not see " + a[0]), true;
        // The server lets a player ask only five seconds after its last trade: asked again.
        if (bot.stepUnit && !sNoticesSince(bot, kTradeAsked) && bot.frame - bot.interactAt >= kInteractRetryFrames)
        {
            sSendUnit(CCMD_INTERACT, UNIT_PLAYER, bot.stepUnit);
            bot.interactAt = bot.frame;
        }
        if (!asking && !bot.stepSent && bot.tradeNotices[kTradeBeingAsked] > bot.requestsTaken)
        {
            bot.requestsTaken = bot.tradeNotices[kTradeBeingAsked];
            sSendTradeAction(TRADEACT_OPEN, 0);
            bot.stepSent = true;
        }
        if (waiting)
            return false;
        return sStepEnd(bot, false, asking ? a[0] + " did not open the trade" : "no trade was opened"), true;
    }
    if (line.verb == "offer")
    {
        if (!bot.stepSent)
        {
            if (!sLiftToCursor(bot, a[0], "offer"))
                return true;
            bot.cell = 0;
            sSendOfferCell(bot);
            bot.stepSent = true;
        }
        const auto it = bot.held.find(bot.stepUnit);
        if (it != bot.held.end() && it->second.mode == ITEM_MODE_STORED && it->second.page == TRADE_PAGE_OFFER)
            return sStepEnd(bot, true,
                            "offered " + a[0] + " " + std::to_string(bot.stepUnit) + " at " + sPlace(it->second)),
                   true;
        if (sNoticesSince(bot, kTradeClosed))
        {
            sPutBackLifted(bot);
            return sStepEnd(bot, false, "the trade was closed before " + a[0] + " was in the offer"), true;
        }
        sRetryPlace(bot, TRADE_PAGE_OFFER, 10, 4);
        if (sWaiting(bot, line, kNoLimit))
            return false;
        sPutBackLifted(bot);
        return sStepEnd(bot, false, "the server did not take " + a[0] + " into the offer"), true;
    }
    if (line.verb == "offergold")
    {
        const std::uint32_t amount = static_cast<std::uint32_t>(std::atoi(a[0].c_str()));
        if (!bot.stepSent)
        {
            bot.stepCount = bot.ownGoldOffers;
            sSendTradeAction(TRADEACT_GOLD, amount);
            bot.stepSent = true;
        }
        if (bot.ownGoldOffers > bot.stepCount)
            return sStepEnd(bot, bot.ownGoldOffer == amount,
                            "the offer holds " + std::to_string(bot.ownGoldOffer) + " gold"),
                   true;
        if (sNoticesSince(bot, kTradeClosed))
            return sStepEnd(bot, false, "the trade was closed on the gold offer"), true;
        if (sWaiting(bot, line, kNoLimit))
            return false;
        return sStepEnd(bot, false, "the server did not take the gold offer"), true;
    }
    if (line.verb == "confirm")
    {
        // An acceptance the server takes is answered to the partner only; a refused one (an
        // item still moving) is answered with a changed-offer notice and is sent again.
        if (!bot.stepSent ||
            (sNoticesSince(bot, kTradeChanged) && bot.frame - bot.interactAt >= kPlaceRetryFrames))
        {
            bot.noticesAtStep = bot.tradeNotices;
            sSendTradeAction(TRADEACT_ACCEPT, 0);
            bot.interactAt = bot.frame;
            bot.stepSent = true;
        }
        if (sNoticesSince(bot, kTradeClosed))
            return sStepEnd(bot, false, "the trade was closed on the acceptance"), true;
        if (sNoticesSince(bot, kTradeDone) ||
            (!sNoticesSince(bot, kTradeChanged) && bot.frame - bot.interactAt >= kPlaceRetryFrames))
            return sStepEnd(bot, true, "accepted the trade"), true;
        if (sWaiting(bot, line, kNoLimit))
            return false;
        return sStepEnd(bot, false, "the server did not take the acceptance"), true;
    }
    if (line.verb == "tradedone")
    {
        const bool waiting = sWaiting(bot, line, 0);
        // The completion may have come with the acceptance of the step before.
        if (bot.tradeNotices[kTradeDone] > bot.doneSeen)
        {
            bot.doneSeen = bot.tradeNotices[kTradeDone];
            return sStepEnd(bot, true, "the trade completed"), true;
        }
        if (sNoticesSince(bot, kTradeClosed))
            return sStepEnd(bot, false, "the trade was closed, not completed"), true;
        if (waiting)
            return false;
        return sStepEnd(bot, false, "the trade did not complete"), true;
    }
    if (line.verb == "cancel")
    {
        if (!bot.stepSent)
        {
            sSendTradeAction(TRADEACT_LEAVE, 0);
            bot.stepSent = true;
        }
        if (sNoticesSince(bot, kTradeClosed))
            return bot.closedSeen = bot.tradeNotices[kTradeClosed], sStepEnd(bot, true, "left the trade"), true;
        if (sWaiting(bot, line, kNoLimit))
            return false;
        return sStepEnd(bot, false, "the trade was not closed"), true;
    }
    if (line.verb == "ask" || line.verb == "decline" || line.verb == "closed")
        return sStepRequest(bot, line, first);
    return true;
}

// die: the host's test command ends the player's life; done once its death's save came back.
// corpse: takes the player's own corpse (a dead player unit of its name) back; done once it
// is gone from sight.
bool sStepDeath(Bot& bot, const ScriptLine& line)
{
    if (line.verb == "die")
    {
        if (!bot.stepSent)
        {
            bot.stepCount = bot.filesBack;
            sLine("die");
            sSendChat("#die", "");
            bot.stepSent = true;
        }
        if (bot.filesBack > bot.stepCount)
            return sStepEnd(bot, true, "died and was saved"), true;
        if (sWaiting(bot, line, 0))
            return false;
        return sStepEnd(bot, false, "no death came (is the host run with --test-commands?)"), true;
    }
    std::uint32_t corpse = 0;
    for (const auto& [id, p] : bot.players)
        if (id != bot.ownId && p.name == bot.name && !p.gone)
            corpse = id;
    if (!bot.stepSent && corpse)
    {
        bot.stepUnit = corpse;
        bot.interactAt = bot.frame - kInteractRetryFrames;
        bot.stepSent = true;
    }
    if (bot.stepSent && !corpse)
        return sStepEnd(bot, true, "took the corpse back"), true;
    if (corpse && bot.frame - bot.interactAt >= kInteractRetryFrames)
    {
        sSendUnit(CCMD_INTERACT, UNIT_PLAYER, corpse);
        bot.interactAt = bot.frame;
    }
    if (sWaiting(bot, line, 0))
        return false;
    return sStepEnd(bot, false, corpse ? "the corpse stayed" : "sees no corpse of its own"), true;
}

// The chat, waypoint, level and gold verbs; false while the verb waits.

std::string sSkillName(int id)
{
    const std::vector<std::string>& names = BotNavSkillNames();
    return id >= 0 && id < static_cast<int>(names.size()) && !names[id].empty() ? names[id] : "-";
}

// Skill points spent on a skill named as its row: the server's skill message with a higher
// base level is the answer, skill 0 (or none in time) a refusal.
bool sStepLearn(Bot& bot, const ScriptLine& line)
{
    const std::string& name = line.args[0];
    const std::vector<std::string>& names = BotNavSkillNames();
    int id = -1;
    for (int i = 0; i < static_cast<int>(names.size()) && id < 0; ++i)
        if (strcasecmp(names[i].c_str(), name.c_str()) == 0)
            id = i;
    if (id < 0)
        return sStepEnd(bot, false, "learn " + name + ": no skill of that name"), true;
    if (!bot.stepSent)
    {
        bot.stepCount = bot.skills.count(id) ? bot.skills[id] : 0;
        bot.statNewsAtStep = bot.skillNews;
        sSendFields(ProtoCmdWord{static_cast<std::uint16_t>(id)}, CCMD_ADD_SKILL_POINT);
        bot.stepSent = true;
        bot.stepDeadline = bot.frame + kCheckFrames;
    }
    const bool answered = bot.skillNews != bot.statNewsAtStep;
    const bool raised = answered && bot.skills.count(id) && bot.skills[id] > bot.stepCount;
    if (answered && raised)
        return sStepEnd(bot, true, "learn " + name + " -> level " + std::to_string(bot.skills[id])), true;
    if (answered && bot.lastSkillTold == 0)
        return sStepEnd(bot, false, "learn " + name + " refused"), true;
    if (sWaiting(bot, line, kNoLimit))
        return false;
    return sStepEnd(bot, false, "learn " + name + " refused"), true;
}

// An item of the code used from the main page (0x20, at its point or the player's place) or
// the belt (0x26); the answer is the item used up or told of again.
bool sStepUse(Bot& bot, const ScriptLine& line)
{
    const std::string& code = line.args[0];
    if (!bot.stepSent)
    {
        std::uint32_t id = sHeldItem(bot, code, true);
        bool belt = false;
        if (!id)
            for (const auto& [itemId, item] : bot.held)
                if (item.code == code && item.mode == ITEM_MODE_BELT)
                {
                    id = itemId;
                    belt = true;
                    break;
                }
        if (!id)
            return sStepEnd(bot, false, "use " + code + " refused"), true;
        const bool point = line.args.size() == 3;
        const auto x = static_cast<std::uint32_t>(point ? std::atoi(line.args[1].c_str()) : bot.x);
        const auto y = static_cast<std::uint32_t>(point ? std::atoi(line.args[2].c_str()) : bot.y);
        if (belt)
            sSendFields(ProtoCmdUseBeltItem{id, 0, 0});
        else
            sSendFields(ProtoCmdUseItem{id, x, y});
        bot.stepUnit = id;
        bot.stepCount = bot.itemNews[id];
        bot.stepSent = true;
        bot.stepDeadline = bot.frame + kCheckFrames;
    }
    // Told of again or leaving; 0x7C alone ends any use, one that did not happen too.
    const bool done = bot.itemNews[bot.stepUnit] != bot.stepCount;
    if (done)
        return sStepEnd(bot, true, "used " + code), true;
    if (sWaiting(bot, line, kNoLimit))
        return false;
    return sStepEnd(bot, false, "use " + code + " refused"), true;
}

// A cast's monster beyond a strike's reach, still in sight.
bool sCastTargetFar(const Bot& bot)
{
    constexpr int kReach = 3;
    const auto it = bot.castTarget ? bot.monsters.find(bot.castTarget) : bot.monsters.end();
    return it != bot.monsters.end() && it->second.mode != 0 && it->second.mode != 12 &&
           std::max(std::abs(it->second.x - bot.x), std::abs(it->second.y - bot.y)) > kReach;
}

// The aura state of the right hand's skill when it is an aura, else -1.
int sRightAuraState(std::uint32_t skill, bool left)
{
    const SkillsRecord* row =
        !left && BotNavLoadTables() ? DataTblsGetSkillsRecord(static_cast<std::int32_t>(skill)) : nullptr;
    return row && DataTblsSkillHasFlag(row, SKILLS_FLAG_AURA) && row->wAurastate != 0 && row->wAurastate != 0xFFFF
               ? row->wAurastate
               : -1;
}

// The state a skill puts on its caster (a shape's form, an aura's), -1 without one.
int sSkillState(std::uint32_t skill)
{
    const SkillsRecord* row =
        BotNavLoadTables() ? DataTblsGetSkillsRecord(static_cast<std::int32_t>(skill)) : nullptr;
    return row && row->wAurastate != 0 && row->wAurastate != 0xFFFF ? row->wAurastate : -1;
}

bool sOwnStateOn(Bot& bot, int state)
{
    return state >= 0 && bot.unitStates[{UNIT_PLAYER, bot.ownId}].count(state) != 0;
}

bool sAuraOn(Bot& bot, std::uint32_t skill, bool left)
{
    const int state = sRightAuraState(skill, left);
    return state >= 0 && bot.unitStates[{UNIT_PLAYER, bot.ownId}].count(state) != 0;
}

// The end of a cast that nothing the server told shows: a right-hand aura whose state is on.
std::string sAuraAnswer(Bot& bot, bool left)
{
    if (!sAuraOn(bot, bot.stepUnit, left))
        return " refused";
    return " started (aura state " + std::to_string(sRightAuraState(bot.stepUnit, left)) + " on)";
}

// A skill used as a client uses it: the hand's skill set with 0x3C (the answer is the server's
// 0x23), then the hand's skill command at a point relative to the player or on a unit, sent
// once, when the player's last skill mode is over (the server drops a command that comes during
// it, as a client's own prediction never sends one). It started when the player's cast, skill
// mode, missile or new pet is told of within the frames, or its mana fell; a neutral mode
// without one, or nothing, is a refusal. A right-hand aura is the exception: its cast pays
// nothing and makes nothing the own client is told of, since the server runs the aura from
// the hand's selection on; it started when the server has put the aura's state on the player.
bool sStepCast(Bot& bot, const ScriptLine& line)
{
    // A skill on a unit has the time to run up to the unit first. A second is longer than any
    // cast or strike of a player at its base speed.
    constexpr int kCastFrames = 50, kCastOnUnitFrames = 300, kRunUpFrames = 8, kSkillModeFrames = 25;
    const auto& a = line.args;
    const std::string& name = a[0];
    const bool left = a.back() == "left";
    if (!bot.stepSent)
    {
        const std::vector<std::string>& names = BotNavSkillNames();
        int id = -1;
        for (int i = 0; i < static_cast<int>(names.size()) && id < 0; ++i)
            if (strcasecmp(names[i].c_str(), name.c_str()) == 0)
                id = i;
        // The join tells no skill list: the server's answer to the selection says whether it is held.
        if (id < 0 || (bot.skills.count(id) && bot.skills[id] < 1))
            return sStepEnd(bot, false, "cast " + name + ": not held"), true;
        sSend(ProtoBuildSelectSkill(static_cast<std::uint32_t>(id), left, 0xFFFFFFFFu));
        bot.stepUnit = static_cast<std::uint32_t>(id);
        bot.statNewsAtStep = bot.activeNews;
        bot.stepSent = true;
        bot.stepCount = 1;
        bot.stepDeadline = bot.frame + kCastFrames;
    }
    if (bot.stepCount == 1)
    {
        const bool told = bot.activeNews != bot.statNewsAtStep &&
                          bot.activeSkill == static_cast<int>(bot.stepUnit) && bot.activeSide == (left ? 1 : 0);
        if (!told)
        {
            if (bot.frame < bot.stepDeadline)
                return false;
            return sStepEnd(bot, false, "cast " + name + ": not held"), true;
        }
        Bytes m;
        const bool corpse = a[1] == "corpse";
        if (a[1] == "nearest" || a[1] == "unit" || corpse)
        {
            std::uint32_t target = 0;
            if (a[1] == "unit")
                target = static_cast<std::uint32_t>(std::atol(a[2].c_str()));
            else
            {
                long best = -1;
                for (const auto& [id, seen] : bot.monsters)
                {
                    const long d =
                        long{seen.x - bot.x} * (seen.x - bot.x) + long{seen.y - bot.y} * (seen.y - bot.y);
                    // A corpse skill takes the nearest dead one, any other the nearest living.
                    const bool dead = seen.mode == 0 || seen.mode == 12;
                    if (dead == corpse && (!corpse || seen.mode == 12) && (best < 0 || d < best))
                        best = d, target = id;
                }
                if (best < 0)
                    return sStepEnd(bot, false,
                                    "cast " + name + (corpse ? ": no corpse near" : ": no monster near")),
                           true;
            }
            m = ProtoBuildUnitCommand(ProtoSkillCommandId(left, true), UNIT_MONSTER, target);
            bot.castTarget = target;
        }
        else
        {
            m = ProtoBuildPointCommand(ProtoSkillCommandId(left, false), bot.x + std::atoi(a[1].c_str()),
                                       bot.y + std::atoi(a[2].c_str()));
            bot.castTarget = 0;
        }
        bot.statNewsAtStep = bot.castNews;
        bot.interactAt = bot.neutralNews;
        bot.castManaAtStep = bot.packedMana;
        bot.castCommand = m;
        bot.castSentAt = -1;
        bot.stepCount = 2;
        bot.stepDeadline =
            bot.frame + (a[1] == "nearest" || a[1] == "unit" || corpse ? kCastOnUnitFrames : kCastFrames);
    }
    if (bot.frame >= bot.stepDeadline)
        return sStepEnd(bot, sAuraOn(bot, bot.stepUnit, left), "cast " + name + sAuraAnswer(bot, left)), true;
    if (bot.castSentAt < 0)
    {
        // The server does not walk the player to a far unit: the bot runs up to it first, as a
        // player would, and a stop on the way is no refusal.
        if (sCastTargetFar(bot))
        {
            if ((bot.stepDeadline - bot.frame) % kRunUpFrames == 0)
            {
                const auto it = bot.monsters.find(bot.castTarget);
                sSendMove(CCMD_RUN_TO_XY, it->second.x, it->second.y);
            }
            return false;
        }
        // An attack step's last swing is a skill mode too.
        if (bot.frame < std::max(bot.castFreeAt, bot.attackSentAt + kSkillModeFrames))
            return false;
        bot.statNewsAtStep = bot.castNews;
        bot.interactAt = bot.neutralNews;
        bot.castManaAtStep = bot.packedMana;
        bot.castStateWasOn = sOwnStateOn(bot, sSkillState(bot.stepUnit));
        sSend(bot.castCommand);
        bot.castSentAt = bot.frame;
        bot.castFreeAt = bot.frame + kSkillModeFrames;
        return false;
    }
    // The own client is not told of its own skill modes; what the skill paid or made shows it ran.
    const bool paid = bot.castManaAtStep >= 0 && bot.packedMana >= 0 && bot.packedMana < bot.castManaAtStep;
    if (bot.castNews != bot.statNewsAtStep || paid)
        return sStepEnd(bot, true, "cast " + name + " started"), true;
    // A second cast of a shape takes its form off: the state it lays on the player changed.
    if (const int state = sSkillState(bot.stepUnit); state >= 0 && sOwnStateOn(bot, state) != bot.castStateWasOn)
        return sStepEnd(bot, true,
                        "cast " + name + " started (state " + std::to_string(state) +
                            (bot.castStateWasOn ? " off)" : " on)")),
               true;
    if (bot.neutralNews != bot.interactAt)
        return sStepEnd(bot, sAuraOn(bot, bot.stepUnit, left), "cast " + name + sAuraAnswer(bot, left)), true;
    return false;
}

// A town portal object (classes 59 and 60) within 10 subtiles of the player.
bool sStepPortal(Bot& bot, const ScriptLine& line)
{
    constexpr int kNear = 10, kPortalFrames = 100;
    for (const auto& [id, object] : bot.objects)
        if ((object.classId == 59 || object.classId == 60) && std::abs(object.x - bot.x) <= kNear &&
            std::abs(object.y - bot.y) <= kNear)
        {
            char text[96];
            std::snprintf(text, sizeof text, "portal %u class %u at %d %d", id, object.classId, object.x,
                          object.y);
            return sStepEnd(bot, true, text), true;
        }
    if (bot.stepDeadline == 0)
        bot.stepDeadline = bot.frame + (line.args.empty() ? kPortalFrames : std::atoi(line.args[0].c_str()));
    if (bot.frame < bot.stepDeadline)
        return false;
    return sStepEnd(bot, false, "no portal near"), true;
}

bool sIsTownLevel(int level) { return level == 1 || level == 40 || level == 75 || level == 103 || level == 109; }

// Town portal as a player takes it: out in the field it reads a scroll (or a tome) and waits for
// the portal beside it; in town it takes the portal standing there. Then it walks into the
// portal until the server puts it on another level.
bool sStepTownPortal(Bot& bot, const ScriptLine& line)
{
    constexpr int kNear = 20;
    if (!bot.stepSent)
    {
        bot.stepSent = true;
        bot.tpFrom = sLevelHere(bot);
        bot.tpRead = false;
        bot.tpVia = 0;
        bot.stepUnit = 0;
        bot.interactAt = bot.frame - kInteractRetryFrames;
        if (!sIsTownLevel(bot.tpFrom))
        {
            std::uint32_t scroll = sHeldItem(bot, "tsc", true);
            if (!scroll)
                scroll = sHeldItem(bot, "tbk", true);
            if (!scroll)
                return sStepEnd(bot, false, "tp: no town portal scroll"), true;
            sSendFields(
                ProtoCmdUseItem{scroll, static_cast<std::uint32_t>(bot.x), static_cast<std::uint32_t>(bot.y)});
            bot.tpRead = true;
            sLine("tp: read %s %u on level %d", bot.held[scroll].code.c_str(), scroll, bot.tpFrom);
        }
    }
    const int here = sLevelHere(bot);
    if (here != 0 && here != bot.tpFrom)
    {
        char text[96];
        std::snprintf(text, sizeof text, "tp: level %d to level %d through portal %u", bot.tpFrom, here,
                      bot.tpVia);
        return sStepEnd(bot, true, text), true;
    }
    {
        // Its own portal first: another player's takes only that player's party, so after a
        // read it waits for the one it opened.
        bot.stepUnit = 0;
        int best = 0;
        bool own = false;
        for (const auto& [id, object] : bot.objects)
        {
            const auto opener = bot.portalOwners.find(id);
            const bool mine = opener != bot.portalOwners.end() && opener->second == bot.ownId;
            if (const int d = std::max(std::abs(object.x - bot.x), std::abs(object.y - bot.y));
                object.classId == kTownPortalClass && d <= kNear &&
                (bot.stepUnit == 0 || (mine && !own) || (mine == own && d < best)))
                bot.stepUnit = id, best = d, own = mine;
        }
        if (bot.tpRead && !own)
            bot.stepUnit = 0;
    }
    if (bot.stepUnit != 0 && bot.frame - bot.interactAt >= kInteractRetryFrames)
    {
        sSendUnit(CCMD_INTERACT, UNIT_OBJECT, bot.stepUnit);
        bot.interactAt = bot.frame;
        bot.tpVia = bot.stepUnit;
    }
    if (sWaiting(bot, line, 0))
        return false;
    return sStepEnd(bot, false,
                    bot.stepUnit ? "tp: portal " + std::to_string(bot.stepUnit) + " did not take the player"
                                 : std::string(bot.tpRead ? "tp: no portal opened" : "tp: no portal near")),
           true;
}

void sPrintSkills(Bot& bot)
{
    for (const auto& [id, level] : bot.skills)
        sLine("skill %d %s %d", id, sSkillName(id).c_str(), level);
    const auto points = bot.stats.find(5);
    sLine("skills: %zu, free points %u", bot.skills.size(), points == bot.stats.end() ? 0u : points->second);
    bot.stepDeadline = 0;
}

// The player's own verbs: a stat point spent on an attribute (the new value is the server's
// answer) and a skill put on a hotkey (the server keeps it and sends it back at the join).
bool sStepPlayer(Bot& bot, const ScriptLine& line)
{
    const auto& a = line.args;
    if (line.verb == "skills")
        return sPrintSkills(bot), true;
    if (line.verb == "learn")
        return sStepLearn(bot, line);
    if (line.verb == "use")
        return sStepUse(bot, line);
    if (line.verb == "read")
    {
        // The text of a quest item opened as its panel opens it: the server answers the quest's way.
        const std::uint32_t id = sHeldItem(bot, a[0], false);
        if (!id)
            return sStepEnd(bot, false, "read: no " + a[0]), true;
        sSendFields(ProtoCmdId{id}, CCMD_UNIT_ACTION_3E);
        return sStepEnd(bot, true, "read " + a[0] + " " + std::to_string(id)), true;
    }
    if (line.verb == "portal")
        return sStepPortal(bot, line);
    if (line.verb == "tp")
        return sStepTownPortal(bot, line);
    if (line.verb == "cast")
        return sStepCast(bot, line);
    if (line.verb == "stat")
    {
        std::uint8_t stat = 0;
        for (const auto& [name, id] : kAttributes)
            if (a[0] == name)
                stat = id;
        if (!bot.stepSent)
        {
            bot.statNewsAtStep = bot.statNews[stat];
            sSendFields(ProtoCmdStatPoint{stat, 0});
            bot.stepSent = true;
        }
        if (bot.statNews[stat] == bot.statNewsAtStep && sWaiting(bot, line, kNoLimit))
            return false;
        if (bot.statNews[stat] == bot.statNewsAtStep)
            return sStepEnd(bot, false, a[0] + " did not change"), true;
        const std::uint32_t value = bot.stats[stat];
        const bool ok = a.size() < 2 || value == static_cast<std::uint32_t>(std::atoi(a[1].c_str()));
        return sStepEnd(bot, ok, "stat " + a[0] + " " + std::to_string(value)), true;
    }
    const auto slot = static_cast<std::uint32_t>(std::atoi(a[0].c_str()));
    const auto skill = static_cast<std::uint32_t>(std::atoi(a[1].c_str()));
    const bool left = a.size() > 2 && a[2] == "left";
    sSendFields(ProtoCmdSetSkillHotkey{skill | (left ? 0x8000u : 0u) | slot << 16, 0xFFFFFFFFu});
    sLine("hotkey %u set to skill %u %s", slot, skill, left ? "left" : "right");
    bot.stepDeadline = 0;
    return true;
}

bool sStepSocial(Bot& bot, const ScriptLine& line)
{
    if (line.verb == "die" || line.verb == "corpse")
        return sStepDeath(bot, line);
    const std::vector<std::string>& a = line.args;
    if (line.verb == "say" || line.verb == "whisper")
    {
        const bool whisper = line.verb == "whisper";
        const std::string text = sJoined(a, whisper ? 1 : 0), to = whisper ? a[0] : "";
        if (!bot.stepSent)
        {
            sLine("%s%s: %s", whisper ? "whisper to " : "say", to.c_str(), text.c_str());
            sSendChat(text, to);
            bot.stepSent = true;
        }
        // A line comes back to its speaker; a whisper comes back as its echo or a refusal.
        if (whisper)
            for (auto it = bot.refusedNames.begin(); it != bot.refusedNames.end(); ++it)
                if (strncasecmp(it->c_str(), to.c_str(), 16) == 0)
                {
                    bot.refusedNames.erase(it);
                    return sStepEnd(bot, false, "the whisper to " + to + " was not delivered"), true;
                }
        if (sTakeHeard(bot, {whisper ? CHAT_TYPE_WHISPER_ECHO : CHAT_TYPE_NORMAL}, whisper ? to : bot.name, text))
            return sStepEnd(bot, true, whisper ? "whispered to " + to : "said it"), true;
        if (sWaiting(bot, line, kNoLimit))
            return false;
        return sStepEnd(bot, false, "the server did not take the line: " + text), true;
    }
    if (line.verb == "hear")
    {
        const std::string text = sJoined(a, 1);
        if (sTakeHeard(bot, {CHAT_TYPE_NORMAL, CHAT_TYPE_WHISPER}, a[0], text))
            return sStepEnd(bot, true, "heard it from " + a[0]), true;
        if (sWaiting(bot, line, kNoLimit))
            return false;
        return sStepEnd(bot, false, "did not hear " + a[0] + " say: " + text), true;
    }
    if (line.verb == "waypoint")
    {
        const int level = std::atoi(a[0].c_str());
        const bool waiting = sWaiting(bot, line, kNoLimit) || bot.frame < bot.stepDeadline + kStepFrames;
        if (bot.waypointId == 0)
        {
            const auto* wp = sNearestWaypoint(bot);
            if (!wp)
                return waiting ? false : (sStepEnd(bot, false, "no waypoint in sight"), true);
            bot.waypointId = wp->first;
            bot.menuFrom = 0;
            bot.interactAt = bot.frame - kInteractRetryFrames;
            sLine("heading for waypoint %u at %d %d", wp->first, wp->second.x, wp->second.y);
        }
        if (!bot.stepSent)
        {
            if (bot.menuFrom != bot.waypointId)
            {
                // Near it, the server runs the player to it and operates it; from further
                // off (the interaction's range) the player first runs up to it.
                if (bot.frame - bot.interactAt >= kInteractRetryFrames)
                {
                    const auto it = bot.objects.find(bot.waypointId);
                    if (it != bot.objects.end() &&
                        std::max(std::abs(it->second.x - bot.x), std::abs(it->second.y - bot.y)) > kInteractNear)
                        sSendMove(CCMD_RUN_TO_XY, it->second.x, it->second.y + 4);
                    else
                        sSendUnit(CCMD_INTERACT, UNIT_OBJECT, bot.waypointId);
                    bot.interactAt = bot.frame;
                }
                if (waiting)
                    return false;
                bot.waypointId = 0;
                return sStepEnd(bot, false, "the waypoint sent no menu"), true;
            }
            sLine("asking the waypoint for level %d", level);
            sSendFields(ProtoCmdWaypointTravel{bot.waypointId, static_cast<std::uint32_t>(level)});
            bot.stepSent = true;
            bot.lastMoveFrame = bot.frame;
        }
        if (sLevelHere(bot) == level && bot.frame - bot.lastMoveFrame > 5)
        {
            bot.waypointId = 0;
            bot.lastMoveFrame = bot.frame;
            return sStepEnd(bot, true, "took the waypoint to level " + a[0]), true;
        }
        if (waiting)
            return false;
        bot.waypointId = 0;
        return sStepEnd(bot, false,
                        "the waypoint did not take the player to level " + a[0] + ": on level " +
                            std::to_string(sLevelHere(bot))),
               true;
    }
    if (line.verb == "level")
    {
        const int level = std::atoi(a[0].c_str()), here = sLevelHere(bot);
        if (here != level && sWaiting(bot, line, kNoLimit))
            return false;
        return sStepEnd(bot, here == level, "on level " + std::to_string(here)), true;
    }
    if (line.verb == "stat" || line.verb == "hotkey" || line.verb == "skills" || line.verb == "learn" ||
        line.verb == "use" || line.verb == "read" || line.verb == "portal" || line.verb == "tp" ||
        line.verb == "cast")
        return sStepPlayer(bot, line);
    if (line.verb == "monsters" || line.verb == "states" || line.verb == "hp" || line.verb == "xp")
        return sStepReport(bot, line);
    if (line.verb == "gold")
    {
        sLine("gold %u", bot.gold);
        bot.stepDeadline = 0;
        if (!a.empty() && bot.gold != static_cast<std::uint32_t>(std::atoi(a[0].c_str())))
            return sStepEnd(bot, false, "gold is not " + a[0]), true;
        return true;
    }
    return sStepItems(bot, line);
}

void sLeave(Bot& bot)
{
    sLine("leaving");
    sSend({CCMD_SYS_LEAVE_GAME});
    sSetPhase(bot, Phase::Leaving);
}

// Asks the server where the player stands: a point out of range is refused with the true
// position once the player has been quiet a while.
void sProbe(Bot& bot)
{
    bot.probing = true;
    bot.probeSentAt = bot.frame;
    sSendMove(CCMD_WALK_TO_XY, bot.x + kProbeDistance, bot.y);
}

// The living monsters in view that are no one's pets: a walk goes around them as the
// server's steps do (pets follow their owners about).
std::vector<BotNavUnit> sStandingMonsters(const Bot& bot)
{
    std::vector<BotNavUnit> standing;
    for (const auto& [id, mon] : bot.monsters)
        if (mon.mode != 0 && mon.mode != 12 && mon.lifePercent != 0 && !bot.anyPets.count(id))
            standing.push_back({static_cast<int>(mon.cls), {mon.x, mon.y}});
    return standing;
}

// The next leg of a walk or run once the last one's end is reached.
void sFollowLegs(Bot& bot)
{
    if (bot.moveLeg + 1 >= bot.moveLegs.size() || !bot.havePosition)
        return;
    const BotNavPoint at = bot.moveLegs[bot.moveLeg];
    if (BotNavAxisDistance({bot.x, bot.y}, at) > 2)
        return;
    const BotNavPoint next = ++bot.moveLeg + 1 == bot.moveLegs.size() ? BotNavPoint{bot.targetX, bot.targetY}
                                                                      : bot.moveLegs[bot.moveLeg];
    sSendMove(bot.moveCommand, next.x, next.y);
    bot.lastMoveFrame = bot.frame;
}

// The navigation verbs (bot_nav.h): false while the verb waits.
bool sStepNav(Bot& bot, const ScriptLine& line)
{
    BotNavContext c;
    c.frame = bot.frame;
    c.havePosition = bot.havePosition;
    c.x = bot.x, c.y = bot.y;
    c.level = sLevelHere(bot);
    c.frameScale = bot.frameScale;
    c.monsters = sStandingMonsters(bot);
    c.owner = &bot;
    c.run = [](void* owner, int x, int y)
    {
        sSendMove(CCMD_RUN_TO_XY, x, y);
        static_cast<Bot*>(owner)->lastMoveFrame = static_cast<Bot*>(owner)->frame;
    };
    c.useWarp = [](void* owner, std::uint32_t unitId)
    {
        sSendUnit(CCMD_INTERACT, UNIT_TILE, unitId);
        static_cast<Bot*>(owner)->lastMoveFrame = static_cast<Bot*>(owner)->frame;
    };
    c.line = [](void*, const std::string& text) { sLine("%s", text.c_str()); };
    c.say = [](void*, const std::string& text) { sSendChat(text, ""); };
    c.takeHeard = [](void* owner, const std::string& name, std::string* text)
    {
        auto& heard = static_cast<Bot*>(owner)->heard;
        for (auto it = heard.begin(); it != heard.end(); ++it)
            if (it->type == CHAT_TYPE_NORMAL && it->name == name)
            {
                *text = it->text;
                heard.erase(it);
                return true;
            }
        return false;
    };
    const BotNavResult r = BotNavStep(line.verb, line.args, c);
    if (r == BotNavResult::Failed)
        ++bot.failures;
    return r != BotNavResult::Waiting;
}

// The store and shrine verbs (bot_town.h): false while the verb waits.
bool sStepTown(Bot& bot, const ScriptLine& line)
{
    BotTownContext c;
    c.frame = bot.frame;
    c.frameScale = bot.frameScale;
    c.havePosition = bot.havePosition;
    c.x = bot.x, c.y = bot.y;
    c.level = sLevelHere(bot);
    c.ownId = bot.ownId;
    for (const auto& [id, mon] : bot.monsters)
    {
        const MonStatsRecord* row = static_cast<std::int32_t>(mon.cls) < DataTblsGetMonStatsCount()
                                        ? DataTblsGetMonStatsRecord(mon.cls)
                                        : nullptr;
        const bool foe = row && !(row->dwFlags & (MONSTATS_FLAG_NPC | MONSTATS_FLAG_INTERACT)) && mon.mode != 0 &&
                         mon.mode != 12 && mon.lifePercent != 0 && !bot.anyPets.count(id);
        c.monsters.push_back({id, mon.cls, mon.x, mon.y, foe});
    }
    for (const auto& [id, o] : bot.objects)
        c.objects.push_back({id, o.classId, o.x, o.y});
    c.standing = sStandingMonsters(bot);
    for (const auto& [id, item] : bot.held)
        if (item.mode != ITEM_MODE_STORED || item.page != TRADE_PAGE_VIEW)
            c.held.push_back({id, item.code, item.mode, item.page});
    c.owner = &bot;
    c.send = [](void* owner, const Bytes& m)
    {
        sSend(m);
        static_cast<Bot*>(owner)->lastMoveFrame = static_cast<Bot*>(owner)->frame;
    };
    c.line = [](void*, const std::string& text) { sLine("%s", text.c_str()); };
    c.say = [](void*, const std::string& text) { sSendChat(text, ""); };
    const BotTownResult r = BotTownStep(line.verb, line.args, c);
    if (r == BotTownResult::Failed)
        ++bot.failures;
    return r != BotTownResult::Waiting;
}

// hosttest goto|populate|killall: the command, then its answer waited for (a refused one gets
// none); false while it waits.
bool sStepHostLevel(Bot& bot, const ScriptLine& line)
{
    if (!bot.stepSent)
    {
        bot.stepSent = true;
        bot.hostAnswersAtStep = bot.hostAnswers;
        sStepTown(bot, line);
        return false;
    }
    if (bot.hostAnswers > bot.hostAnswersAtStep)
        return bot.stepDeadline = 0, bot.stepSent = false, true;
    if (sWaiting(bot, line, kNoLimit))
        return false;
    return sStepEnd(bot, false, "the host did not answer " + line.args[0]), true;
}

// The party verbs (bot_party.h): false while the verb waits.
bool sStepParty(Bot& bot, const ScriptLine& line)
{
    BotPartyContext c;
    c.frame = bot.frame;
    c.ownId = bot.ownId;
    c.owner = &bot;
    c.send = [](void*, const Bytes& m) { sSend(m); };
    c.line = [](void*, const std::string& text) { sLine("%s", text.c_str()); };
    const BotPartyResult r = BotPartyStep(line.verb, line.args, c);
    if (r == BotPartyResult::Failed)
        ++bot.failures;
    return r != BotPartyResult::Waiting;
}

// The quest verbs (bot_quest.h): false while the verb waits.
bool sStepQuest(Bot& bot, const ScriptLine& line)
{
    BotQuestContext c;
    c.frame = bot.frame;
    c.frameScale = bot.frameScale;
    c.owner = &bot;
    c.send = [](void*, const Bytes& m) { sSend(m); };
    c.line = [](void*, const std::string& text) { sLine("%s", text.c_str()); };
    const BotQuestResult r = BotQuestStep(line.verb, line.args, c);
    if (r == BotQuestResult::Failed)
        ++bot.failures;
    return r != BotQuestResult::Waiting;
}

// await NAME FRAMES TEXT: hear NAME say or whisper TEXT within FRAMES; where two scripts
// meet whose steps before take different times.
bool sStepAwait(Bot& bot, const ScriptLine& line)
{
    const std::string text = sJoined(line.args, 2);
    if (sTakeHeard(bot, {CHAT_TYPE_NORMAL, CHAT_TYPE_WHISPER}, line.args[0], text))
        return sStepEnd(bot, true, "heard it from " + line.args[0]), true;
    if (sWaiting(bot, line, 1))
        return false;
    return sStepEnd(bot, false, "did not hear " + line.args[0] + " say: " + text), true;
}

// The stash is a page of the player's own that takes items in town (taking them out needs
// the stash object open).
constexpr std::uint8_t kStashPage = 4;
constexpr int kStashColumns = 6, kStashRows = 8;

// stash CODE [FRAMES]: the first of the code from the main page into the stash.
constexpr int kHireTalkFrames = 250, kHireOfferFrames = 50, kHirePetFrames = 100, kHireRetryFrames = 10;
constexpr int kHireNear = 5; // subtiles: within the server's talk distance

// The nearest monster in sight that sells hirelings of the act.
std::uint32_t sNearestSeller(const Bot& bot)
{
    std::set<std::int32_t> sellers;
    for (const HirelingRecord* row = DataTblsFindHirelingRecord(1, bot.act, 0, nullptr); row;
         row = DataTblsFindHirelingRecord(1, bot.act, 0, row))
        sellers.insert(row->dwSeller);
    std::uint32_t best = 0;
    int bestDistance = kInteractNear * 4;
    for (const auto& [id, mon] : bot.monsters)
    {
        const int d = std::max(std::abs(mon.x - bot.x), std::abs(mon.y - bot.y));
        if (sellers.count(static_cast<std::int32_t>(mon.cls)) && d < bestDistance)
            best = id, bestDistance = d;
    }
    return best;
}

// hire: talk to the act's hireling seller, ask for its offers, take the first and wait for the
// pet message of the hireling. summons: the pets the server told of.
bool sStepHire(Bot& bot, const ScriptLine& line)
{
    if (line.verb == "summons")
    {
        BotNavLoadTables();
        for (const auto& [id, pet] : bot.pets)
            sLine("summon %u class %u %s pet type %u", id, pet.cls, sMonsterCode(pet.cls).c_str(), pet.type);
        sLine("summons: %zu", bot.pets.size());
        return true;
    }
    Bot::HireProgress& h = bot.hire;
    const auto fail = [&](const char* why)
    {
        if (h.npc)
            sSendFields(ProtoCmdNpcTalk{0, h.npc}, CCMD_NPC_CANCEL);
        h = {};
        return sStepEnd(bot, false, std::string("hire: ") + why), true;
    };
    switch (h.stage)
    {
    case 0:
        BotNavLoadTables();
        h = {};
        h.npc = sNearestSeller(bot);
        if (!h.npc)
            return fail("no seller in sight");
        h.stage = 1, h.since = bot.frame;
        return false;
    case 1:
        if (h.menuOpen)
        {
            sSendFields(ProtoCmdNpcMenuAction{3, h.npc, 0});
            h.stage = 2, h.since = bot.frame;
            return false;
        }
        if (bot.frame - h.since >= kHireTalkFrames)
            return fail("the seller did not talk");
        // The server takes a talk only from beside the NPC: run there first.
        if ((bot.frame - h.since) % kHireRetryFrames == 0)
        {
            const auto it = bot.monsters.find(h.npc);
            const bool near = it != bot.monsters.end() && std::max(std::abs(it->second.x - bot.x),
                                                                   std::abs(it->second.y - bot.y)) <= kHireNear;
            sSendUnit(near ? CCMD_INTERACT : CCMD_RUN_TO_UNIT, UNIT_MONSTER, h.npc);
        }
        return false;
    case 2:
        if (!h.offers.empty())
        {
            h.result = -1;
            sSendFields(ProtoCmdTwoIds{h.npc, h.offers.front()}, CCMD_NPC_HIRE);
            h.stage = 3, h.since = bot.frame;
            return false;
        }
        return bot.frame - h.since >= kHireOfferFrames ? fail("no offer") : false;
    default:
        break;
    }
    // The hireling the store named, once the pet message told of it.
    for (const auto& [id, pet] : bot.pets)
        if (pet.type == 7 && h.result == 5 && id == h.hired)
        {
            char text[96];
            std::snprintf(text, sizeof text, "hired %u class %u %s", id, pet.cls, sMonsterCode(pet.cls).c_str());
            sSendFields(ProtoCmdNpcTalk{0, h.npc}, CCMD_NPC_CANCEL);
            h = {};
            return sStepEnd(bot, true, text), true;
        }
    if (h.result == 12)
        return fail("too little gold");
    if (h.result == 9 || h.result == 7)
        return fail("the offer was refused");
    if (h.result == 11)
        return fail("the seller does not hire out to this player yet");
    if (bot.frame - h.since < kHirePetFrames)
        return false;
    const std::string why = "no pet message (store result " + std::to_string(h.result) + ")";
    return fail(why.c_str());
}

// attack nearest|ID [FRAMES]: the left skill on the monster, sent again whenever the player
// stands, until the monster's messages show it dying or dead.
bool sStepAttack(Bot& bot, const ScriptLine& line)
{
    constexpr int kSight = 40, kResendFrames = 25, kDefaultFrames = 500;
    if (!bot.stepSent)
    {
        bot.attackId = 0;
        BotNavLoadTables();
        if (line.args[0] == "nearest")
        {
            int best = kSight + 1;
            for (const auto& [id, mon] : bot.monsters)
            {
                const MonStatsRecord* row = static_cast<std::int32_t>(mon.cls) < DataTblsGetMonStatsCount()
                                                ? DataTblsGetMonStatsRecord(mon.cls)
                                                : nullptr;
                // Pets and hirelings, its own or another player's, are no foes.
                if (!row || (row->dwFlags & (MONSTATS_FLAG_NPC | MONSTATS_FLAG_INTERACT)) || mon.mode == 0 ||
                    mon.mode == 12 || mon.lifePercent == 0 || bot.anyPets.count(id))
                    continue;
                const int d = std::max(std::abs(mon.x - bot.x), std::abs(mon.y - bot.y));
                if (d < best)
                    best = d, bot.attackId = id;
            }
        }
        else if (bot.monsters.count(static_cast<std::uint32_t>(std::atoi(line.args[0].c_str()))))
            bot.attackId = static_cast<std::uint32_t>(std::atoi(line.args[0].c_str()));
        if (!bot.attackId)
            return sStepEnd(bot, false, "attack: no monster in sight"), true;
        bot.stepSent = true;
        bot.stepCount = bot.frame;
        bot.attackSentAt = -1000;
        bot.stepDeadline = bot.frame + (line.args.size() > 1 ? std::atoi(line.args[1].c_str()) : kDefaultFrames);
    }
    const auto it = bot.monsters.find(bot.attackId);
    const std::string code = it != bot.monsters.end() ? sMonsterCode(it->second.cls) : "-";
    char text[96];
    if (it != bot.monsters.end() && (it->second.mode == 0 || it->second.mode == 12 || it->second.lifePercent == 0))
    {
        std::snprintf(text, sizeof text, "attack %u %s killed after %d frames", bot.attackId, code.c_str(),
                      bot.frame - bot.stepCount);
        return sStepEnd(bot, true, text), true;
    }
    if (bot.frame >= bot.stepDeadline)
    {
        std::snprintf(text, sizeof text, "attack %u %s not killed in %d frames", bot.attackId, code.c_str(),
                      bot.frame - bot.stepCount);
        return sStepEnd(bot, false, text), true;
    }
    const bool stood = bot.ownStoodAt > bot.attackSentAt;
    const bool still = bot.frame - bot.positionChangedAt >= kResendFrames;
    if (it != bot.monsters.end() && (stood || (still && bot.frame - bot.attackSentAt >= kResendFrames)))
    {
        sSendUnit(CCMD_LEFT_SKILL_ON_UNIT, UNIT_MONSTER, bot.attackId);
        bot.attackSentAt = bot.frame;
    }
    return false;
}

bool sStepStash(Bot& bot, const ScriptLine& line)
{
    const std::string& code = line.args[0];
    if (!bot.stepSent)
    {
        if (!sLiftToCursor(bot, code, "stash"))
            return true;
        bot.cell = 0;
        sSendPageCell(bot, kStashPage, kStashColumns, kStashRows);
        bot.stepSent = true;
    }
    const auto it = bot.held.find(bot.stepUnit);
    if (it != bot.held.end() && it->second.mode == ITEM_MODE_STORED && it->second.page == kStashPage)
        return sStepEnd(bot, true,
                        "stashed " + code + " " + std::to_string(bot.stepUnit) + " to " + sPlace(it->second)),
               true;
    sRetryPlace(bot, kStashPage, kStashColumns, kStashRows);
    if (sWaiting(bot, line, 1))
        return false;
    sPutBackLifted(bot);
    return sStepEnd(bot, false, "the server did not take " + code + " into the stash"), true;
}

// Runs the script as far as it goes this frame.
void sStepScript(Bot& bot)
{
    while (bot.phase == Phase::Playing)
    {
        if (bot.pc >= bot.script.size())
            return sLeave(bot);
        const ScriptLine& line = bot.script[bot.pc];
        if (line.verb == "wait")
        {
            if (bot.waitUntil < 0)
                bot.waitUntil = bot.frame + std::atoi(line.args[0].c_str());
            if (bot.frame < bot.waitUntil)
                return;
            bot.waitUntil = -1;
        }
        else if (line.verb == "walk" || line.verb == "run")
        {
            int x = 0, y = 0;
            bool relX = false, relY = false;
            sNumber(line.args[0], &x, &relX);
            sNumber(line.args[1], &y, &relY);
            if ((relX || relY) && !bot.havePosition)
                return; // a relative point waits for the first position
            bot.targetX = relX ? bot.x + x : x;
            bot.targetY = relY ? bot.y + y : y;
            sLine("%s to %d %d", line.verb.c_str(), bot.targetX, bot.targetY);
            bot.moveCommand = line.verb == "walk" ? CCMD_WALK_TO_XY : CCMD_RUN_TO_XY;
            bot.moveLegs.clear(), bot.moveLeg = 0;
            if (bot.havePosition && line.verb == "run")
                bot.moveLegs = BotNavLegsTo(sLevelHere(bot), {bot.x, bot.y}, {bot.targetX, bot.targetY}, 0,
                                            sStandingMonsters(bot));
            if (bot.moveLegs.size() > 1)
            {
                sLine("by %zu legs", bot.moveLegs.size());
                sSendMove(bot.moveCommand, bot.moveLegs[0].x, bot.moveLegs[0].y);
            }
            else
            {
                bot.moveLegs.clear();
                sSendMove(bot.moveCommand, bot.targetX, bot.targetY);
            }
            bot.lastMoveFrame = bot.frame;
        }
        else if (line.verb == "arrive" || line.verb == "stop" || line.verb == "where")
        {
            // The status the server sends skips steps of one subtile, so the last position
            // is asked for once the player has been still for a while.
            const bool arrive = line.verb == "arrive";
            const int limit = line.args.empty() ? kStepFrames : std::atoi(line.args[0].c_str());
            if (bot.stepDeadline == 0)
                bot.stepDeadline = bot.frame + limit;
            const bool near =
                bot.havePosition && std::abs(bot.x - bot.targetX) <= 2 && std::abs(bot.y - bot.targetY) <= 2;
            // The server's quiet while is real time; a probe it let pass is asked again.
            const int quiet = bot.frame - std::max(bot.lastMoveFrame, bot.positionChangedAt);
            const int quietFrames = kProbeQuietFrames * bot.frameScale;
            if (((!bot.probing && bot.probeSentAt <= bot.lastMoveFrame) ||
                 (bot.probing && bot.frame - bot.probeSentAt > 2 * quietFrames)) &&
                quiet >= quietFrames && (!arrive || near || bot.frame >= bot.stepDeadline))
                sProbe(bot);
            const bool answered = !bot.probing && bot.probeSentAt > bot.lastMoveFrame;
            if (!answered)
            {
                if (bot.frame < bot.stepDeadline + kStepFrames)
                    return;
                sLine("no position from the server");
                ++bot.failures;
            }
            else if (arrive && (bot.x != bot.targetX || bot.y != bot.targetY))
            {
                sLine("did not arrive at %d %d: stands at %d %d", bot.targetX, bot.targetY, bot.x, bot.y);
                ++bot.failures;
            }
            else
                sLine(arrive                ? "arrived at %d %d"
                      : line.verb == "stop" ? "stopped at %d %d"
                                            : "stands at %d %d",
                      bot.x, bot.y);
            bot.stepDeadline = 0;
            bot.lastMoveFrame = bot.frame; // the next question needs its own answer
            bot.probeSentAt = bot.frame - 1;
        }
        else if (line.verb == "see")
        {
            const int limit = line.args.size() > 1 ? std::atoi(line.args[1].c_str()) : kStepFrames;
            if (bot.stepDeadline == 0)
                bot.stepDeadline = bot.frame + limit;
            const SeenPlayer* p = sFindPlayer(bot, line.args[0]);
            if (!p && bot.frame < bot.stepDeadline)
                return;
            bot.stepDeadline = 0;
            if (p)
                sLine("sees %s at %d %d", p->name.c_str(), p->x, p->y);
            else
            {
                sLine("does not see %s", line.args[0].c_str());
                ++bot.failures;
            }
        }
        else if (line.verb == "spot")
        {
            // A monster the server tells of only when something happened (a split, a call):
            // waiting on it keeps a script free of how long that took.
            const int limit = line.args.size() > 1 ? std::atoi(line.args[1].c_str()) : kStepFrames;
            if (bot.stepDeadline == 0)
                bot.stepDeadline = bot.frame + limit;
            const auto cls = static_cast<std::uint32_t>(std::atoi(line.args[0].c_str()));
            std::uint32_t id = 0;
            for (const auto& [unit, mon] : bot.monsters)
                if (mon.cls == cls && !id)
                    id = unit;
            if (!id && bot.frame < bot.stepDeadline)
                return;
            bot.stepDeadline = 0;
            if (id)
                sLine("spots monster %u class %u", id, cls);
            else
            {
                sLine("does not spot class %u", cls);
                ++bot.failures;
            }
        }
        else if (line.verb == "gone")
        {
            const int limit = line.args.size() > 1 ? std::atoi(line.args[1].c_str()) : kStepFrames;
            if (bot.stepDeadline == 0)
                bot.stepDeadline = bot.frame + limit;
            const bool gone = sSawLeave(bot, line.args[0]);
            if (!gone && bot.frame < bot.stepDeadline)
                return;
            bot.stepDeadline = 0;
            if (gone)
                sLine("saw %s leave", line.args[0].c_str());
            else
            {
                sLine("did not see %s leave", line.args[0].c_str());
                ++bot.failures;
            }
        }
        else if (line.verb == "noise")
        {
            if (bot.noiseLeft == 0)
            {
                bot.noiseLeft = std::atoi(line.args[0].c_str());
                SeedInitLow(&bot.noiseSeed, line.args.size() > 1
                                                ? static_cast<std::uint32_t>(std::atoi(line.args[1].c_str()))
                                                : 1);
                sLine("sending %d random commands", bot.noiseLeft);
            }
            const int now = std::min(bot.noiseLeft, kNoisePerFrame);
            sSendNoise(bot, now);
            bot.noiseLeft -= now;
            if (bot.noiseLeft > 0)
                return;
            bot.lastMoveFrame = bot.frame; // random walks among them
        }
        else if (line.verb == "leave")
            return sLeave(bot);
        else if (BotNavIsVerb(line.verb))
        {
            if (!sStepNav(bot, line))
                return;
        }
        else if (line.verb == "hosttest" &&
                 (line.args[0] == "goto" || line.args[0] == "populate" || line.args[0] == "killall"))
        {
            if (!sStepHostLevel(bot, line))
                return;
        }
        else if (BotTownIsVerb(line.verb))
        {
            if (!sStepTown(bot, line))
                return;
        }
        else if (BotPartyIsVerb(line.verb))
        {
            if (!sStepParty(bot, line))
                return;
        }
        else if (BotQuestIsVerb(line.verb))
        {
            if (!sStepQuest(bot, line))
                return;
        }
        else if (line.verb == "await")
        {
            if (!sStepAwait(bot, line))
                return;
        }
        else if (line.verb == "stash")
        {
            if (!sStepStash(bot, line))
                return;
        }
        else if (line.verb == "attack")
        {
            if (!sStepAttack(bot, line))
                return;
        }
        else if (line.verb == "hire" || line.verb == "summons")
        {
            if (!sStepHire(bot, line))
                return;
        }
        else if (!sStepSocial(bot, line))
            return;
        ++bot.pc;
    }
}

void sDrain(Bot& bot)
{
    std::uint8_t m[NET_MAX_PACKET];
    int length = 0;
    while (bot.phase != Phase::Done && (length = NetClientPopSystemPacket(m, sizeof m)) > 0)
        sSystemMessage(bot, m, std::min(length, NET_MAX_PACKET));
    while (bot.phase != Phase::Done && (length = NetClientPopGamePacket(m, sizeof m)) > 0)
        sGameMessage(bot, m, std::min(length, NET_MAX_PACKET));
}

// One frame of the join and the script; false when the bot gives up.
bool sFrame(Bot& bot)
{
    sDrain(bot);
    // The join and the leave take real time: their limits stay in 40 ms frames.
    const int inPhase = (bot.frame - bot.phaseFrame) / bot.frameScale;
    switch (bot.phase)
    {
    case Phase::Connecting:
        if (inPhase > kConnectFrames)
            return sLine("no answer from the server"), false;
        return true;
    case Phase::AskingGames:
        if (bot.gameExists || (bot.gameListed && bot.created))
        {
            sLine("joining game 1");
            sSendJoin(bot);
            sSetPhase(bot, Phase::Joining);
        }
        else if (bot.gameListed)
        {
            sLine("creating game 1");
            sSendCreate(bot);
            bot.created = true;
            sSetPhase(bot, Phase::Joining);
        }
        return inPhase <= kStepFrames || (sLine("no game list from the server"), false);
    case Phase::Joining:
        // A create that lost the race against another client's is refused without an answer:
        // the list is asked for again and the game joined.
        if (inPhase > kStepFrames / 5 && bot.created && !bot.gameExists)
        {
            bot.gameListed = false;
            sSend({CCMD_SYS_GAME_INFO_REQUEST});
            sSetPhase(bot, Phase::AskingGames);
        }
        return inPhase <= kStepFrames || (sLine("no join answer from the server"), false);
    case Phase::Placing:
        return inPhase <= kStepFrames || (sLine("the player was not placed"), false);
    case Phase::Playing:
        if (!NetClientIsConnected())
            return sLine("connection lost"), false;
        if ((bot.frame - bot.phaseFrame) % kFramesPerSecond == 0 && bot.havePosition)
            sLine("position %d %d", bot.x, bot.y);
        if (bot.frame % kPingFrames == 0)
            sSendPing();
        sStepScript(bot);
        return true;
    case Phase::Leaving:
        return inPhase <= kStepFrames || (sLine("the leave was not finished"), false);
    case Phase::Done:
        return true;
    }
    return true;
}

constexpr const char* kUsage =
    "usage: mxtool game bot PORT --name NAME --class CODE [--script FILE] [--seconds N]\n"
    "                          [--char FILE.vrs] [--save FILE.vrs] [--waypoints N,...]\n"
    "                          [--frame-ms N]\n"
    "navigation verbs: towarp LEVEL [FRAMES] (walk to the warp of this level to LEVEL),\n"
    "takewarp [FRAMES] (use the warp it stands by and wait to be across), cross [FRAMES] (walk to\n"
    "the level's warp onward, not the one back, and take it), walkto X Y [FRAMES] (walk by a path\n"
    "around the monsters in view to within 2 subtiles of the point)\n"
    "skill verbs: skills (the skills the server told of, and the free points), learn SKILL (a\n"
    "skill point on the skill of that row name; exits 1 when refused), use CODE [X Y] (the\n"
    "first item of the code on the main page or in the belt; exits 1 when it is not used),\n"
    "read CODE (opens the text of a held quest item, as its panel does: the deciphered scroll),\n"
    "portal [FRAMES] (waits for a town portal within 10 subtiles), tp [FRAMES] (in the field reads a\n"
    "town portal scroll; walks into the portal in sight, there or in town, until on another level)\n"
    "report verbs: monsters [RADIUS] (those within RADIUS subtiles, default 40, with the casts and\n"
    "missiles told of each since it came in sight), states [RADIUS] (the states of its own player and\n"
    "of those monsters, by number), hp, xp\n"
    "fight verbs: attack nearest|ID [FRAMES] (the left skill on the nearest living monster within\n"
    "40 subtiles, or that unit, until it dies, default 500 frames; exits 1 when it does not), cast\n"
    "SKILL DX DY|unit ID|nearest|corpse [left|right], hotkey SLOT SKILL [left|right], die, corpse\n"
    "hireling verbs: hire (from the nearest hireling seller of the act; exits 1 without one),\n"
    "summons (the pets the server told of)\n"
    "moving verbs: walk X Y, run X Y, arrive [N], stop [N], where, waypoint LEVEL, level LEVEL,\n"
    "wait FRAMES, see|gone WHAT [FRAMES], spot CLASS [FRAMES] (a monster of the class told of), leave\n"
    "item and town verbs: items, drop|pickup|has|hasnot|stash CODE [FRAMES], use, gold [G],\n"
    "stat NAME [N], buy CODE [fill] [FRAMES], sell CODE [FRAMES], repair, shrine\n"
    "chat and trade verbs: say TEXT, whisper|hear NAME TEXT, await NAME FRAMES TEXT, trade NAME\n"
    "[FRAMES], ask NAME [FRAMES], offer CODE, offergold G, accepttrade, tradedone, decline, closed,\n"
    "confirm, cancel; noise N [SEED] (random commands)\n"
    "quest verbs: quests (the quest states told since the last quests), quest ID STATUS [FRAMES]\n"
    "(waits for that status of the quest), questflags INDEX (the player's and the game's flags at\n"
    "INDEX), questlog [FRAMES] (asks for the quest log and prints its codes), talk CLASS [FRAMES]\n"
    "(talks to the nearest NPC of the class and prints its speech list), heard CLASS|unit ID STRING\n"
    "(tells the server a speech was heard), npcmenu CHOICE (a menu choice of the open talk), endtalk,\n"
    "operate CLASS [FRAMES] (operates the nearest object of the class), signals (NPC signals told),\n"
    "events (event codes, event states, movies, town NPCs met)\n"
    "host test verbs (a host with --test-commands): hosttest goto LEVEL, hosttest populate,\n"
    "hosttest killall (each waits for the host's answer), hosttest questflag INDEX FLAG 0|1,\n"
    "hosttest queststate QUEST STATE [STATUS]\n"
    "A script holds one verb and its words a line.\n";

// Every step ends by its own limit, so a script's length follows what the host takes to do
// it. One that outlives its limit by far is stuck (a fault of the bot's): the script is cut
// short so that the bot still ends. The bound is the line's largest number (the frames it may
// wait, when it takes any) and a generous margin.
constexpr int kStuckMarginFrames = 4 * kStepFrames;

bool sStepStuck(Bot& bot)
{
    if (bot.phase != Phase::Playing || bot.pc >= bot.script.size())
        return false;
    if (bot.pc != bot.watchedPc)
    {
        bot.watchedPc = bot.pc;
        bot.watchedSince = bot.frame;
        return false;
    }
    const ScriptLine& line = bot.script[bot.pc];
    int bound = kStuckMarginFrames * bot.frameScale;
    // The town verbs count their frames on the 40 ms clock.
    const int scale = BotTownIsVerb(line.verb) || BotQuestIsVerb(line.verb) ? bot.frameScale : 1;
    for (const std::string& arg : line.args)
        if (const int v = sFrameCount(arg); v > 0)
            bound = std::max(bound, v * scale + kStuckMarginFrames * bot.frameScale);
    if (bot.frame - bot.watchedSince <= bound)
        return false;
    sLine("step %d (%s) is stuck: the script is cut short", line.number, line.verb.c_str());
    sNoteFailedStep(bot, "stuck");
    return true;
}

bool sParse(long* value, const char* text, long lo, long hi)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < lo || v > hi)
        return false;
    *value = v;
    return true;
}
} // namespace

void GameBotSetServices(const GameBotServices& services) { sServices = services; }

int MxGameBot(int argc, char** argv)
{
    Bot bot;
    long port = 0, seconds = 120;
    const char* scriptPath = nullptr;
    const char* charPath = nullptr;
    const char* className = nullptr;
    const char* waypoints = nullptr;
    long frameMs = kFrameMs; // the host's frame period, when it runs a faster clock
    if (argc < 3 || !sParse(&port, argv[2], 1, 65535))
        return std::fputs(kUsage, stderr), 2;
    for (int i = 3; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return std::fprintf(stderr, "mxtool game bot: %s needs a value\n", argv[i]), 2;
        const char* value = argv[++i];
        if (option == "--name")
            bot.name = value;
        else if (option == "--class")
            className = value;
        else if (option == "--script")
            scriptPath = value;
        else if (option == "--char")
            charPath = value;
        else if (option == "--save")
            bot.saveOut = value;
        else if (option == "--waypoints")
            waypoints = value;
        else if (option == "--frame-ms")
        {
            if (!sParse(&frameMs, value, 1, kFrameMs))
                return std::fprintf(stderr, "mxtool game bot: bad --frame-ms (1-40)\n"), 2;
        }
        else if (option == "--seconds")
        {
            if (!sParse(&seconds, value, 1, 24 * 3600))
                return std::fprintf(stderr, "mxtool game bot: bad --seconds\n"), 2;
        }
        else
            return std::fprintf(stderr, "mxtool game bot: unknown option '%s'\n", option.c_str()), 2;
    }
    if (!sBotServices().nameIsValid(bot.name.c_str()))
        return std::fprintf(stderr, "mxtool game bot: need a character --name\n"), 2;
    bot.charClass = className ? MxCharClassOf(className) : -1;
    if (bot.charClass < 0)
        return std::fprintf(stderr, "mxtool game bot: need a --class of ran ele gra war ber shp shd\n"), 2;
    if (scriptPath && !sReadScript(scriptPath, &bot.script))
        return 2;
    if (charPath)
    {
        std::string bytes;
        if (!MxReadFile(charPath, &bytes) || bytes.empty())
            return std::fprintf(stderr, "mxtool game bot: cannot read %s\n", charPath), 2;
        bot.image.assign(bytes.begin(), bytes.end());
    }
    else
    {
        std::uint32_t code = 0;
        bot.image = sBotServices().newCharacter(bot.name.c_str(), std::uint8_t(bot.charClass), &code);
        if (bot.image.empty())
            return std::fprintf(stderr, "mxtool game bot: the new character was not built (%u)\n", code), 1;
    }
    if (waypoints && !MxKnowWaypoints(&bot.image, waypoints))
        return std::fprintf(stderr, "mxtool game bot: --waypoints takes numbers 1-111 by commas and the --char "
                                    "of a character that has played\n"),
               2;

    bot.frameScale = static_cast<int>(kFrameMs / frameMs);
    HuffmanInit();
    NetSetServerPort(static_cast<std::uint16_t>(port));
    if (!NetClientInit(NET_MODE_REMOTE, "127.0.0.1"))
        return std::fprintf(stderr, "mxtool game bot: cannot start the connection: %s\n",
                            EmuThreadCreateFailure()),
               1;
    int started = NET_START_PENDING;
    for (int i = 0; i < 50 && started == NET_START_PENDING; ++i)
        started = NetClientStartReceiveThread();
    if (started != NET_START_READY)
    {
        NetClientShutdown();
        return std::fprintf(stderr, "mxtool game bot: cannot connect to 127.0.0.1:%ld%s%s\n", port,
                            *EmuThreadCreateFailure() ? ": " : "", EmuThreadCreateFailure()),
               1;
    }
    sLine("connected to 127.0.0.1:%ld as %s", port, bot.name.c_str());

    bool ok = true;
    const int lastFrame = static_cast<int>(seconds * 1000 / frameMs);
    DWORD next = GetTickCount();
    for (; bot.phase != Phase::Done && ok; ++bot.frame)
    {
        if (bot.frame >= lastFrame)
        {
            if (bot.phase != Phase::Playing)
            {
                sLine("out of time");
                ok = false;
                break;
            }
            sLine("out of time: the script is cut short");
            sNoteFailedStep(bot, "out of time");
            ++bot.failures;
            sLeave(bot);
        }
        else if (sStepStuck(bot))
        {
            ++bot.failures;
            sLeave(bot);
        }
        ok = sFrame(bot);
        sFollowLegs(bot);
        next += static_cast<DWORD>(frameMs);
        const DWORD now = GetTickCount();
        if (static_cast<std::int32_t>(next - now) > 0)
            Sleep(next - now);
        else
            next = now;
    }
    // What is still on the way (the character file, the server's closing) after the leave.
    Sleep(200);
    sDrain(bot);
    NetClientShutdown();
    BotNavClose();
    if (bot.saveOut && !bot.saved && !bot.saveError.empty())
    {
        sLine("the character file came back but was not saved: %s; %s keeps what it held", bot.saveError.c_str(),
              bot.saveOut);
        ++bot.failures;
    }
    else if (bot.saveOut && !bot.saved)
    {
        sLine("no whole character file came back");
        ++bot.failures;
    }
    const bool clean = ok && bot.leftCleanly && bot.failures == 0;
    if (clean)
        sLine("done");
    else
        sLine("failed%s%s", bot.failedSteps.empty() ? "" : ": ", bot.failedSteps.c_str());
    return clean ? 0 : 1;
}
