// `mxtool play` verbs of a fight in the field, made of the clicks a player makes: `fight
// [FRAMES]` clicks the left button on the nearest live monster's drawn place every few frames
// until it dies; `pickup [FRAMES]` clicks the nearest item on the ground until the player holds
// it; `enter CLASS [FRAMES]` clicks the nearest object of the class (a portal) until the
// player stands on another level. Each prints what it did, or fails after FRAMES.
#include "app/fight_play.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "client/act/roster.h"
#include "client/game/select.h"
#include "client/units/monster.h"
#include "client/units/unit_store.h"
#include "shell/play/play.h"

namespace
{
constexpr std::int64_t kFightFrames = 1500, kPickupFrames = 500, kFramesMax = 1000000;
constexpr std::uint32_t kClickEvery = 2, kEnterEvery = 40;
constexpr std::int32_t kItemOnGround = 3, kEdge = 40, kPanelHeight = 110;
constexpr std::int32_t kHeroDeath = 0, kHeroDead = 17; // player modes

bool sFramesParse(PlayStep* step, std::string* reason, std::int64_t fallback)
{
    step->value[1] = fallback;
    if (step->words.size() > 1 ||
        (step->words.size() == 1 && !PlayReadNumber(step->words[0], 1, kFramesMax, &step->value[1])))
        return *reason = "takes at most FRAMES, a number from 1 to " + std::to_string(kFramesMax), false;
    return true;
}
bool sFightParse(PlayStep* step, std::string* reason) { return sFramesParse(step, reason, kFightFrames); }
bool sPickupParse(PlayStep* step, std::string* reason) { return sFramesParse(step, reason, kPickupFrames); }

bool sAlive(const CUnit* u) { return u->mode != CMON_DT && u->mode != CMON_DD; }

// Its body well inside the world's part of the screen, above the control panel.
bool sOnScreen(const CUnit* u)
{
    std::int32_t x = 0, y = 0, w = 0, h = 0;
    SelectGetScreenSize(&w, &h);
    SelectUnitScreenPoint(u, &x, &y);
    return x >= kEdge && x < w - kEdge && y >= kEdge + 30 && y < h - kPanelHeight;
}

struct Nearest
{
    const CUnit* player = nullptr;
    std::uint32_t type = 0;
    CUnit* best = nullptr;
};

// The nearest monster that lives (the townsfolk never stand in a field), or item on the ground.
CUnit* sNearest(std::uint32_t type)
{
    Nearest near{GetPlayerUnit(), type, nullptr};
    if (!near.player)
        return nullptr;
    SelectUpdateViewOffset();
    CUnitForEachMain(
        type,
        [](CUnit* u, void* c)
        {
        Nearest* k = static_cast<Nearest*>(c);
        // A pet or hireling, the player's own or another's, is no foe.
        const bool wanted =
            (k->type == CUNIT_MONSTER ? sAlive(u) && !RosterPetsFind(u->id) : u->mode == kItemOnGround) &&
            sOnScreen(u);
        auto d = [&](const CUnit* x)
        { return std::max(std::abs(x->x - k->player->x), std::abs(x->y - k->player->y)); };
        if (wanted && (!k->best || d(u) < d(k->best)))
            k->best = u;
        },
        &near);
    return near.best;
}

// The mouse goes onto the unit's body first and the click follows two frames later: the game
// takes the unit under the mouse as it was last updated, a frame after the move.
struct Clicking
{
    PlayStep step;
    int phase = 0; // 0 idle, 1 to 3 moved and waiting, 4 clicking
};

PlayStepResult sClickUnit(Clicking* c, const CUnit* u, std::string* reason)
{
    if (c->phase == 0)
    {
        std::int32_t sx = 0, sy = 0;
        SelectUnitScreenPoint(u, &sx, &sy);
        // Items and objects without art are pointed at over their foot, figures at the body.
        sy -= u->type == CUNIT_ITEM || u->type == CUNIT_OBJECT ? 8 : 30;
        c->step = PlayStep{};
        c->step.verb = PlayFindVerb("move");
        c->step.words = {std::to_string(sx), std::to_string(sy)};
        if (!c->step.verb || !c->step.verb->parse(&c->step, reason) ||
            c->step.verb->pump(&c->step, reason) == PLAY_STEP_FAILED)
            return PLAY_STEP_FAILED;
        c->step.verb = PlayFindVerb("click");
        c->step.words.emplace_back("left");
        if (!c->step.verb || !c->step.verb->parse(&c->step, reason))
            return PLAY_STEP_FAILED;
        c->phase = 1;
        return PLAY_STEP_AGAIN;
    }
    if (c->phase < 3)
        return ++c->phase, PLAY_STEP_AGAIN;
    c->phase = 4;
    const PlayStepResult r = c->step.verb->pump(&c->step, reason);
    ++c->step.frame;
    if (r == PLAY_STEP_DONE || r == PLAY_STEP_NEXT_FRAME)
        c->phase = 0;
    return r == PLAY_STEP_FAILED ? r : PLAY_STEP_AGAIN;
}

struct Fight
{
    std::uint32_t id = 0, cls = 0;
    Clicking clicking;
} sFight;

PlayStepResult sFightPump(PlayStep* step, std::string* reason)
{
    if (step->frame == 0)
        sFight = Fight{};
    CUnit* u = sFight.id ? FindUnit(sFight.id, CUNIT_MONSTER) : nullptr;
    if (sFight.id && (!u || !sAlive(u)))
    {
        PlayPrint(("fight " + std::to_string(sFight.id) + " " + std::to_string(sFight.cls) + " killed").c_str());
        return PLAY_STEP_DONE;
    }
    // The hero falling ends the fight too: a script that walks on to its corpse reads the line.
    if (const CUnit* hero = GetPlayerUnit(); hero && (hero->mode == kHeroDeath || hero->mode == kHeroDead))
    {
        PlayPrint(
            ("fight " + std::to_string(sFight.id) + " " + std::to_string(sFight.cls) + " hero died").c_str());
        return PLAY_STEP_DONE;
    }
    if (step->frame >= static_cast<std::uint64_t>(step->value[1]))
        return *reason = sFight.id ? "monster " + std::to_string(sFight.id) + " still lives"
                                   : std::string("no monster in sight"),
               PLAY_STEP_FAILED;
    if (!u && (u = sNearest(CUNIT_MONSTER)) != nullptr)
        sFight.id = u->id, sFight.cls = u->classId;
    // Clicks as fast as a player's: one during a swing does not cut it short.
    if (!u || (sFight.clicking.phase == 0 && step->frame % kClickEvery != 0))
        return PLAY_STEP_AGAIN;
    return sClickUnit(&sFight.clicking, u, reason);
}

struct Pickup
{
    std::uint32_t id = 0;
    std::string code;
    Clicking clicking;
} sPickup;

PlayStepResult sPickupPump(PlayStep* step, std::string* reason)
{
    if (step->frame == 0)
        sPickup = Pickup{};
    CUnit* u = sPickup.id ? FindUnit(sPickup.id, CUNIT_ITEM) : nullptr;
    // Held, in the inventory, the belt or on the cursor: no longer on the ground.
    if (sPickup.id && (!u || u->mode != kItemOnGround))
    {
        PlayPrint(
            ("pickup " + std::to_string(sPickup.id) + (u ? " mode " + std::to_string(u->mode) : " gone")).c_str());
        return PLAY_STEP_DONE;
    }
    if (step->frame >= static_cast<std::uint64_t>(step->value[1]))
        return *reason = sPickup.id ? "item " + std::to_string(sPickup.id) + " is still on the ground"
                                    : std::string("no item on the ground"),
               PLAY_STEP_FAILED;
    if (!u && (u = sNearest(CUNIT_ITEM)) != nullptr)
        sPickup.id = u->id;
    if (!u || (sPickup.clicking.phase == 0 && step->frame % (kClickEvery * 4) != 0))
        return PLAY_STEP_AGAIN;
    return sClickUnit(&sPickup.clicking, u, reason);
}

// enter CLASS [FRAMES]: value[0] the object class, value[1] the frames.
bool sEnterParse(PlayStep* step, std::string* reason)
{
    if (step->words.empty() || !PlayReadNumber(step->words[0], 0, 0xFFFF, &step->value[0]))
        return *reason = "takes an object CLASS, then FRAMES", false;
    step->value[1] = kPickupFrames;
    if (step->words.size() > 2 ||
        (step->words.size() == 2 && !PlayReadNumber(step->words[1], 1, kFramesMax, &step->value[1])))
        return *reason = "FRAMES must be a number from 1 to " + std::to_string(kFramesMax), false;
    return true;
}

struct Enter
{
    std::int32_t level = 0;
    Clicking clicking;
} sEnter;

// The nearest object of the class on the screen.
CUnit* sNearestObject(std::uint32_t cls)
{
    struct Near
    {
        const CUnit* player;
        std::uint32_t cls;
        CUnit* best;
    } near{GetPlayerUnit(), cls, nullptr};
    if (!near.player)
        return nullptr;
    SelectUpdateViewOffset();
    CUnitForEachMain(
        CUNIT_OBJECT,
        [](CUnit* u, void* c)
        {
        Near* k = static_cast<Near*>(c);
        auto d = [&](const CUnit* x)
        { return std::max(std::abs(x->x - k->player->x), std::abs(x->y - k->player->y)); };
        if (u->classId == k->cls && sOnScreen(u) && (!k->best || d(u) < d(k->best)))
            k->best = u;
        },
        &near);
    return near.best;
}

// Clicks the object, again now and then, until the player stands on another level.
PlayStepResult sEnterPump(PlayStep* step, std::string* reason)
{
    const CUnit* player = GetPlayerUnit();
    if (step->frame == 0)
        sEnter = Enter{player ? player->levelId : 0, {}};
    if (player && player->levelId != sEnter.level && player->levelId != 0)
    {
        PlayPrint(
            ("enter " + std::to_string(step->value[0]) + " level " + std::to_string(player->levelId)).c_str());
        return PLAY_STEP_DONE;
    }
    if (step->frame >= static_cast<std::uint64_t>(step->value[1]))
        return *reason = "still on level " + std::to_string(sEnter.level) +
                         (SelectIsHoverLocked() ? " (the hover is locked)" : ""),
               PLAY_STEP_FAILED;
    CUnit* u = sNearestObject(static_cast<std::uint32_t>(step->value[0]));
    if (!u || (sEnter.clicking.phase == 0 && step->frame % kEnterEvery != 0))
        return PLAY_STEP_AGAIN;
    return sClickUnit(&sEnter.clicking, u, reason);
}

const PlayVerb kFight{"fight", "fight [FRAMES]", sFightParse, sFightPump};
const PlayVerb kPickup{"pickup", "pickup [FRAMES]", sPickupParse, sPickupPump};
const PlayVerb kEnter{"enter", "enter CLASS [FRAMES]", sEnterParse, sEnterPump};
} // namespace

void AppRegisterFightPlayVerbs()
{
    PlayRegisterVerb(&kFight);
    PlayRegisterVerb(&kPickup);
    PlayRegisterVerb(&kEnter);
}
