// The test client's store and shrine verbs (see bot_town.h). A store verb walks up to an NPC,
// waits for its menu and sends the store command a player's client would; an NPC that turns
// the command down is left for the next one in sight.
#include "bot_town.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "bot_items.h"
#include "bot_nav.h"
#include "model/items/inventory.h"
#include "model/stats/stat_ids.h"
#include "model/units/unit.h"
#include "platform/byte_order.h"
#include "proto/client_commands.h"
#include "proto/command_fields.h"
#include "proto/game_flow_fields.h"
#include "proto/item_fields.h"
#include "proto/message_fields.h"
#include "proto/message_lengths.h"
#include "proto/move_fields.h"
#include "proto/pet_trade_fields.h"
#include "proto/server_messages.h"
#include "proto/stream_messages.h"
#include "proto/ui_fields.h"
#include "tables/monsters/monsters.h"
#include "tables/objects.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

constexpr int kDefaultFrames = 900; // under the stuck bound of a line without a number
constexpr int kSight = 200;         // subtiles: NPCs further off are not tried
constexpr int kTalkNear = 5;        // within the server's talk distance
constexpr int kInteractNear = 20;   // the server runs the player the rest of the way to an object
// Talk waits long enough for a townsman walking his rounds to be caught up with.
constexpr int kRetryFrames = 10, kTalkFrames = 200, kStockQuietFrames = 10, kStockFrames = 50;
constexpr int kItemNewsFrames = 10; // after a result, for the item messages that follow it
constexpr int kShrineRetryFrames = 50;
constexpr int kArriveFrames = 50; // for the townsfolk near the player to come into view
constexpr int kSpotNear = 8;      // a preset spot counts as reached this close
constexpr int kRoomSeen = 20;     // a room's centre this close has been looked over
constexpr int kWalkStuckFrames = 50, kWalkReplans = 20, kLegNear = 2;
constexpr int kFoeNear = 4, kFoeFar = 15; // subtiles: a foe this close is fought before the walk goes on
constexpr int kFoeFrames = 150;           // for so long at most: then the walk goes on past it
constexpr std::uint8_t kShrineOperate = 2;
constexpr std::uint8_t kObjectModeEvent = 3;
constexpr std::uint8_t kChoiceTrade = 1;
constexpr std::uint32_t kBuyFill = 1u << 31;
constexpr std::uint8_t kResultBought = 0, kResultSold = 1, kResultRepaired = 2, kResultRefused = 9,
                       kResultNoGold = 12;

// A walk by the navigation's legs to a point.
struct Walk
{
    bool active = false;
    BotNavPoint to;
    std::vector<BotNavPoint> legs;
    std::size_t leg = 0;
    int legSentAt = -1000, progressFrame = 0, replans = 0;
    BotNavPoint progressAt;
    bool fighting = false;
    std::uint32_t foe = 0; // the foe fought last, and since when
    int foeSince = 0;
    std::set<std::uint32_t> passed; // foes fought long enough: the walk goes on past them
};

struct Step
{
    bool active = false;
    int deadline = 0;
    int stage = 0;
    std::set<std::uint32_t> tried; // NPCs that turned the verb down
    std::uint32_t npc = 0, npcClass = 0;
    int since = 0, sentAt = -1000, tries = 0;
    int answerAt = -1; // when the store's answer came
    std::uint32_t item = 0;
    std::uint32_t shrine = 0;
    int stockNews = -1, stockNewsAt = 0; // the stock messages counted, and when the count last grew
    int startedAt = 0;
    std::set<std::uint32_t> triedClasses; // of the NPCs in tried
    std::set<std::size_t> spotsDone;      // preset spots (or rooms) walked to or given up
    std::vector<BotNavSpot> spots;        // the level's preset monsters, once read
    std::vector<BotNavPoint> rooms;       // the places a shrine is looked for, once read
    std::size_t shrineSpots = 0;          // rooms begins with the presets' shrine spots
    bool spotsRead = false, roomsRead = false, walkFailed = false;
    std::uint32_t wantClass = 0; // talk and operate: only units of this class
    bool wantAny = true;
    std::uint32_t object = 0, modeBefore = 0;
    Walk walk;
};

struct TownState
{
    std::uint32_t menuNpc = 0; // the NPC whose menu opened last
    // What each NPC's store holds as its messages told, by NPC and item id: a store sends its
    // stock once and then only what changes.
    std::map<std::uint32_t, std::map<std::uint32_t, BotItemHead>> stock;
    int stockNews = 0;                               // stock messages heard
    int result = -1, resultKind = 0, resultNews = 0; // the last store result
    std::uint32_t resultUnit = 0, resultGold = 0;
    std::map<std::uint32_t, std::map<int, std::uint32_t>> itemStats; // item -> stat -> value
    struct ShrineAnswer
    {
        std::uint32_t user = 0;
        std::uint8_t code = 0;
    };
    std::map<std::uint32_t, ShrineAnswer> shrineAnswers; // by object id
    std::map<std::uint32_t, std::uint32_t> objectModes;  // by object id
    // The NPCs' speech lists (0x27) by unit id, and the NPC the last talk left open.
    std::map<std::uint32_t, std::vector<std::pair<std::uint16_t, std::uint8_t>>> speech;
    std::uint32_t talkNpc = 0, talkClass = 0;
    Step step;
};
TownState sTown;

void sPrint(const BotTownContext& c, const std::string& text)
{
    if (c.line)
        c.line(c.owner, text);
}

BotTownResult sEnd(const BotTownContext& c, bool ok, const std::string& text)
{
    sTown.step = {};
    sPrint(c, text);
    return ok ? BotTownResult::Done : BotTownResult::Failed;
}

// A command by its field list, as the game client sends it.
template <class M>
void sSendFields(const BotTownContext& c, const M& m, std::uint8_t id = M::kId)
{
    const auto bytes = ProtoEncodeAs(id, m);
    c.send(c.owner, Bytes(bytes.begin(), bytes.end()));
}

int sDistance(const BotTownContext& c, int x, int y) { return std::max(std::abs(x - c.x), std::abs(y - c.y)); }

// Whether an NPC can be talked to, by its monsters row.
bool sTalks(std::uint32_t cls)
{
    const MonStatsRecord* row = static_cast<std::int32_t>(cls) < DataTblsGetMonStatsCount()
                                    ? DataTblsGetMonStatsRecord(static_cast<std::int32_t>(cls))
                                    : nullptr;
    return row && (row->dwFlags & MONSTATS_FLAG_INTERACT);
}

bool sStocks(std::uint32_t npc, const std::string& code)
{
    const auto it = sTown.stock.find(npc);
    return it != sTown.stock.end() &&
           std::any_of(it->second.begin(), it->second.end(), [&](const auto& e) { return e.second.code == code; });
}

// The NPC in sight to try next: one whose stock is known to hold the code, else the nearest
// not yet tried; null when none is left.
const BotTownUnit* sNextNpc(const BotTownContext& c, const std::string& code)
{
    const BotTownUnit* best = nullptr;
    for (const BotTownUnit& u : c.monsters)
    {
        if (sTown.step.tried.count(u.id) || !sTalks(u.cls) || sDistance(c, u.x, u.y) > kSight ||
            (!sTown.step.wantAny && u.cls != sTown.step.wantClass))
            continue;
        const bool stocks = !code.empty() && sStocks(u.id, code);
        if (!best || stocks > sStocks(best->id, code) ||
            (stocks == sStocks(best->id, code) && sDistance(c, u.x, u.y) < sDistance(c, best->x, best->y)))
            best = &u;
    }
    return best;
}

const BotTownUnit* sFind(const std::vector<BotTownUnit>& units, std::uint32_t id)
{
    for (const BotTownUnit& u : units)
        if (u.id == id)
            return &u;
    return nullptr;
}

std::string sNpcText(const Step& s)
{
    return "NPC " + std::to_string(s.npc) + " class " + std::to_string(s.npcClass);
}

// Leaves the NPC the step talks to and moves on to the next one.
void sNextCandidate(const BotTownContext& c)
{
    Step& s = sTown.step;
    if (s.npc)
    {
        sSendFields(c, ProtoCmdNpcTalk{0, s.npc}, CCMD_NPC_CANCEL);
        s.tried.insert(s.npc);
        s.triedClasses.insert(s.npcClass);
    }
    s.npc = 0, s.stage = 0;
}

void sRunTo(const BotTownContext& c, BotNavPoint p)
{
    sSendFields(c, ProtoCmdPoint{static_cast<std::uint16_t>(p.x), static_cast<std::uint16_t>(p.y)},
                CCMD_RUN_TO_XY);
}

// One step of a walk to within reach of a point by the level's walk grid: Done there, Failed
// when no way is found or the walk keeps sticking.
BotTownResult sWalkTo(const BotTownContext& c, BotNavPoint to, int reach)
{
    Walk& w = sTown.step.walk;
    const BotNavPoint here{c.x, c.y};
    if (!w.active || !(w.to == to))
        w = {}, w.active = true, w.to = to, w.progressAt = here, w.progressFrame = c.frame;
    if (BotNavAxisDistance(here, to) <= reach)
        return w = {}, BotTownResult::Done;
    // A player hit over and over only blocks: a foe at its side is fought first, and one further
    // off (an archer) when the walk makes no way.
    const bool held = c.frame - w.progressFrame >= kWalkStuckFrames * c.frameScale / 2;
    const BotTownUnit* foe = nullptr;
    for (const BotTownUnit& u : c.monsters)
        if (u.foe && !w.passed.count(u.id) &&
            sDistance(c, u.x, u.y) <= (held || w.fighting ? kFoeFar : kFoeNear) &&
            (!foe || sDistance(c, u.x, u.y) < sDistance(c, foe->x, foe->y)))
            foe = &u;
    if (foe && foe->id != w.foe)
        w.foe = foe->id, w.foeSince = c.frame;
    if (foe && c.frame - w.foeSince >= kFoeFrames * c.frameScale)
        w.passed.insert(foe->id), foe = nullptr;
    if (foe)
    {
        if (!w.fighting || c.frame - w.legSentAt >= kRetryFrames * c.frameScale)
        {
            sSendFields(c, ProtoCmdUnit{UNIT_MONSTER, foe->id}, CCMD_LEFT_SKILL_ON_UNIT);
            w.legSentAt = c.frame;
        }
        w.fighting = true;
        return BotTownResult::Waiting;
    }
    if (w.fighting)
        w.fighting = false, w.legSentAt = -1000, w.progressAt = here, w.progressFrame = c.frame;
    if (BotNavAxisDistance(here, w.progressAt) > kLegNear)
        w.progressAt = here, w.progressFrame = c.frame;
    const bool stuck = c.frame - w.progressFrame >= kWalkStuckFrames * c.frameScale;
    if (w.leg >= w.legs.size() || stuck)
    {
        if (++w.replans > kWalkReplans)
            return w = {}, BotTownResult::Failed;
        w.legs = BotNavLegsTo(c.level, here, to, std::max(1, reach - kLegNear), c.standing);
        w.leg = 0, w.legSentAt = -1000, w.progressAt = here, w.progressFrame = c.frame;
        if (w.legs.empty())
            return w = {}, BotTownResult::Failed;
    }
    while (w.leg + 1 < w.legs.size() && BotNavAxisDistance(here, w.legs[w.leg]) <= kLegNear)
        ++w.leg, w.legSentAt = -1000;
    if (c.frame - w.legSentAt >= kWalkStuckFrames * c.frameScale)
    {
        sRunTo(c, w.legs[w.leg]);
        w.legSentAt = c.frame;
    }
    return BotTownResult::Waiting;
}

// The nearest preset spot of a townsperson of a class not tried yet and not in sight (the one
// in sight is tried where it stands); -1 when none is left.
int sNextSpot(const BotTownContext& c)
{
    Step& s = sTown.step;
    if (!s.spotsRead && c.level)
        s.spots = BotNavPresetSpots(c.level, UNIT_MONSTER), s.spotsRead = true;
    int best = -1;
    for (std::size_t i = 0; i < s.spots.size(); ++i)
    {
        const BotNavSpot& spot = s.spots[i];
        const auto cls = static_cast<std::uint32_t>(spot.cls);
        if (s.spotsDone.count(i) || s.triedClasses.count(cls) || !sTalks(cls) ||
            (!s.wantAny && cls != s.wantClass) ||
            std::any_of(c.monsters.begin(), c.monsters.end(), [&](const BotTownUnit& u) { return u.cls == cls; }))
            continue;
        if (best < 0 || BotNavAxisDistance(spot.at, {c.x, c.y}) <
                            BotNavAxisDistance(s.spots[static_cast<std::size_t>(best)].at, {c.x, c.y}))
            best = static_cast<int>(i);
    }
    return best;
}

// Walks up to the next NPC and waits for its menu: Done once it talks.
BotTownResult sTalk(const BotTownContext& c, const char* verb, const std::string& code = {})
{
    Step& s = sTown.step;
    if (!s.npc)
    {
        const BotTownUnit* npc = sNextNpc(c, code);
        if (!npc && s.tried.empty() && c.frame - s.startedAt < kArriveFrames * c.frameScale &&
            c.frame < s.deadline)
            return BotTownResult::Waiting; // the town's people come into view after the join
        // None left in sight: to where the presets put the townsfolk not met yet.
        if (const int spot = npc ? -1 : sNextSpot(c); spot >= 0 && c.frame < s.deadline)
        {
            const BotNavSpot& at = s.spots[static_cast<std::size_t>(spot)];
            if (!s.walk.active)
                sPrint(c, std::string(verb) + ": looking for class " + std::to_string(at.cls) + " at " +
                              std::to_string(at.at.x) + " " + std::to_string(at.at.y));
            if (sWalkTo(c, at.at, kSpotNear) != BotTownResult::Waiting)
                s.spotsDone.insert(static_cast<std::size_t>(spot));
            return BotTownResult::Waiting;
        }
        if (!npc)
            return sEnd(c, false,
                        std::string(verb) + ": no NPC in sight " +
                            (s.tried.empty() ? "to talk to" : "would do it"));
        s.npc = npc->id, s.npcClass = npc->cls, s.since = c.frame, s.sentAt = -1000, s.tries = 0;
        sTown.menuNpc = 0;
    }
    if (c.frame >= s.deadline)
    {
        sSendFields(c, ProtoCmdNpcTalk{0, s.npc}, CCMD_NPC_CANCEL);
        return sEnd(c, false, std::string(verb) + ": " + sNpcText(s) + " did not deal in time");
    }
    if (sTown.menuNpc == s.npc)
        return BotTownResult::Done;
    if (c.frame - s.since >= kTalkFrames * c.frameScale)
    {
        sPrint(c, std::string(verb) + ": NPC " + std::to_string(s.npc) + " did not talk");
        sNextCandidate(c);
        return BotTownResult::Waiting;
    }
    if (c.frame - s.sentAt >= kRetryFrames * c.frameScale)
    {
        const BotTownUnit* npc = sFind(c.monsters, s.npc);
        // A run ends a few subtiles short of a wandering NPC: every other try asks for the talk.
        const bool near = npc && sDistance(c, npc->x, npc->y) <= kTalkNear;
        sSendFields(c, ProtoCmdUnit{UNIT_MONSTER, s.npc},
                    near || ++s.tries % 2 == 0 ? CCMD_INTERACT : CCMD_RUN_TO_UNIT);
        s.sentAt = c.frame;
    }
    return BotTownResult::Waiting;
}

std::size_t sHeldCount(const BotTownContext& c, const std::string& code)
{
    return static_cast<std::size_t>(
        std::count_if(c.held.begin(), c.held.end(), [&](const BotTownItem& i) { return i.code == code; }));
}

std::string sStatText(std::uint32_t item, int stat)
{
    const auto it = sTown.itemStats.find(item);
    if (it == sTown.itemStats.end() || !it->second.count(stat))
        return {};
    return " " + std::string(stat == kStatQuantity ? "quantity " : "durability ") +
           std::to_string(it->second.at(stat));
}

// Opens the NPC's trade and waits for its stock to stop coming: Done once it is known, Failed
// when the NPC has none (it does not trade).
BotTownResult sOpenStock(const BotTownContext& c)
{
    Step& s = sTown.step;
    if (s.stage == 0)
    {
        sSendFields(c, ProtoCmdNpcMenuAction{kChoiceTrade, s.npc, 0});
        s.stage = 1, s.since = c.frame;
        s.stockNews = sTown.stockNews, s.stockNewsAt = c.frame;
        return BotTownResult::Waiting;
    }
    if (sTown.stockNews != s.stockNews)
        s.stockNews = sTown.stockNews, s.stockNewsAt = c.frame;
    const bool known = sTown.stock.count(s.npc) && !sTown.stock[s.npc].empty();
    if (known && s.stockNewsAt > s.since && c.frame - s.stockNewsAt >= kStockQuietFrames * c.frameScale)
        return BotTownResult::Done;
    if (c.frame - s.since < kStockFrames * c.frameScale)
        return BotTownResult::Waiting;
    return known ? BotTownResult::Done : BotTownResult::Failed;
}

// Waits for the store's answer to the command just sent: its result, or -1 while none came.
int sAnswer(const BotTownContext& c, int newsBefore)
{
    Step& s = sTown.step;
    if (sTown.resultNews == newsBefore)
        return -1;
    // The item messages of a purchase or sale follow its result.
    if (s.answerAt < 0)
        s.answerAt = c.frame;
    if (c.frame - s.answerAt < kItemNewsFrames * c.frameScale)
        return -1;
    return sTown.result;
}

BotTownResult sBuy(const BotTownContext& c, const std::vector<std::string>& args)
{
    Step& s = sTown.step;
    const std::string& code = args[0];
    const bool fill = args.size() > 1 && args[1] == "fill";
    if (s.stage < 10)
    {
        if (BotTownResult r = sTalk(c, "buy", code); r != BotTownResult::Done)
            return r;
        const BotTownResult r = sOpenStock(c);
        if (r == BotTownResult::Waiting)
            return r;
        const auto& stock = sTown.stock[s.npc];
        const auto it =
            std::find_if(stock.begin(), stock.end(), [&](const auto& e) { return e.second.code == code; });
        if (r == BotTownResult::Failed || it == stock.end())
        {
            std::string codes;
            for (const auto& [id, item] : stock)
                codes += " " + item.code;
            sPrint(c, "buy: " + sNpcText(s) + " has no " + code + (codes.empty() ? ": no stock" : ":" + codes));
            return sNextCandidate(c), BotTownResult::Waiting;
        }
        s.item = it->first;
        s.stage = 10;
        s.sentAt = sTown.resultNews;
        s.since = c.frame;
        sSendFields(c, ProtoCmdNpcBuy{s.npc, s.item, fill ? kBuyFill : 0u, 0});
        return BotTownResult::Waiting;
    }
    const int result = sAnswer(c, s.sentAt);
    if (result < 0)
        return c.frame < s.deadline ? BotTownResult::Waiting : sEnd(c, false, "buy " + code + ": no answer");
    sSendFields(c, ProtoCmdNpcTalk{0, s.npc}, CCMD_NPC_CANCEL);
    if (result == kResultNoGold)
        return sEnd(c, false, "buy " + code + ": too little gold");
    if (result != kResultBought)
        return sEnd(c, false, "buy " + code + ": store result " + std::to_string(result));
    const std::uint32_t unit = sTown.resultUnit;
    return sEnd(c, true,
                "bought " + code + " from " + sNpcText(s) + ": unit " + std::to_string(unit) +
                    (sTown.resultKind == 5 ? " stacked" : " new") + sStatText(unit, kStatQuantity) + ", gold " +
                    std::to_string(sTown.resultGold) + ", holds " + std::to_string(sHeldCount(c, code)) + " " +
                    code);
}

BotTownResult sSell(const BotTownContext& c, const std::vector<std::string>& args)
{
    Step& s = sTown.step;
    const std::string& code = args[0];
    if (s.stage < 10)
    {
        // What the bag holds first, then what is worn, then what the belt holds.
        auto rank = [](const BotTownItem& i)
        {
            return i.mode == ITEM_MODE_STORED ? (i.page == 0 ? 0 : 3)
                   : i.mode == ITEM_MODE_WORN ? 1
                   : i.mode == ITEM_MODE_BELT ? 2
                                              : 3;
        };
        const BotTownItem* item = nullptr;
        for (const BotTownItem& i : c.held)
            if (i.code == code && rank(i) < 3 && (!item || rank(i) < rank(*item)))
                item = &i;
        if (!item)
            return sEnd(c, false, "sell " + code + ": not held");
        if (BotTownResult r = sTalk(c, "sell"); r != BotTownResult::Done)
            return r;
        const BotTownResult r = sOpenStock(c);
        if (r == BotTownResult::Waiting)
            return r;
        if (r == BotTownResult::Failed)
            return sNextCandidate(c), BotTownResult::Waiting;
        s.item = item->id;
        s.stage = 10;
        s.since = c.frame;
        // A belt item is sold from the cursor, as a player drops it on the goods.
        if (item->mode == ITEM_MODE_BELT)
        {
            sSendFields(c, ProtoCmdId{s.item}, CCMD_TAKE_FROM_BELT);
            return BotTownResult::Waiting;
        }
    }
    if (s.stage == 10)
    {
        const auto it =
            std::find_if(c.held.begin(), c.held.end(), [&](const BotTownItem& i) { return i.id == s.item; });
        if (it == c.held.end())
            return sEnd(c, false, "sell " + code + ": not held");
        if (it->mode == ITEM_MODE_BELT)
            return c.frame < s.deadline ? BotTownResult::Waiting
                                        : sEnd(c, false, "sell " + code + ": still in the belt");
        s.stage = 11;
        s.sentAt = sTown.resultNews;
        sSendFields(c, ProtoCmdNpcSell{s.npc, s.item, it->mode, 0});
        return BotTownResult::Waiting;
    }
    const int result = sAnswer(c, s.sentAt);
    if (result < 0)
        return c.frame < s.deadline ? BotTownResult::Waiting : sEnd(c, false, "sell " + code + ": no answer");
    sSendFields(c, ProtoCmdNpcTalk{0, s.npc}, CCMD_NPC_CANCEL);
    if (result != kResultSold)
        return sEnd(c, false, "sell " + code + ": store result " + std::to_string(result));
    const bool stillHeld =
        std::any_of(c.held.begin(), c.held.end(), [&](const BotTownItem& i) { return i.id == s.item; });
    return sEnd(c, !stillHeld,
                std::string(stillHeld ? "sold " + code + " but still holds it" : "sold " + code) + " to " +
                    sNpcText(s) + ": unit " + std::to_string(s.item) + ", gold " +
                    std::to_string(sTown.resultGold));
}

BotTownResult sRepair(const BotTownContext& c)
{
    Step& s = sTown.step;
    if (s.stage < 10)
    {
        if (BotTownResult r = sTalk(c, "repair"); r != BotTownResult::Done)
            return r;
        s.stage = 10;
        s.sentAt = sTown.resultNews;
        s.since = c.frame;
        // Item 0 with the last word negative: everything the player holds.
        sSendFields(c, ProtoCmdNpcRepair{s.npc, 0, 0, 0xFFFFFFFFu});
        return BotTownResult::Waiting;
    }
    const int result = sAnswer(c, s.sentAt);
    if (result < 0)
        return c.frame < s.deadline ? BotTownResult::Waiting : sEnd(c, false, "repair: no answer");
    if (result == kResultRefused)
        return sNextCandidate(c), BotTownResult::Waiting;
    sSendFields(c, ProtoCmdNpcTalk{0, s.npc}, CCMD_NPC_CANCEL);
    if (result == kResultNoGold)
        return sEnd(c, false, "repair: too little gold");
    if (result != kResultRepaired)
        return sEnd(c, false, "repair: store result " + std::to_string(result));
    return sEnd(c, true, "repaired at " + sNpcText(s) + ": gold " + std::to_string(sTown.resultGold));
}

bool sIsShrine(std::uint32_t cls)
{
    const ObjectsRecord* row = static_cast<std::int32_t>(cls) < DataTblsGetObjectCount()
                                   ? DataTblsGetObjectRecord(static_cast<std::int32_t>(cls))
                                   : nullptr;
    return row && row->nOperateFn == kShrineOperate;
}

// A preset object that is a shrine: a shrine's own class, or one of the presets that make a
// shrine of a random kind.
bool sIsShrinePreset(std::uint32_t cls)
{
    constexpr std::uint32_t kRandomShrineFirst = 574, kRandomShrineEnd = 580;
    return sIsShrine(cls) || (cls >= kRandomShrineFirst && cls < kRandomShrineEnd);
}

// shrine: the nearest shrine in sight, operated until it answers with its effect for this
// player; a shrine that has already given its effect answers nothing.
BotTownResult sShrine(const BotTownContext& c, std::uint32_t ownId)
{
    Step& s = sTown.step;
    if (!s.shrine)
    {
        const BotTownUnit* best = nullptr;
        for (const BotTownUnit& o : c.objects)
            if (sIsShrine(o.cls) && (!best || sDistance(c, o.x, o.y) < sDistance(c, best->x, best->y)))
                best = &o;
        if (!best && c.frame >= s.deadline)
        {
            std::set<std::uint32_t> classes;
            for (const BotTownUnit& o : c.objects)
                classes.insert(o.cls);
            std::string seen;
            for (std::uint32_t cls : classes)
                seen += " " + std::to_string(cls);
            return sEnd(c, false,
                        "shrine: none in sight after " + std::to_string(s.spotsDone.size()) + " rooms (objects" +
                            (seen.empty() ? std::string(" none") : seen) + ")");
        }
        if (!best)
        {
            // The shrine spots the level's presets hold first, then room by room, the nearest
            // not looked over first.
            if (!s.roomsRead && c.level)
            {
                for (const BotNavSpot& spot : BotNavPresetSpots(c.level, UNIT_OBJECT))
                    if (sIsShrinePreset(static_cast<std::uint32_t>(spot.cls)))
                        s.rooms.push_back(spot.at);
                s.shrineSpots = s.rooms.size();
                for (const BotNavPoint& p : BotNavRoomCentres(c.level))
                    s.rooms.push_back(p);
                s.roomsRead = true;
            }
            int next = -1;
            for (std::size_t i = 0; i < s.rooms.size(); ++i)
            {
                if (BotNavAxisDistance(s.rooms[i], {c.x, c.y}) <= kRoomSeen)
                    s.spotsDone.insert(i);
                // A spot of the presets before any room; among either, the nearest.
                const auto nearer = [&](std::size_t a, std::size_t b)
                {
                    if ((a < s.shrineSpots) != (b < s.shrineSpots))
                        return a < s.shrineSpots;
                    return BotNavAxisDistance(s.rooms[a], {c.x, c.y}) < BotNavAxisDistance(s.rooms[b], {c.x, c.y});
                };
                if (!s.spotsDone.count(i) && (next < 0 || nearer(i, static_cast<std::size_t>(next))))
                    next = static_cast<int>(i);
            }
            if (next >= 0 &&
                sWalkTo(c, s.rooms[static_cast<std::size_t>(next)], kRoomSeen) != BotTownResult::Waiting)
                s.spotsDone.insert(static_cast<std::size_t>(next));
            return BotTownResult::Waiting;
        }
        s.shrine = best->id;
        sTown.shrineAnswers.erase(s.shrine);
        sPrint(c, "heading for shrine " + std::to_string(best->id) + " at " + std::to_string(best->x) + " " +
                      std::to_string(best->y));
    }
    if (const auto it = sTown.shrineAnswers.find(s.shrine); it != sTown.shrineAnswers.end())
    {
        if (it->second.user != ownId)
            return sEnd(c, false,
                        "shrine " + std::to_string(s.shrine) + " was used by unit " +
                            std::to_string(it->second.user));
        return sEnd(c, true, "shrine " + std::to_string(s.shrine) + " effect " + std::to_string(it->second.code));
    }
    if (c.frame >= s.deadline)
    {
        const auto mode = sTown.objectModes.find(s.shrine);
        return sEnd(c, false,
                    "shrine " + std::to_string(s.shrine) + " gave nothing" +
                        (mode == sTown.objectModes.end() ? "" : " (mode " + std::to_string(mode->second) + ")"));
    }
    // Up to it by the walk grid (a run straight there may end against a wall), then the use.
    const BotTownUnit* o = sFind(c.objects, s.shrine);
    if (o && sDistance(c, o->x, o->y) > kInteractNear && c.level && !s.walkFailed)
    {
        const BotTownResult r = sWalkTo(c, {o->x, o->y}, kInteractNear);
        s.walkFailed = r == BotTownResult::Failed;
        if (r == BotTownResult::Waiting)
            return r;
    }
    if (c.frame - s.sentAt >= kShrineRetryFrames * c.frameScale)
    {
        if (o && sDistance(c, o->x, o->y) > kInteractNear)
            sRunTo(c, {o->x, o->y + 2});
        else
            sSendFields(c, ProtoCmdUnit{UNIT_OBJECT, s.shrine}, CCMD_INTERACT);
        s.sentAt = c.frame;
    }
    return BotTownResult::Waiting;
}

// talk CLASS: up to the nearest NPC of the class, the talk begun, and the speech list the
// server sends with it printed; the talk stays open for heard and endtalk.
BotTownResult sTalkVerb(const BotTownContext& c)
{
    Step& s = sTown.step;
    if (s.stage < 20)
    {
        const std::uint32_t before = s.npc;
        const BotTownResult r = sTalk(c, "talk");
        if (s.npc != before && s.npc)
            sTown.speech.erase(s.npc); // what the NPC says from here on is this talk's
        if (r != BotTownResult::Done)
            return r;
        s.stage = 20, s.since = c.frame;
    }
    const auto it = sTown.speech.find(s.npc);
    if (it == sTown.speech.end())
    {
        if (c.frame - s.since < kStockFrames * c.frameScale)
            return BotTownResult::Waiting;
        sSendFields(c, ProtoCmdNpcTalk{0, s.npc}, CCMD_NPC_CANCEL);
        return sEnd(c, false, "talk: " + sNpcText(s) + " opened its menu but said nothing");
    }
    sTown.talkNpc = s.npc, sTown.talkClass = s.npcClass;
    sPrint(c, "talking to " + sNpcText(s));
    for (const auto& [id, kind] : it->second)
        sPrint(c, "npctext " + std::to_string(id) + " " + std::to_string(kind));
    return sEnd(c, true, "npctexts " + std::to_string(it->second.size()));
}

// heard CLASS STRING (or heard unit ID STRING): the client's word that a speech was heard, for
// the NPC of the open talk when it is of the class, else the nearest of the class in sight.
BotTownResult sHeard(const BotTownContext& c, const std::vector<std::string>& args)
{
    const bool byUnit = args[0] == "unit";
    const std::uint32_t wanted =
        static_cast<std::uint32_t>(std::strtoul(args[byUnit ? 1 : 0].c_str(), nullptr, 10));
    const auto text = static_cast<std::uint32_t>(std::strtoul(args.back().c_str(), nullptr, 10));
    std::uint32_t npc = byUnit ? wanted : 0;
    if (!byUnit && sTown.talkNpc && sTown.talkClass == wanted)
        npc = sTown.talkNpc;
    for (const BotTownUnit& u : c.monsters)
        if (!npc && u.cls == wanted)
            npc = u.id;
    if (!npc)
        return sEnd(c, false, "heard: no NPC of class " + std::to_string(wanted) + " in sight");
    sSendFields(c, ProtoCmdTwoIds{npc, text}, CCMD_QUEST_MESSAGE);
    return sEnd(c, true, "heard " + std::to_string(text) + " from unit " + std::to_string(npc));
}

// npcmenu CHOICE: the menu choice of the open talk, as a click on its entry sends it (the act
// travel of the NPCs who take players to another act, a store, hiring).
BotTownResult sNpcMenu(const BotTownContext& c, const std::vector<std::string>& args)
{
    if (!sTown.talkNpc)
        return sEnd(c, false, "npcmenu: no talk open");
    const auto choice = static_cast<std::uint32_t>(std::strtoul(args[0].c_str(), nullptr, 10));
    sSendFields(c, ProtoCmdNpcMenuAction{choice, sTown.talkNpc, 0});
    return sEnd(c, true, "npcmenu " + args[0] + " of unit " + std::to_string(sTown.talkNpc));
}

BotTownResult sEndTalk(const BotTownContext& c)
{
    if (!sTown.talkNpc)
        return sEnd(c, false, "endtalk: no talk open");
    sSendFields(c, ProtoCmdNpcTalk{0, sTown.talkNpc}, CCMD_NPC_CANCEL);
    const std::uint32_t npc = sTown.talkNpc;
    sTown.talkNpc = 0, sTown.talkClass = 0;
    return sEnd(c, true, "endtalk " + std::to_string(npc));
}

// operate CLASS: up to the nearest object of the class in sight (else where the level's presets
// put one), operated until the server tells a new mode for it.
BotTownResult sOperate(const BotTownContext& c)
{
    Step& s = sTown.step;
    if (!s.object)
    {
        const BotTownUnit* best = nullptr;
        for (const BotTownUnit& o : c.objects)
            if (o.cls == s.wantClass && (!best || sDistance(c, o.x, o.y) < sDistance(c, best->x, best->y)))
                best = &o;
        if (!best)
        {
            if (c.frame - s.startedAt < kArriveFrames * c.frameScale && c.frame < s.deadline)
                return BotTownResult::Waiting;
            if (!s.roomsRead && c.level)
            {
                for (const BotNavSpot& spot : BotNavPresetSpots(c.level, UNIT_OBJECT))
                    if (static_cast<std::uint32_t>(spot.cls) == s.wantClass)
                        s.rooms.push_back(spot.at);
                s.roomsRead = true;
            }
            int next = -1;
            for (std::size_t i = 0; i < s.rooms.size(); ++i)
                if (!s.spotsDone.count(i) &&
                    (next < 0 || BotNavAxisDistance(s.rooms[i], {c.x, c.y}) <
                                     BotNavAxisDistance(s.rooms[std::size_t(next)], {c.x, c.y})))
                    next = static_cast<int>(i);
            if (next < 0 || c.frame >= s.deadline)
            {
                std::set<std::uint32_t> classes;
                for (const BotTownUnit& o : c.objects)
                    classes.insert(o.cls);
                std::string seen;
                for (std::uint32_t cls : classes)
                    seen += " " + std::to_string(cls);
                return sEnd(c, false,
                            "operate: no object of class " + std::to_string(s.wantClass) + " in sight (objects" +
                                (seen.empty() ? std::string(" none") : seen) + ")");
            }
            if (sWalkTo(c, s.rooms[std::size_t(next)], kRoomSeen) != BotTownResult::Waiting)
                s.spotsDone.insert(std::size_t(next));
            return BotTownResult::Waiting;
        }
        s.object = best->id;
        const auto mode = sTown.objectModes.find(s.object);
        s.modeBefore = mode == sTown.objectModes.end() ? 0 : mode->second;
    }
    if (const auto mode = sTown.objectModes.find(s.object);
        mode != sTown.objectModes.end() && mode->second != s.modeBefore)
        return sEnd(c, true, "operated " + std::to_string(s.object) + " mode " + std::to_string(mode->second));
    if (c.frame >= s.deadline)
        return sEnd(c, false,
                    "operate: object " + std::to_string(s.object) + " class " + std::to_string(s.wantClass) +
                        " stayed in mode " + std::to_string(s.modeBefore));
    const BotTownUnit* o = sFind(c.objects, s.object);
    if (o && sDistance(c, o->x, o->y) > kInteractNear && c.level && !s.walkFailed)
    {
        const BotTownResult r = sWalkTo(c, {o->x, o->y}, kInteractNear);
        s.walkFailed = r == BotTownResult::Failed;
        if (r == BotTownResult::Waiting)
            return r;
    }
    if (c.frame - s.sentAt >= kShrineRetryFrames * c.frameScale)
    {
        sSendFields(c, ProtoCmdUnit{UNIT_OBJECT, s.object}, CCMD_INTERACT);
        s.sentAt = c.frame;
    }
    return BotTownResult::Waiting;
}

void sItemStat(const std::uint8_t* m, int length)
{
    ProtoUpdateItemStat f;
    if (!ProtoReadUpdateItemStat(m, length, &f))
        return;
    const std::uint32_t item = f.itemId, value = f.value;
    const int stat = static_cast<int>(f.stat);
    auto& stats = sTown.itemStats[item];
    const bool changed = !stats.count(stat) || stats[stat] != value;
    stats[stat] = value;
    if (changed && (stat == kStatDurability || stat == kStatQuantity))
    {
        std::printf("item %u %s %u\n", item, stat == kStatDurability ? "durability" : "quantity", value);
        std::fflush(stdout);
    }
}
} // namespace

void BotTownSeeMessage(const std::uint8_t* m, int length)
{
    switch (m[0])
    {
    case SCMD_NPC_MENU_OPEN:
        if (ProtoNpcMenuOpen f; ProtoDecode(m, length, f) && f.kind == 1)
            sTown.menuNpc = f.npcId;
        return;
    case SCMD_NPC_TRANSACTION:
    {
        ProtoNpcTransaction f;
        if (!ProtoDecode(m, length, f))
            return;
        sTown.resultKind = f.kind, sTown.result = f.result;
        sTown.resultUnit = f.unitId, sTown.resultGold = f.gold;
        ++sTown.resultNews;
        return;
    }
    case SCMD_ITEM_ACTION_WORLD:
    case SCMD_ITEM_ACTION_OWNED:
    {
        const bool owned = m[0] == SCMD_ITEM_ACTION_OWNED;
        const int head = static_cast<int>(owned ? ITEM_ACTION_OWNED_HEAD : ITEM_ACTION_WORLD_HEAD);
        ProtoItemActionWorldHead world;
        ProtoItemActionOwnedHead held;
        ProtoItemStream stream;
        if (length < head + 6 || (owned ? !ProtoDecodeItemAction(m, length, held, &stream)
                                        : !ProtoDecodeItemAction(m, length, world, &stream)))
            return;
        const std::uint32_t id = owned ? held.itemId : world.itemId;
        const bool store = !owned && (world.action == ITEM_ACTION_STORE || world.action == ITEM_ACTION_STORE_PAGE);
        if (!store)
        {
            // An item that went from a store to anyone has left the store.
            for (auto& [npc, stock] : sTown.stock)
                stock.erase(id);
            return;
        }
        // A store's items go only to the player dealing with it: the NPC the step talks to.
        BotItemHead item;
        std::uint32_t flags = 0;
        if (!sTown.step.npc || !BotReadItemHead(stream.bytes, static_cast<int>(stream.size), &item, &flags))
            return;
        ++sTown.stockNews;
        if (flags & ITEM_EXTRA_LEAVING)
            sTown.stock[sTown.step.npc].erase(id);
        else
            sTown.stock[sTown.step.npc][id] = item;
        return;
    }
    case SCMD_UPDATE_ITEM_STAT:
        return sItemStat(m, length);
    case SCMD_OVERHEAD_TEXT:
        if (ProtoOverheadSpeech f; ProtoDecode(m, length, f) && f.unitType == UNIT_MONSTER)
        {
            auto& list = sTown.speech[f.unitId];
            list.clear();
            const int n = std::min<int>(f.speech.bytes[0], ProtoOverheadSpeech::kMaxTexts);
            for (int i = 0; i < n; ++i)
                list.emplace_back(ReadLe16(&f.speech.bytes[4 + 4 * i]), f.speech.bytes[2 + 4 * i]);
        }
        return;
    case SCMD_ADD_OBJECT:
        if (ProtoAddObject f; ProtoDecode(m, length, f))
            sTown.objectModes[f.objectId] = f.mode;
        return;
    case SCMD_UNIT_CAST_AT_XY:
        if (ProtoCastAtXY f; ProtoDecode(m, length, f) && f.casterType == UNIT_OBJECT)
            sTown.shrineAnswers[f.casterId] = {f.skill, f.level};
        return;
    case SCMD_UNIT_MODE_TO_UNIT:
        if (ProtoUnitModeToUnit f;
            ProtoDecode(m, length, f) && f.unitType == UNIT_OBJECT && f.event == kObjectModeEvent)
            sTown.objectModes[f.unitId] = f.targetId;
        return;
    default:
        return;
    }
}

bool BotTownIsVerb(const std::string& verb)
{
    return verb == "buy" || verb == "sell" || verb == "repair" || verb == "shrine" || verb == "hosttest" ||
           verb == "talk" || verb == "heard" || verb == "endtalk" || verb == "operate" || verb == "npcmenu";
}

bool BotTownCheckArgs(const std::string& verb, const std::vector<std::string>& args)
{
    const auto frames = [](const std::string& text)
    {
        char* end = nullptr;
        const long v = std::strtol(text.c_str(), &end, 10);
        return !text.empty() && !*end && v > 0 && v <= (1 << 24);
    };
    const bool code = !args.empty() && !args[0].empty() && args[0].size() <= 4;
    if (verb == "buy")
    {
        const bool fill = args.size() > 1 && args[1] == "fill";
        const std::size_t limitAt = fill ? 2 : 1;
        return code && args.size() <= limitAt + 1 && (args.size() == limitAt || frames(args[limitAt]));
    }
    if (verb == "sell")
        return code && args.size() <= 2 && (args.size() == 1 || frames(args[1]));
    const auto number = [](const std::string& text)
    {
        char* end = nullptr;
        const unsigned long v = std::strtoul(text.c_str(), &end, 10);
        return !text.empty() && !*end && text[0] != '-' && v <= 0xFFFFFFFFul;
    };
    if (verb == "talk" || verb == "operate")
        return !args.empty() && args.size() <= 2 && number(args[0]) && (args.size() == 1 || frames(args[1]));
    if (verb == "heard")
        return (args.size() == 2 && number(args[0]) && number(args[1])) ||
               (args.size() == 3 && args[0] == "unit" && number(args[1]) && number(args[2]));
    if (verb == "endtalk")
        return args.empty();
    if (verb == "npcmenu")
        return args.size() == 1 && number(args[0]);
    if (verb == "hosttest")
    {
        std::size_t length = 1;
        for (const std::string& a : args)
            length += a.size() + 1;
        return !args.empty() && length <= 255;
    }
    return args.size() <= 1 && (args.empty() || frames(args[0]));
}

BotTownResult BotTownStep(const std::string& verb, const std::vector<std::string>& args, const BotTownContext& c)
{
    Step& s = sTown.step;
    if (verb == "hosttest")
    {
        // A line only a host started with --test-commands takes (a '#' would end a script line).
        std::string text = "#";
        for (std::size_t i = 0; i < args.size(); ++i)
            text += (i ? " " : "") + args[i];
        if (c.say)
            c.say(c.owner, text);
        return sEnd(c, c.say != nullptr, "asked the host: " + text);
    }
    if (verb == "heard")
        return sHeard(c, args);
    if (verb == "endtalk")
        return sEndTalk(c);
    if (verb == "npcmenu")
        return sNpcMenu(c, args);
    if (!s.active)
    {
        BotNavLoadTables();
        s = {};
        s.active = true;
        s.startedAt = c.frame;
        const bool byClass = verb == "talk" || verb == "operate";
        const std::size_t limitAt = verb == "buy"               ? (args.size() > 1 && args[1] == "fill" ? 2 : 1)
                                    : verb == "sell" || byClass ? 1
                                                                : 0;
        if (byClass)
            s.wantAny = false,
            s.wantClass = static_cast<std::uint32_t>(std::strtoul(args[0].c_str(), nullptr, 10));
        s.deadline =
            c.frame + (args.size() > limitAt ? std::atoi(args[limitAt].c_str()) : kDefaultFrames) * c.frameScale;
    }
    if (verb == "buy")
        return sBuy(c, args);
    if (verb == "sell")
        return sSell(c, args);
    if (verb == "repair")
        return sRepair(c);
    if (verb == "talk")
        return sTalkVerb(c);
    if (verb == "operate")
        return sOperate(c);
    return sShrine(c, c.ownId);
}
