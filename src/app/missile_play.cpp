// `mxtool play` verbs of the client's missiles: `missile CLASS DX DY [TDX TDY]` starts one
// from the player unit as the skill effects will, `missiles` lists the live ones.
#include "app/missile_play.h"

#include <cstdlib>
#include <string>

#include "client/missiles/client_missile.h"
#include "client/units/unit_store.h"
#include "shell/play/play.h"
#include "tables/missiles.h"

namespace
{
constexpr long long kOffsetMax = 99;

// Reads through a std::int64_t because that may be a different type from long long, and a pointer
// to one does not convert to the other. On failure *out is left as it was.
bool sNumber(const std::string& word, long long lo, long long hi, long long* out)
{
    std::int64_t n = 0;
    if (!PlayReadNumber(word, lo, hi, &n))
        return false;
    *out = n;
    return true;
}

// The class is a row number or a row name; the name is looked up when the step runs.
bool sMissileParse(PlayStep* step, std::string* reason)
{
    const std::size_t n = step->words.size();
    if (n != 3 && n != 5)
    {
        *reason = "takes CLASS DX DY [TDX TDY]";
        return false;
    }
    long long v = 0;
    for (std::size_t i = 1; i < n; ++i)
    {
        if (!sNumber(step->words[i], -kOffsetMax, kOffsetMax, &v))
        {
            *reason = "offsets are numbers from -99 to 99";
            return false;
        }
        // The offsets move down by one place because word 0 is the class: "missile 12 5 -3" stores
        // 5 in value[0] and -3 in value[1]. A target, if given, goes to value[2] and value[3].
        step->value[i - 1] = v;
    }
    // The text serves only as a flag for the pump: not empty means that the two target values were
    // given.
    step->text = n == 5 ? "target" : "";
    return true;
}

PlayStepResult sMissilePump(PlayStep* step, std::string* reason)
{
    long long cls = -1;
    // A number is tried first, so a row whose name is itself a number in this range can only be
    // reached by its row number.
    if (!sNumber(step->words[0], 0, 0xFFFF, &cls))
        cls = DataTblsFindMissile(step->words[0].c_str());
    // The sign is tested before the lookup, and a number without a record fails just like an
    // unknown name.
    if (cls < 0 || !DataTblsGetMissilesRecord(static_cast<std::int32_t>(cls)))
    {
        *reason = "no missile " + step->words[0];
        return PLAY_STEP_FAILED;
    }
    CUnit* player = GetPlayerUnit();
    CUnit* m = nullptr;
    // Without a player unit nothing is created, and the step prints "missile none" but still
    // counts as done.
    if (player)
    {
        MissileCreateParams p;
        p.flags = MISSILE_F_AT_XY;
        p.owner = player;
        p.classId = static_cast<std::int32_t>(cls);
        // Offsets count from the player's position: with the player at x 100, a DX of 5 starts the
        // missile at 105.
        p.x = player->x + static_cast<std::int32_t>(step->value[0]);
        p.y = player->y + static_cast<std::int32_t>(step->value[1]);
        p.level = 1;
        if (!step->text.empty())
        {
            p.flags |= MISSILE_F_TARGET_XY;
            // The target is measured from the player too, not from the missile's starting point.
            p.targetX = player->x + static_cast<std::int32_t>(step->value[2]);
            p.targetY = player->y + static_cast<std::int32_t>(step->value[3]);
        }
        m = CreateClientMissile(p);
    }
    PlayPrint(m ? ("missile + " + std::to_string(m->id)).c_str() : "missile none");
    return PLAY_STEP_DONE;
}

bool sNoWords(PlayStep* step, std::string* reason)
{
    if (step->words.empty())
        return true;
    *reason = "takes nothing";
    return false;
}

PlayStepResult sMissilesPump(PlayStep*, std::string*)
{
    std::uint32_t count = 0;
    // The callback captures nothing, so the counter reaches it through the void pointer. It both
    // prints and counts, which keeps the total equal to the lines above it.
    CUnitForEachLocal(
        CUNIT_MISSILE,
        [](CUnit* m, void* c)
        {
        ++*static_cast<std::uint32_t*>(c);
        PlayPrint(("missile " + std::to_string(m->classId) + " " + std::to_string(m->id) + " " +
                   std::to_string(m->x) + " " + std::to_string(m->y) + " " +
                   std::to_string(ClientMissileGetCurrentFrame(m)))
                      .c_str());
        },
        &count);
    PlayPrint(("missiles " + std::to_string(count)).c_str());
    return PLAY_STEP_DONE;
}

const PlayVerb kMissile{"missile", "missile CLASS DX DY [TDX TDY]", sMissileParse, sMissilePump};
const PlayVerb kMissiles{"missiles", "missiles", sNoWords, sMissilesPump};
} // namespace

void AppRegisterMissilePlayVerbs()
{
    PlayRegisterVerb(&kMissile);
    PlayRegisterVerb(&kMissiles);
}
