#include "client/units/object.h"

#include <cstdlib>
#include <utility>

#include "client/looks/unit_gfx_info.h"
#include "client/looks/unit_overlay.h"
#include "client/units/unit_modes.h"
#include "client/units/unit_fx.h"
#include "client/units/unit_store.h"
#include "gamesound/sound_instances.h"
#include "model/collision_map.h"
#include "platform/clock.h"
#include "tables/objects.h"
#include "tables/seed.h"
#include "util/log_thread.h"

namespace
{
constexpr std::int32_t kFrame = OBJECT_FRAME_SCALE;
constexpr int kShrineCodes = 23;
constexpr std::uint32_t kSelectable = CUNIT_F1_SELECTABLE, kSeeThrough = 0x20;

struct ShrineRow
{
    bool overlays;
    std::int32_t a, b, sound;
};
constexpr ShrineRow kShrines[kShrineCodes] = {
    {false, -1, -1, 0},    {false, -1, -1, 2673}, {false, -1, -1, 2673}, {false, -1, -1, 2672},
    {false, -1, -1, 2666}, {false, -1, -1, 2666}, {true, 59, 57, 2664},  {true, 60, 57, 2665},
    {true, 62, 57, 2675},  {true, 63, 58, 2674},  {true, 61, 58, 2676},  {true, 64, 58, 2677},
    {true, 65, 57, 2679},  {true, 66, 58, 2672},  {true, 67, 58, 2672},  {true, 68, 57, 2667},
    {false, -1, -1, 2678}, {false, -1, -1, 2671}, {false, -1, -1, 2669}, {false, -1, -1, 2680},
    {false, -1, -1, 2671}, {false, -1, -1, 2668}, {false, -1, -1, 2670}};

CObjectCounts sCounts;
CObjectQuestHooks sQuest = {};

int sRefuse(const CUnit* object, const char* why)
{
    ++sCounts.refused;
    LogMessage("object %u of class %u: %s", object->id, object->classId, why);
    return 0;
}

const ObjectsRecord* sRow(const CUnit* object)
{
    return DataTblsGetObjectRecord(static_cast<std::int32_t>(object->classId));
}

void sSetFlag(CUnit* object, std::uint32_t bit, bool on)
{
    object->flags1 = on ? object->flags1 | bit : object->flags1 & ~bit;
}

// The object's footprint in its room's collision map, with the bits the server's copy uses.
std::uint32_t sCollisionMask(const ObjectsRecord* row)
{
    if (row->nIsDoor)
        return row->nBlocksVis ? 0x0806 : row->nBlockMissile ? 0x0804 : 0x0400;
    if (row->nSubClass & 4)
        return 0x8000;
    return row->nBlockMissile ? 0x0404 : 0x0400;
}
void sFootprint(CUnit* object, const ObjectsRecord* row, bool set)
{
    if (!object->room)
        return;
    (set ? CollisnSetMaskInRect : CollisnClearMaskInRect)(object->room, object->x, object->y, row->dwSizeX,
                                                          row->dwSizeY, sCollisionMask(row));
}

// The mode and the position of its animation.
void sSetMode(CUnit* object, const ObjectsRecord* row, std::int32_t mode, std::int32_t position)
{
    object->mode = mode;
    object->objectMode = static_cast<std::uint8_t>(mode);
    object->animPos = position;
    sSetFlag(object, kSelectable, row->nSelectable[mode] != 0);
    sSetFlag(object, kSeeThrough, row->nBlocksLight[mode] == 0);
}

// The shrine's effect code, or -1 when it has no record the tables know.
int sShrineCode(const CUnit* object, const ObjectsRecord* row)
{
    if (row->nSubClass & 1)
    {
        const ShrinesRecord* shrine = DataTblsGetShrineRecord(object->interact);
        return shrine ? shrine->nCode : -1;
    }
    return row->nShrineFunction;
}

void sDoorSettle(CUnit* object, const ObjectsRecord* row)
{
    if (object->mode == 1)
    {
        sFootprint(object, row, false);
        sSetMode(object, row, 2, row->nStart[2]);
    }
    else if (object->mode == 3)
        sSetMode(object, row, 0, row->nStart[0]);
    ++sCounts.settles;
}
} // namespace

int ObjectOnModeEvent(int event, CUnit* object, const ModeEventParams& params)
{
    const ObjectsRecord* row = object ? sRow(object) : nullptr;
    if (!row)
        return object ? sRefuse(object, "no objects row") : 0;
    if (event == OBJECT_EVENT_OPERATE)
    {
        const int code = sShrineCode(object, row);
        if (code < 0 || code >= kShrineCodes)
            return sRefuse(object, "a shrine without a record or with an effect code of 23 or more");
        CUnit* player = FindUnit(params.word[0], CUNIT_PLAYER);
        if (!player)
            return 1;
        ++sCounts.shrineUses;
        if (kShrines[code].sound)
        {
            sCounts.lastSound = kShrines[code].sound;
            PlayGameSound(kShrines[code].sound, player, 0, 0, 0);
        }
        return 1;
    }
    if (event != OBJECT_EVENT_MODE)
        return sRefuse(object, "an event kind other than 3 and 21");
    const std::uint32_t n = params.word[1];
    if (n >= OBJECT_MODES)
        return sRefuse(object, "a mode of 8 or more");
    const std::int32_t mode = static_cast<std::int32_t>(n);
    if (row->nIsDoor)
    {
        if (mode == 2 && object->mode == 0 && row->dwFrameCnt[1] != kFrame)
        {
            sSetMode(object, row, 1, row->nStart[2]); // opening
            sSetFlag(object, kSelectable, false);
        }
        else if (mode == 0 && object->mode == 2 && row->dwFrameCnt[3] != kFrame)
        {
            sSetMode(object, row, 3, row->nStart[0]); // closing
            sSetFlag(object, kSelectable, false);
            sFootprint(object, row, true);
        }
        else
        {
            if (mode != object->mode)
            {
                const bool open = mode == 2 || mode == 4 || mode == 5;
                const bool wasOpen = object->mode == 2 || object->mode == 4 || object->mode == 5;
                if (open && !wasOpen)
                    sFootprint(object, row, false);
                else if (mode == 0 && object->mode != 0)
                    sFootprint(object, row, true);
            }
            sSetMode(object, row, mode, row->nStart[mode]);
            sSetFlag(object, kSelectable, params.word[0] != 0);
        }
        return 1;
    }
    sSetMode(object, row, mode, row->nStart[mode]);
    if (!row->nHasCollision[mode])
        sFootprint(object, row, false);
    return 1;
}

namespace
{
void sAnimate(CUnit* object, const ObjectsRecord* row)
{
    const std::int32_t m = object->mode;
    const std::int32_t frames = row->dwFrameCnt[m];
    const std::int32_t speed = row->wFrameDelta[m];
    std::int32_t& p = object->animPos;
    if (frames <= kFrame)
        return;
    if (!row->nCycleAnim[m])
    {
        if (row->nIsDoor)
        {
            if (m == 3)
            {
                p = p - speed > 0 ? p - speed : 0;
                if (p == 0)
                    sDoorSettle(object, row);
            }
            else if (m == 1)
            {
                const std::int32_t end = row->dwFrameCnt[1] - kFrame;
                p = p + speed < end ? p + speed : end;
                if (p == end)
                    sDoorSettle(object, row);
            }
            // A door resting in a mode whose animation neither cycles nor opens or closes
            // holds its frame.
            return;
        }
        if (p >= frames - kFrame)
        {
            if (m == 1)
            {
                sSetMode(object, row, 2, row->nStart[2] * kFrame); // a one-shot ends open
                if (!row->nHasCollision[2] && row->nHasCollision[1])
                    sFootprint(object, row, false);
            }
            return;
        }
    }
    p += speed;
    if (p >= frames)
        p = row->nCycleAnim[m] ? p - frames + row->nStart[m] * kFrame : frames - kFrame;
}

// ---- the client functions: timers in the unit's last-interaction word, draws from its own seed ----

std::uint32_t sDraw(CUnit* o, std::uint32_t below)
{
    if (o->seedLow == 0 && o->seedHigh == 0)
        o->seedLow = o->initSeed ? o->initSeed : o->id | 1, o->seedHigh = SEED_START_HIGH;
    Seed seed{o->seedLow, o->seedHigh};
    const std::uint32_t r = SeedStep(&seed);
    o->seedLow = seed.low, o->seedHigh = seed.high;
    return below ? r % below : r;
}

void sNewMode(CUnit* o, const ObjectsRecord* row, std::int32_t mode, std::int32_t position)
{
    sSetMode(o, row, mode, position);
    if (o->gfx)
        GfxRefreshUnitComponents(o);
}

int sRandomIdle(CUnit* o, const ObjectsRecord* row)
{
    // A unit whose second flag word already holds a bit is never seeded and starts from 0.
    if (o->flags2 == 0)
    {
        o->lastInteraction = sDraw(o, 64);
        o->flags2 = 1;
    }
    if ((o->lastInteraction & 63) == 0 && o->mode != 1)
        sNewMode(o, row, 1, row->nStart[1] * kFrame);
    ++o->lastInteraction;
    if (o->mode == 2)
    {
        o->lastInteraction += sDraw(o, 64);
        sNewMode(o, row, 0, row->nStart[0] * kFrame);
    }
    return 1;
}

// 4, 5 and 6: an animation now and then on the tick clock, back to mode 0 at its end.
int sTimedAnim(CUnit* o, const ObjectsRecord* row, int fn)
{
    const std::uint32_t now = GetTickCount();
    if (now > o->lastInteraction)
    {
        const std::uint32_t base = fn == 4 ? 7000 : fn == 5 ? 23000 : 20000, spread = fn == 4 ? 5000 : 10000;
        o->lastInteraction = now + base + sDraw(o, spread);
        const std::int32_t mode = fn == 5 ? ((sDraw(o, 0) & 1) ? 3 : 4) : 3;
        sNewMode(o, row, mode, row->nStart[5]);
    }
    const std::int32_t m = o->mode;
    const bool running = fn == 4 ? m == 3 : fn == 5 ? (m == 3 || m == 4) : m >= 3;
    if (running && m < OBJECT_MODES)
    {
        const std::int32_t end = row->dwFrameCnt[m] - kFrame;
        if (fn == 6 ? o->animPos == end : o->animPos >= end)
            sNewMode(o, row, 0, row->nStart[0]);
    }
    UnitFxAmbient(o);
    return 0;
}

// 7 and 10: a blink of mode 1 between rests in mode 0.
int sBlink(CUnit* o, const ObjectsRecord* row, std::uint32_t rest, std::uint32_t spread, std::uint32_t shown)
{
    const std::uint32_t now = GetTickCount();
    if (now <= o->lastInteraction)
        return 1;
    if (o->mode != 0)
    {
        o->lastInteraction = now + rest + sDraw(o, spread);
        sNewMode(o, row, 0, o->animPos);
    }
    else
    {
        o->lastInteraction = now + shown;
        sNewMode(o, row, 1, row->nStart[1]);
    }
    return 1;
}

int sDespawnFar(CUnit* o)
{
    const std::uint32_t now = GetTickCount();
    if (o->lastInteraction == 0)
    {
        o->lastInteraction = now ? now : 1;
        return 1;
    }
    if (now - o->lastInteraction < 1001)
        return 1;
    const CUnit* p = GetPlayerUnit();
    const std::int32_t dx = p ? std::abs(p->x - o->x) : 0, dy = p ? std::abs(p->y - o->y) : 0;
    // Only the client's own units go: a server's unit waits for the server.
    if (p && (dx > dy ? dx : dy) >= 26 && (o->flags1 & CUNIT_F1_LOCAL))
    {
        RemoveClientUnit(o->id, o->type);
        return 0;
    }
    o->lastInteraction = now;
    return 1;
}

// Every half second of the tick clock.
bool sHalfSecond(CUnit* o)
{
    const std::uint32_t now = GetTickCount();
    if (now - o->lastInteraction < 500)
        return false;
    o->lastInteraction = now;
    return true;
}

int sRunClientFn(CUnit* o, const ObjectsRecord* row)
{
    constexpr std::int32_t kBlinkOverlay = 72, kAmbientSound = 2505;
    switch (row->nClientFn)
    {
    case 2:
        return sRandomIdle(o, row);
    case 3:
        sRandomIdle(o, row);
        UnitFxAmbient(o);
        return 1;
    case 4:
    case 5:
    case 6:
        return sTimedAnim(o, row, row->nClientFn);
    case 7:
        return sBlink(o, row, 4500, 3000, 10000);
    case 8:
        if (o->mode != 0 && sQuest.preloadMonster211)
            sQuest.preloadMonster211();
        return 1;
    case 9:
        return sDespawnFar(o);
    case 10:
        return sBlink(o, row, 2500, 5000, 3000);
    case 12:
        if (o->mode != 0 && sQuest.preloadMonsters537)
            sQuest.preloadMonsters537();
        return 1;
    case 14:
        if (sHalfSecond(o))
            ObjectUpdateEnvLight(o, 0);
        return 1;
    case 15:
        if (sHalfSecond(o))
        {
            if (o->mode != 0)
                GfxRemoveUnitOverlay(o, kBlinkOverlay);
            else if (!GfxHasUnitOverlay(o, kBlinkOverlay))
                GfxAddUnitOverlay(o, kBlinkOverlay, 3, 0, 0, 0, 0, 0);
        }
        return 1;
    case 16:
        if (o->mode == 1 && o->animPos == row->nStart[1] * kFrame)
            sNewMode(o, row, 2, 0);
        return 1;
    case 17:
        // Objects stand still: their position is the static one.
        if (sQuest.spawnRequested && sQuest.spawnRequested() && sQuest.spawnAlive && !sQuest.spawnAlive() &&
            sQuest.spawnCritters)
            sQuest.spawnCritters(o->x, o->y);
        return 1;
    case 18:
        if (GetTickCount() > o->lastInteraction)
        {
            if (sDraw(o, 100) <= 9)
                UnitFxSound(kAmbientSound, o, 0);
            o->lastInteraction = GetTickCount() + sDraw(o, 60) * 1000;
        }
        return 1;
    default:
        // 0, 1 and 11 do nothing; the quest approach (13) waits for the quest flags it reads.
        return 1;
    }
}
} // namespace

void ObjectSetQuestHooks(const CObjectQuestHooks* hooks) { sQuest = hooks ? *hooks : CObjectQuestHooks{}; }

int ObjectRunClientFn(CUnit* object)
{
    const ObjectsRecord* row = object ? sRow(object) : nullptr;
    if (!row || row->nClientFn >= OBJECT_CLIENT_FNS)
        return row ? sRefuse(object, "a client function of 19 or more") : 0;
    return row->nClientFn ? sRunClientFn(object, row) : 1;
}

void ObjectUpdateFrame(CUnit* object)
{
    const ObjectsRecord* row = object ? sRow(object) : nullptr;
    if (!row || object->mode < 0 || object->mode >= OBJECT_MODES)
        return;
    sAnimate(object, row);
    // The client's own objects run their function in the local table's follow-up step.
    const bool local = object->flags1 & CUNIT_F1_LOCAL;
    // A door's modes are the server's and its own opening and closing; a function would break
    // them (the sample's door row names one).
    if (!row->nIsDoor && (row->nClientFn >= 4 || local))
    {
        const std::uint32_t id = object->id, type = object->type;
        const int result = ObjectRunClientFn(object);
        if (local && FindClientUnit(id, type) != object)
            return; // it removed itself
        if (result == 1)
            UnitFxAmbient(object);
        return;
    }
    UnitFxAmbient(object);
}

bool ObjectShrineOverlays(const CUnit* object, std::int32_t* a, std::int32_t* b)
{
    const ObjectsRecord* row = object ? sRow(object) : nullptr;
    if (!row || object->mode != 0)
        return false;
    const int code = sShrineCode(object, row);
    if (code < 0 || code >= kShrineCodes || !kShrines[code].overlays)
        return false;
    *a = kShrines[code].a;
    *b = kShrines[code].b;
    return true;
}

void ObjectPlaceCollision(CUnit* object)
{
    const ObjectsRecord* row = object ? sRow(object) : nullptr;
    if (row && object->mode >= 0 && object->mode < OBJECT_MODES && row->nHasCollision[object->mode])
        sFootprint(object, row, true);
}

void ObjectReleaseCollision(CUnit* object)
{
    if (const ObjectsRecord* row = object ? sRow(object) : nullptr)
        sFootprint(object, row, false);
}

const CObjectCounts& CObjectGetCounts() { return sCounts; }
void CObjectResetCounts() { sCounts = CObjectCounts{}; }

int ObjectUpdateEnvLight(CUnit* object, std::uint32_t period)
{
    const ObjectsRecord* row = object ? sRow(object) : nullptr;
    if (!row || !row->nEnvEffect)
        return 0;
    if (period > 3)
        return sRefuse(object, "a day period above 3");
    const std::int32_t from = object->mode;
    if (period >= 1 && object->mode == 0)
        object->mode = 1;
    else if (period == 0 && (object->mode == 1 || object->mode == 2))
        object->mode = 0;
    if (object->mode != from)
    {
        object->animPos = 0;
        if (object->mode < OBJECT_MODES && row->nSelectable[object->mode])
            object->flags1 |= CUNIT_F1_SELECTABLE;
        else
            object->flags1 &= ~CUNIT_F1_SELECTABLE;
    }
    return period >= 1 || object->mode != from ? 1 : 0;
}

std::int32_t ObjectGetLightRadius(const CUnit* object)
{
    const ObjectsRecord* row = object ? sRow(object) : nullptr;
    if (!row || object->mode < 0 || object->mode >= OBJECT_MODES)
        return 0;
    return row->nLit[object->mode];
}

namespace
{
struct Voice
{
    std::int32_t greeting, second, dayBase, farewell;
    std::int32_t last = 0;
    std::uint32_t lastFrame = 0;
};
Voice sVoices[28] = {
    {3480, 3482, 3485, 3484}, {3523, 3525, 3528, 3527}, {3571, 3573, 3576, 3575}, {3613, 3615, 3618, 3617},
    {3644, 3647, 3649, 3644}, {3737, 3739, 3743, 3742}, {3776, 3779, 3782, 3781}, {3811, 3814, 3816, 3811},
    {3844, 3847, 3850, 3849}, {3877, 3880, 3883, 3882}, {3910, 3913, 3917, 3916}, {3949, 3951, 3954, 3953},
    {3989, 3991, 0, 3989},    {3992, 3993, 3995, 3994}, {4043, 4045, 0, 4043},    {4049, 4051, 4054, 4053},
    {4077, 4079, 4082, 4081}, {4118, 4120, 4123, 4122}, {4150, 4152, 4155, 4154}, {4217, 4219, 4221, 4220},
    {4248, 4250, 4252, 4251}, {4303, 4305, 4306, 4303}, {0, 4320, 4324, 4323},    {0, 4382, 4386, 4385},
    {0, 4563, 4567, 4566},    {0, 4489, 4493, 4492},    {0, 4449, 4453, 4452},    {0, 4533, 4537, 4536},
};
Seed sVoiceSeed{1, SEED_START_HIGH};

Voice* sVoiceOf(std::uint32_t cls)
{
    static constexpr std::pair<std::uint32_t, int> kClasses[] = {
        {148, 0},  {254, 1},  {252, 2},  {176, 3},  {146, 4},  {244, 4},  {245, 4},  {246, 4},  {265, 4},
        {520, 4},  {154, 5},  {177, 6},  {199, 7},  {178, 8},  {200, 9},  {147, 10}, {198, 11}, {257, 12},
        {253, 13}, {405, 14}, {201, 15}, {150, 16}, {202, 17}, {210, 18}, {297, 19}, {255, 20}, {251, 21},
        {521, 21}, {155, 22}, {175, 22}, {512, 23}, {515, 24}, {513, 25}, {511, 26}, {514, 27}};
    for (const auto& [c, record] : kClasses)
        if (c == cls)
            return &sVoices[record];
    return nullptr;
}
} // namespace

std::int32_t NpcChooseVoiceSound(const CUnit* npc, int kind, std::uint32_t period, std::uint32_t frame)
{
    Voice* v = npc ? sVoiceOf(npc->classId) : nullptr;
    if (!v)
        return 0;
    if (kind == 2)
        return v->farewell;
    std::int32_t sound = 0;
    for (int tries = 0; tries < 20; ++tries)
    {
        sound = v->greeting;
        if (kind == 0 && v->second && SeedRandom(&sVoiceSeed, 2) == 0)
            sound = v->second;
        if (v->dayBase && !(sound && SeedRandom(&sVoiceSeed, 3) != 0))
            sound = v->dayBase + (period == 1 ? 0 : period == 2 || period == 3 ? 1 : 2);
        if (sound != v->last)
            break;
    }
    v->last = sound;
    v->lastFrame = frame;
    return sound;
}

void NpcVoicesReset()
{
    for (Voice& v : sVoices)
        v.last = 0, v.lastFrame = 0;
}
