/*
 * Runs rain, snow, splashes, bubbles and lightning around the player from fixed pools in one
 * shared state object. A step, made at most once per game frame, notices a level change, moves the
 * drops, walks a four-state cycle that sets how many should be live, and tops the pool up to that
 * number. The view origin has to be set before the step for its scroll to count. Drawing reads the
 * pools, but also counts down the lightning flash and, in the perspective view, frees splashes
 * that leave the screen. Screen, palette, level and drawing calls go through replaceable hooks
 * with engine defaults.
 */
#include "client/draw/weather.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "client/draw/weather_cels.h"
#include "client/act/game_act.h"
#include "client/act/game_clock.h"
#include "client/skills/client_skills.h"
#include "client/units/unit_store.h"
#include "gamesound/sound_instances.h"
#include "gfx/gfx_front.h"
#include "gfx/render_options.h"
#include "levels/drlg/drlg.h"
#include "levels/environment.h"
#include "tables/levels.h"
#include "tables/seed.h"
#include "util/gamma.h"

namespace
{
constexpr std::int32_t kThunderSound = 202;
constexpr int kRamp = 12;

// Rain and snow share the drops and differ by the snow flag. The cycle (none, rising, full,
// falling) lives in state, timer and length, counted in steps and not in drawn frames.
struct Weather
{
    WeatherDrop drops[WEATHER_DROPS];
    WeatherSplash splashes[WEATHER_SPLASHES];
    WeatherSplash bubbles[WEATHER_BUBBLES];
    bool snow = false, bigFlakes = false, forcedFull = false;
    std::int32_t state = 0, timer = 0, length = 0;
    std::int32_t target = 0, maximum = 0;
    float intensity = 0;
    // Wind is an angle with 512 to the turn, so 128 sends a drop straight down. windBase and
    // windRange bound the next target in snow; rain rolls 92 to 162.
    std::int32_t wind = 128, windTarget = 128, windTimer = 0, windBase = 42, windRange = 170;
    std::uint32_t lastFrame = 0;
    std::int32_t sway = 0;
    bool lastRain = false, lastMud = false;
    bool lightning = false;
    std::int32_t flash = 0, phase = 0, lightningDelay = 0;
    bool thunder = true;
    bool windRandomised = false;
    // Lengths of states 0 to 3 in steps: the base plus a roll over the range, so state 3 lasts 125
    // plus a roll over 50. ParticleInitWeather sets base[2] by act.
    std::int32_t base[4] = {7500, 250, 3000, 125}, range[4] = {7500, 250, 3000, 50};
    // Rows 0 to 2 colour rain by time of day, row 3 snow in software mode and row 4 snow in
    // hardware mode. They stay zero until sMakeRamps has run.
    std::uint8_t ramp[5][kRamp] = {};
    std::int32_t originX = 0, originY = 0, lastOriginX = 0, lastOriginY = 0;
    bool originKnown = false;
    std::int32_t levelSeen = -1;
} s;

// Kept outside Weather, so a reset of s leaves the hooks in place. A null hook selects the
// default.
WeatherWorld sWorld{};

// ---- the world's defaults ----
void sScreen(int* w, int* h)
{
    if (sWorld.screenSize)
        return sWorld.screenSize(w, h);
    *w = 640, *h = 480;
    if (VrGfxHasRenderer())
        VrGfxGetScreenSize(w, h);
}
std::uint32_t sTimeOfDay()
{
    // Capped at 3 because the result indexes the four alphas of a snowflake.
    if (sWorld.timeOfDay)
        return std::min<std::uint32_t>(sWorld.timeOfDay(), 3);
    DungeonAct* act = ClientGetAct();
    std::uint32_t units = 0;
    return act ? std::min<std::uint32_t>(EnvGetTimeOfDay(act, &units), 3) : 0;
}
int sNearest(int r, int g, int b)
{
    // The palette's nearest colour comes from the UI library through the composition.
    return sWorld.nearestColour ? sWorld.nearestColour(r, g, b) : 255;
}
int sCelFrames(int cel) { return sWorld.celFrames ? sWorld.celFrames(cel) : WeatherCelFrames(cel); }
// By default the drops are drawn only at light quality 0; their steps run regardless.
bool sDropsDrawn() { return sWorld.dropsDrawn ? sWorld.dropsDrawn() : VrGfxGetLightQuality() == 0; }
// Without the world's answer the view is the flat one and the pools live in screen pixels.
bool sPerspective() { return sWorld.perspective && sWorld.perspective(); }
int sPanelMode() { return sWorld.panelMode ? sWorld.panelMode() : 0; }
int sFps() { return sWorld.framesPerSecond ? sWorld.framesPerSecond() : 25; }

CUnit* sPlayer() { return GetPlayerUnit(); }
bool sRain(std::int32_t level)
{
    return sWorld.levelRain ? sWorld.levelRain(level) : DataTblsGetLevelRain(level) != 0;
}
bool sMud(std::int32_t level)
{
    return sWorld.levelMud ? sWorld.levelMud(level) : DataTblsGetLevelMud(level) != 0;
}
// Rolls advance the player's own seed, so callers check for a player first, and an added or
// removed roll shifts the ones after it.
Seed* sSeed() { return ClientSkillsUnitSeed(sPlayer()); }
// A step of the player's seed; the low word.
std::uint32_t sDraw() { return SeedStep(sSeed()); }
// Gives 0 to n - 1; for n of 0 or less it gives 0 and leaves the seed alone.
std::int32_t sMod(std::int32_t n)
{
    return n > 0 ? static_cast<std::int32_t>(sDraw() % static_cast<std::uint32_t>(n)) : 0;
}
std::int32_t sBelow(std::int32_t n) { return SeedRandom(sSeed(), n); }

std::int32_t sLevel()
{
    const CUnit* p = sPlayer();
    return p ? p->levelId : 0;
}
std::int32_t sActIndex() { return DrlgGetActFromLevelId(sLevel()); }

template <int N>
int sCount(const WeatherDrop (&pool)[N])
{
    int n = 0;
    for (const auto& d : pool)
        n += d.used != 0;
    return n;
}
template <int N>
int sCount(const WeatherSplash (&pool)[N])
{
    int n = 0;
    for (const auto& d : pool)
        n += d.used != 0;
    return n;
}
template <typename T, int N>
void sEmpty(T (&pool)[N])
{
    for (auto& r : pool)
        r = T{};
}

void sLightningOff() { s.lightning = false; }

// Takes the first free record. False means the pool is full, which also ends the top-up loop of
// the step.
bool sSpawnDrop()
{
    WeatherDrop* d =
        std::find_if(std::begin(s.drops), std::end(s.drops), [](const WeatherDrop& r) { return !r.used; });
    if (d == std::end(s.drops))
        return false;
    int W = 0, H = 0;
    sScreen(&W, &H);
    *d = WeatherDrop{};
    d->used = 1;
    d->x = sBelow(W);
    const std::int32_t span = H - 87;
    d->endY = span < 1 ? 40 : 40 + sBelow(span);
    // Starting heights spread from 20 rows above the screen to the landing row, so drops spawned
    // together do not fall as one front.
    d->y = sBelow(d->endY + 20) - 20;
    d->phase = static_cast<std::int32_t>(sDraw() & 511);
    // Landing row as depth, from 0 at row 40 towards 1 at the bottom: lower drops are longer and
    // faster. On 480 rows the span is 393, so landing row 236 gives about 0.499, a rain length of
    // 7 and a step of 22.
    const float f = span >= 1 ? static_cast<float>(d->endY - 40) / static_cast<float>(span) : 0.0f;
    const std::uint32_t t = sTimeOfDay();
    if (!s.snow)
    {
        const std::int32_t c = sMod(kRamp);
        const int ramp = t == 0 ? 0 : t == 2 ? 2 : 1;
        d->colour = s.ramp[ramp][c];
        d->alpha = t == 0 ? 127 : 255;
        d->length = static_cast<std::int32_t>(f * 8) + 4;
        d->step = static_cast<std::int32_t>(f * 15) + 15;
        d->linger = 3;
        return true;
    }
    static constexpr std::uint8_t kAlpha[4] = {200, 160, 80, 160};
    d->alpha = kAlpha[t];
    d->linger = 1;
    d->step = static_cast<std::int32_t>(f * 28) + 8;
    // The same depth in whole numbers: row 236 on 480 rows gives 1372 / 393 = 3, or 4 with big
    // flakes. For snow, length then holds a row of kFlake and not a length in pixels.
    std::int32_t shape = span >= 1 ? (d->endY * 7 - 280) / span : 0;
    shape = std::clamp(shape + (s.bigFlakes ? 1 : 0), 0, 7); // shapes 0-7 only
    d->length = shape;
    const int mode = VrGfxIsHardwareMode();
    // The divisor dims flakes by time of day: shape 4 picks entry 6 at time 0, entry 1 at time 2
    // and entry 3 otherwise. Hardware mode keeps the first divisor, so there only alpha follows
    // the time.
    const std::int32_t at = t == 0 ? (12 * shape) / 8 : t == 2 ? (12 * shape) / 32 : (12 * shape) / 16;
    d->colour = mode ? s.ramp[4][std::min((12 * shape) / 8, kRamp - 1)] : s.ramp[3][std::min(at, kRamp - 1)];
    return true;
}

void sAdd(WeatherSplash* pool, int n, std::int32_t sx, std::int32_t sy, std::int32_t x16, std::int32_t y16,
          bool bubble)
{
    if (!sPlayer())
        return;
    WeatherSplash* r = std::find_if(pool, pool + n, [](const WeatherSplash& w) { return !w.used; });
    // With no free record the request is dropped; running splashes are not replaced.
    if (r == pool + n)
        return;
    *r = WeatherSplash{};
    r->used = 1;
    if (sPerspective())
    {
        // Positions here carry 16 fraction bits and are projected when drawn. The scatter is 0 to
        // 4 whole units, moved to -2 to 2 for bubbles.
        r->x = x16 + (sMod(5) << 16);
        r->y = y16 + (sMod(5) << 16);
        if (bubble)
            r->x -= 2 << 16, r->y -= 2 << 16;
    }
    else
    {
        // Scatters over a diamond around sx: h is half its width at row v, so v = 0 gives 0, v =
        // 40 gives 80 and v = 79 gives 2.
        const std::int32_t v = sMod(80), h = 80 - 2 * std::abs(v - 40);
        r->x = sx - h + sBelow(2 * h);
        r->y = sy + v - (bubble ? 30 : 0);
    }
    // Splashes use cel 2 or 3. Bubbles store 2, and stepping and drawing add 4 to reach cel 6.
    r->cel = bubble ? 2 : (sDraw() & 1) | 2;
    r->delay = 2;
}

void sStepPool(WeatherSplash* pool, int n, bool bubbles, std::int32_t dx, std::int32_t dy)
{
    const bool flat = !sPerspective();
    for (int i = 0; i < n; ++i)
    {
        WeatherSplash& r = pool[i];
        if (!r.used)
            continue;
        // Flat positions are screen pixels, so they move against the scroll to stay on their spot
        // of ground.
        if (flat)
            r.x -= dx, r.y -= dy;
        // The delay of 2 advances the frame on every second step, so a cel with 5 frames frees its
        // record on the tenth.
        if (--r.delay > 0)
            continue;
        ++r.frame;
        r.delay = 2;
        if (static_cast<std::int32_t>(r.frame) >= sCelFrames(static_cast<int>(r.cel) + (bubbles ? 4 : 0)))
            r = WeatherSplash{};
    }
}

// Finds the strip the panels leave free and the shift that carries pool positions into it. On 640
// by 480, mode 2 gives columns 320 to 639 and shift 160, mode 1 gives 0 to 319 and shift -160; the
// bottom is 433.
void sBand(int* left, int* right, int* shift, int* bottom)
{
    int W = 0, H = 0;
    sScreen(&W, &H);
    const int q = W / 4;
    *left = 0, *right = W, *shift = 0, *bottom = H - 47;
    if (sPanelMode() == 2)
        *left = 2 * q, *shift = q;
    else if (sPanelMode() == 1)
        *right = W - 2 * q, *shift = -q;
}

void sDrawPool(WeatherSplash* pool, int n, bool bubbles)
{
    int left, right, shift, bottom;
    sBand(&left, &right, &shift, &bottom);
    for (int i = 0; i < n; ++i)
    {
        WeatherSplash& r = pool[i];
        if (!r.used)
            continue;
        int x = r.x + shift, y = r.y;
        if (sPerspective())
        {
            // A splash out of range or outside the strip is given up for good here, while the flat
            // branch only skips it, so it can scroll back while its frames last.
            if (!VrGfxIsInPerspectiveRange(r.x, r.y) || !VrGfxProjectPoint(r.x, r.y, 0, &x, &y) || x < left ||
                x >= right || y < 0 || y >= bottom)
            {
                r = WeatherSplash{};
                continue;
            }
        }
        else if (x < left || x >= right || y < 0 || y >= bottom)
            continue;
        const int cel = static_cast<int>(r.cel) + (bubbles ? 4 : 0);
        if (sWorld.drawCel)
            sWorld.drawCel(cel, static_cast<int>(r.frame), x, y);
        else
            WeatherCelDraw(cel, static_cast<int>(r.frame), x, y);
    }
}

void sLine(int x1, int y1, int x2, int y2, int colour, int alpha)
{
    if (sWorld.drawLine)
        sWorld.drawLine(x1, y1, x2, y2, colour, alpha);
    else if (VrGfxHasRenderer())
        VrGfxDrawLine(x1, y1, x2, y2, colour, alpha);
}

void sMakeRamps()
{
    for (int i = 0; i < kRamp; ++i)
    {
        // The offsets keep the channels in range without a clamp: k reaches 73, so the brightest
        // entry is 170 + 73 = 243. Rain rows darken with the index and snow rows brighten.
        const int k = (80 * i) / 12, m = (40 * i) / 12, n = 2 * i;
        s.ramp[0][i] = static_cast<std::uint8_t>(sNearest(98 - k, 123 - k, 98 - k));
        s.ramp[1][i] = static_cast<std::uint8_t>(sNearest(45 - m, 55 - m, 45 - m));
        s.ramp[2][i] = static_cast<std::uint8_t>(sNearest(25 - n, 30 - n, 25 - n));
        s.ramp[3][i] = static_cast<std::uint8_t>(sNearest(120 + k, 120 + k, 120 + k));
        s.ramp[4][i] = static_cast<std::uint8_t>(sNearest(170 + k, 170 + k, 170 + k));
    }
}

// The player's entry into a level: the weather decides again.
void sNoticeLevel()
{
    const std::int32_t level = sLevel();
    if (level == s.levelSeen)
        return;
    const bool first = s.levelSeen < 0;
    s.levelSeen = level;
    // The first level after a reset also builds the colour ramps; later ones clear the splashes
    // and bubbles and decide again.
    if (first)
        ParticleInitWeather(level);
    else
        ParticleResetEnvironment(1);
}
} // namespace

void ParticleSetWeatherWorld(const WeatherWorld& world) { sWorld = world; }
const WeatherWorld& ParticleGetWeatherWorld() { return sWorld; }

void ParticleCreatePools()
{
    const WeatherWorld keep = sWorld;
    // This also returns levelSeen to -1 and lastFrame to 0, so the next step initialises afresh
    // and a restarted frame count is accepted.
    s = Weather{};
    sWorld = keep;
}
void ParticleDestroyPools() { ParticleCreatePools(); }
void ParticleFreeWeatherCels() { WeatherCelsFree(); }

void ParticleRandomizeWind()
{
    // Without a player there is no seed to roll from, so the middles of the ranges below stand in.
    if (!sPlayer())
    {
        s.windTimer = 312, s.lightningDelay = 1250, s.wind = s.windTarget = 127;
        return;
    }
    s.windTimer = sMod(375) + 125;
    s.lightningDelay = sMod(1500) + 500;
    s.wind = s.windTarget = sMod(71) + 92;
}

void ParticleSetSnowMode(bool snow, bool force)
{
    if (snow)
        sLightningOff();
    else
        s.forcedFull = false;
    // An unchanged mode keeps its falling drops unless forced. A change must empty them, since
    // length means pixels in rain and a flake row in snow: a rain length of 11 has no flake to
    // draw.
    if (s.snow == snow && !force)
        return;
    sEmpty(s.drops);
    s.snow = snow;
}

// With decide at 0, as at the start of each rise, act index 4 may turn to rain, and drops survive
// if the mode stays. Non-zero, as on level entry, gives snow there and clears the drops.
void ParticleDecideLevelWeather(int decide)
{
    const CUnit* p = sPlayer();
    if (!p || !p->room)
        return;
    const std::int32_t level = sLevel();
    if (sActIndex() != 4)
    {
        ParticleSetSnowMode(false, false);
        ParticleRandomizeWind();
        return;
    }
    ParticleRandomizeWind();
    // A level not listed below keeps the current bigFlakes and a chance of 0, so it snows.
    std::int32_t chance = 0;
    bool forced = false;
    if (level == 117)
        s.bigFlakes = true;
    else if (level == 120 || level == 121)
        s.bigFlakes = true, forced = true;
    else if (level >= 109 && level <= 112)
        s.bigFlakes = false, chance = 25;
    // Rolled even when decide makes the result unused, so the seed advances either way. A chance
    // of 25 turns 0 to 24 into rain.
    const std::uint32_t v = sDraw();
    if (decide == 0 && static_cast<std::int32_t>(v % 100) < chance)
    {
        ParticleSetSnowMode(false, false);
        return;
    }
    // While this is set, ParticleSetWeatherState refuses states other than 2.
    s.forcedFull = forced;
    if (forced)
        ParticleSetWeatherState(2);
    ParticleSetSnowMode(true, decide != 0);
}

void ParticleInitWeather(std::int32_t levelId)
{
    s.levelSeen = levelId;
    ParticleDecideLevelWeather(1);
    if (!s.windRandomised)
    {
        s.windRandomised = true;
        ParticleRandomizeWind();
    }
    const std::int32_t act = DrlgGetActFromLevelId(levelId);
    s.base[2] = act == 2 || act == 4 ? 9000 : 3000;
    sMakeRamps();
    s.intensity = 0;
}

void ParticleResetEnvironment(int decide)
{
    sEmpty(s.splashes);
    sEmpty(s.bubbles);
    if (decide)
        ParticleDecideLevelWeather(decide);
}

void ParticleSetWeatherState(std::int32_t state)
{
    // The refusal under forcedFull lets the cycle's timer run out and renew itself without ending
    // the full weather.
    if (state < 0 || state > 3 || (s.forcedFull && state != 2) || !sPlayer())
        return;
    s.state = state;
    const std::int32_t level = sLevel();
    switch (state)
    {
    case 0:
        // Live drops are not cleared: they finish their fall and are no longer replaced.
        s.target = 0;
        break;
    case 1:
        // Each rise decides between rain and snow anew, then picks its peak of 32 to 255 drops.
        ParticleDecideLevelWeather(0);
        s.maximum = sMod(224) + 32;
        break;
    case 2:
        // The listed levels roll a new peak here instead of keeping that of the rise, so the
        // target can jump. Level 117 takes 32 to 143, levels 109 to 112 take 32 to 87.
        if (level == 117)
            s.windBase = 170, s.windRange = 56, s.maximum = sMod(112) + 32, s.target = s.maximum;
        else if (level == 120 || level == 121)
        {
            s.windBase = 28, s.windRange = 28, s.wind = s.windTarget = 28;
            s.maximum = s.target = 256;
        }
        else if (level >= 109 && level <= 112)
            s.windBase = 42, s.windRange = 170, s.maximum = sMod(56) + 32, s.target = s.maximum;
        else
        {
            s.target = s.maximum;
            sLightningOff();
        }
        break;
    default:
        sLightningOff();
        break;
    }
}

void ParticleSetViewOrigin(std::int32_t x, std::int32_t y) { s.originX = x, s.originY = y; }

void ParticleUpdateWeather()
{
    CUnit* player = sPlayer();
    if (!player)
        return; // the weather holds still
    sNoticeLevel();
    const bool rain = sRain(sLevel()), mud = sMud(sLevel());
    // Done ahead of the frame check, so the old level's drops go even when this call makes no
    // step.
    if (!rain && s.lastRain)
    {
        sEmpty(s.drops);
        sEmpty(s.splashes);
    }
    if (!mud && s.lastMud)
        sEmpty(s.bubbles);
    s.lastRain = rain, s.lastMud = mud;
    const std::uint32_t frame = sWorld.frame ? sWorld.frame() : GetGameFrameCount();
    // Repeated calls within a game frame stop here without recording the origin, so the next step
    // still sees the whole scroll.
    if (frame <= s.lastFrame)
        return;
    s.lastFrame = frame;
    // The first step has no earlier origin to compare with and counts as no scroll.
    const std::int32_t dx = s.originKnown ? s.originX - s.lastOriginX : 0;
    const std::int32_t dy = s.originKnown ? s.originY - s.lastOriginY : 0;
    s.lastOriginX = s.originX, s.lastOriginY = s.originY, s.originKnown = true;
    // On a dry level the cycle, the wind and the lightning delay stand still.
    if (!rain)
    {
        s.intensity = 0;
        if (mud)
            sStepPool(s.bubbles, WEATHER_BUBBLES, true, dx, dy);
        return;
    }
    int W = 0, H = 0;
    sScreen(&W, &H);
    int live = sCount(s.drops);
    // Rain speeds up from 0.85 with intensity, reaching 1.0 at 256 drops. Snow slows as the wind
    // nears vertical, but never below a quarter of its step.
    const float factor = s.snow ? std::max(std::fabs(TableCos(s.wind)), 0.25f) : 0.85f + 0.15f * s.intensity;
    for (WeatherDrop& d : s.drops)
    {
        if (!d.used)
            continue;
        const std::int32_t step = static_cast<std::int32_t>(static_cast<float>(d.step) * factor);
        // endY stays a fixed screen row, so scrolling alone can carry a drop to its landing.
        d.y += static_cast<std::int32_t>(TableSin(s.wind) * static_cast<float>(step)) - dy;
        std::int32_t mx = static_cast<std::int32_t>(static_cast<float>(step) * TableCos(s.wind));
        if (d.y > d.endY || d.landed)
        {
            d.landed = 1;
            // A linger of 3 holds a landed raindrop for three steps and frees it on the fourth; a
            // flake with 1 goes on the second.
            if (d.linger == 0)
            {
                d = WeatherDrop{};
                --live;
                // Replacing at once holds the count; after the target sinks, the surplus drains as
                // drops land. The first free record is this one or an earlier one, so the new drop
                // is not moved in this pass.
                if (live < s.target && sSpawnDrop())
                    ++live;
                continue;
            }
            d.step = 0;
            --d.linger;
            mx = 0;
        }
        else if (s.snow)
            mx += static_cast<std::int32_t>(2 * TableSin((((s.sway << 9) / 25) + d.phase) & 511));
        d.x += mx - dx;
        // The remainder keeps the sign of d.x, so W is added: -5 on a width of 640 becomes 635.
        if (W > 0)
            d.x = ((d.x % W) + W) % W;
    }
    // Each step moves the sway by 512 / 25, a full swing in 25 steps; each flake's own phase keeps
    // them from swinging together.
    ++s.sway;
    sStepPool(s.splashes, WEATHER_SPLASHES, false, dx, dy);
    if (s.forcedFull && s.state != 2)
        ParticleSetWeatherState(2);
    else
    {
        // A reset leaves state 0 with timer 0, so the first step goes straight on to state 1.
        if (s.timer == 0)
        {
            const std::int32_t next = (s.state + 1) % 4;
            const std::int32_t len = s.base[next] + sBelow(s.range[next]);
            s.timer = s.length = len;
            ParticleSetWeatherState(next);
        }
        // Counted down before the sums, so a rise ends exactly at the maximum and a fall at 0.
        // With length 250 and maximum 100, timer 124 in a rise gives 126 * 100 / 250 = 50.
        --s.timer;
        if (s.state == 1 && s.length > 0)
            s.target = (s.length - s.timer) * s.maximum / s.length;
        else if (s.state == 3 && s.length > 0)
            s.target = s.timer * s.maximum / s.length;
    }
    s.target = std::clamp(s.target, 0, WEATHER_DROPS);
    s.intensity = static_cast<float>(s.target) / 256.0f;
    while (live < s.target && sSpawnDrop())
        ++live;
    const std::int32_t pace = s.snow ? 1 : 2;
    // The min and max stop a pace of 2 from swinging past a target at an odd distance.
    if (s.wind < s.windTarget)
        s.wind = std::min(s.wind + pace, s.windTarget);
    else if (s.wind > s.windTarget)
        s.wind = std::max(s.wind - pace, s.windTarget);
    if (--s.windTimer <= 0)
    {
        if (!s.snow)
            s.windTimer = sMod(375) + 125, s.windTarget = sMod(71) + 92;
        else
            s.windTimer = sMod(875) + 250, s.windTarget = s.windBase + sBelow(s.windRange);
    }
    // The step only starts the flash; ParticleDrawWeather counts it down and sets the next delay.
    if (s.lightning && s.lightningDelay > 0 && --s.lightningDelay == 0)
        s.flash = 1;
    if (mud)
        sStepPool(s.bubbles, WEATHER_BUBBLES, true, dx, dy);
}

void ParticleDrawSplashes()
{
    if (!sPlayer())
        return;
    sDrawPool(s.splashes, WEATHER_SPLASHES, false);
    sDrawPool(s.bubbles, WEATHER_BUBBLES, true);
}

void ParticleDrawWeather()
{
    if (!sPlayer())
        return;
    int left, right, shift, bottom;
    sBand(&left, &right, &shift, &bottom);
    if (s.lightning && s.flash != 0)
    {
        // A stroke is two flashes: the first sets a delay of 3 steps and phase 1, the second
        // returns to phase 0 with a pause of 500 to 1999 steps. The count falls per draw, not per
        // step.
        if (--s.flash == 0)
        {
            if (s.phase == 0)
                s.lightningDelay = 3, s.phase = 1;
            else
            {
                s.lightningDelay = sMod(1500) + 500, s.phase = 0;
                // Lightning enabled without thunder is silent for its first stroke only.
                if (!s.thunder)
                    s.thunder = true;
                else
                {
                    const std::int32_t delay = sMod(50) + 25;
                    const std::int32_t ox = sMod(400) - 200, oy = sMod(400) - 200;
                    if (sWorld.thunder)
                        sWorld.thunder(delay, ox, oy);
                    else if (const std::uint32_t n =
                                 PlayGameSound(kThunderSound, nullptr, static_cast<std::uint32_t>(delay), 0, 0))
                        SetSoundInstanceOffset(n, static_cast<float>(ox), static_cast<float>(oy), 0);
                }
            }
        }
        // The flash replaces the drops for this frame; at 9 frames a second or fewer the fill is
        // left out and the drops are drawn.
        if (sFps() > 9)
        {
            if (sWorld.fillWorld)
                sWorld.fillWorld(left, 0, right, bottom);
            else if (VrGfxHasRenderer())
                VrGfxFillRect(left, 0, right, bottom, 255, 5);
            return;
        }
    }
    if (!ParticleLevelHasRain() || !sDropsDrawn())
        return;
    static constexpr int kFlake[9][4] = {{0, 0, 0, 1},   {-1, -1, 0, 0}, {0, -1, 0, 1},
                                         {1, 0, -1, 1},  {1, 0, 0, 1},   {2, -1, -1, 1},
                                         {1, 1, -2, -1}, {2, 1, -2, -1}, {2, -1, -2, 2}};
    // One end inside is enough, so a line may reach a little past the strip.
    const auto inside = [&](int x, int y) { return x >= left && x < right && y >= 0 && y < bottom; };
    for (const WeatherDrop& d : s.drops)
    {
        if (!d.used)
            continue;
        if (s.snow)
        {
            // A flake is two strokes, rows length and length + 1, so shape 7 uses the last row, 8.
            for (int k = d.length; k <= d.length + 1 && k < 9; ++k)
            {
                const int x1 = d.x + kFlake[k][0] + shift, y1 = d.y + kFlake[k][1];
                const int x2 = d.x + kFlake[k][2] + shift, y2 = d.y + kFlake[k][3];
                if (inside(x1, y1) || inside(x2, y2))
                    sLine(x1, y1, x2, y2, d.colour, d.alpha);
            }
            continue;
        }
        const int x1 = d.x + shift, y1 = d.y;
        int x2 = x1, y2 = y1;
        if (!d.landed)
        {
            x2 = x1 + static_cast<int>(static_cast<float>(d.length) * TableCos(s.wind));
            // Cut at the landing row so the streak does not show below it; a landed drop keeps
            // both ends equal.
            y2 = std::min(y1 + static_cast<int>(static_cast<float>(d.length) * TableSin(s.wind)), d.endY);
        }
        if (inside(x1, y1) || inside(x2, y2))
            sLine(x1, y1, x2, y2, d.colour, d.alpha);
    }
}

void ParticleAddSplash(std::int32_t sx, std::int32_t sy, std::int32_t x16, std::int32_t y16)
{
    sAdd(s.splashes, WEATHER_SPLASHES, sx, sy, x16, y16, false);
}
void ParticleAddBubble(std::int32_t sx, std::int32_t sy, std::int32_t x16, std::int32_t y16)
{
    sAdd(s.bubbles, WEATHER_BUBBLES, sx, sy, x16, y16, true);
}

void ParticleEnableLightning(bool thunder)
{
    // A repeated call neither restarts a stroke nor changes its thunder.
    if (s.lightning)
        return;
    s.lightning = true;
    s.flash = 1, s.phase = 0;
    s.thunder = thunder;
}

void ParticleSetDropTarget(std::int32_t n)
{
    // In states 1 and 3 the next step works the target out from maximum again, so the number holds
    // as given only in states 0 and 2.
    s.maximum = s.target = std::clamp(n, 0, WEATHER_DROPS);
    s.intensity = static_cast<float>(s.target) / 256.0f;
}

bool ParticleLevelHasRain() { return sPlayer() && sRain(sLevel()); }
bool ParticleLevelHasMud() { return sPlayer() && sMud(sLevel()); }
float ParticleGetRainIntensity() { return s.intensity; }

WeatherInfo ParticleGetWeatherInfo()
{
    return WeatherInfo{
        s.snow,     s.bigFlakes,     s.forcedFull,       s.state,          s.timer,      s.length,
        s.target,   s.maximum,       s.intensity,        s.wind,           s.windTarget, s.windTimer,
        s.windBase, s.windRange,     s.lightning,        s.flash,          s.phase,      s.lightningDelay,
        s.thunder,  sCount(s.drops), sCount(s.splashes), sCount(s.bubbles)};
}
// These pointers stay good across ParticleCreatePools, which resets the pools in place. Free
// records lie among live ones, so readers must check used.
const WeatherDrop* ParticleGetDrops() { return s.drops; }
const WeatherSplash* ParticleGetSplashes() { return s.splashes; }
const WeatherSplash* ParticleGetBubbles() { return s.bubbles; }
std::int32_t ParticleGetStateBase(int state) { return state >= 0 && state < 4 ? s.base[state] : 0; }
std::int32_t ParticleGetStateRange(int state) { return state >= 0 && state < 4 ? s.range[state] : 0; }
