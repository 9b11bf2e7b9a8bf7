/*
 * Reports which sprites make up the player unit in its shown mode. The verb reads the mode, takes
 * that mode's component file, and for each layer builds the draw request that would draw it and
 * asks the sprite cache for a frame. Tokens are turned into text by the composit table.
 */
#include "app/looks_play.h"

#include <string>

#include "client/looks/draw_request.h"
#include "client/looks/unit_gfx_info.h"
#include "client/units/unit_store.h"
#include "gfx/sprites/cof_file.h"
#include "gfx/sprites/sprite_cache.h"
#include "shell/play/play.h"
#include "tables/composit.h"

namespace
{
std::string sName(std::uint32_t code)
{
    char part[5] = {};
    CompositGetNamePart(code, part);
    return part;
}

bool sNoWords(PlayStep* step, std::string* reason)
{
    if (step->words.empty())
        return true;
    *reason = "takes nothing";
    return false;
}

PlayStepResult sLooksPump(PlayStep*, std::string* reason)
{
    CUnit* hero = GetPlayerUnit();
    if (!hero)
    {
        *reason = "no player unit";
        return PLAY_STEP_FAILED;
    }
    const std::int32_t mode = GfxShownMode(hero);
    PlayPrint(("looks " + sName(GfxModeToken(hero->type, mode)) + " " + sName(GfxGetUnitWeaponClass(hero, mode)))
                  .c_str());
    const CofFile* cof = GfxGetModeCof(hero, mode);
    int listed = 0;
    // Without a component file the loop does not run, and the step still succeeds with "looks 0".
    for (int i = 0; cof && i < cof->layers; ++i)
    {
        const std::int32_t component = CofGetLayer(*cof, i).component;
        // A layer for which no request can be built is passed over and not counted, so the total
        // can be below the file's layer count.
        DrawRequest r{};
        if (!GfxBuildUnitDrawRequest(&r, hero, 0, 0, nullptr, component, mode))
            continue;
        // A synchronous load: the answer is whether the archive holds the sprite at all.
        const bool found = SpriteCacheIsReady() && SpriteCacheGetFrame(&r, FALSE, FALSE);
        // "missing" is also printed while the sprite cache is not ready, because the frame is then
        // not asked for.
        PlayPrint(("look " + sName(r.component) + " " + sName(r.style) + (found ? " drawn" : " missing")).c_str());
        ++listed;
    }
    PlayPrint(("looks " + std::to_string(listed)).c_str());
    return PLAY_STEP_DONE;
}

const PlayVerb kLooks{"looks", "looks", sNoWords, sLooksPump};
} // namespace

void AppRegisterLooksPlayVerbs() { PlayRegisterVerb(&kLooks); }
