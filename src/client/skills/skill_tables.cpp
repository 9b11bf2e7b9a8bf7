// The start and do tables the skills and states tables index by number, and the functions
// of the plain weapon attacks, the unsummon check and the throttled blood. A number is part
// of the data format: a function keeps its number; the class and monster effects fill the
// other entries.
#include <array>

#include "client/act/roster.h"
#include "client/skills/client_skills.h"
#include "client/skills/skill_effects.h"
#include "client/units/monster.h"
#include "client/units/unit_store.h"
#include "model/items/item_queries.h"
#include "tables/general_tables.h"

namespace
{
constexpr std::int32_t kThrowingType = 38;
constexpr std::int32_t kBloodGap = 5;
std::uint32_t sBloodMark = 0;
bool sBloodMarked = false;

CUnit* sTarget(CUnit* unit)
{
    if (unit->targetType > CUNIT_WARP || (unit->targetType == 0 && unit->targetId == 0))
        return nullptr;
    return FindUnit(unit->targetId, unit->targetType);
}

// Start 1: a bow or crossbow needs ammunition; a throwing weapon is no plain attack.
int sStartPlainAttack(CUnit* unit, std::int32_t, std::int32_t)
{
    if (ClientSkillsHasRangedWeaponClass(unit))
        return ClientSkillsHasAmmunition(unit);
    Unit* weapon = ClientSkillsGetWeaponInUse(unit);
    return weapon && ItemsCheckItemType(weapon, kThrowingType) ? 0 : 1;
}

// Start 2: a throw needs a weapon and something to throw.
int sStartThrow(CUnit* unit, std::int32_t, std::int32_t)
{
    return ClientSkillsHasAmmunition(unit) && ClientSkillsGetWeaponInUse(unit) ? 1 : 0;
}

// Start 3: only one's own pet whose pet type may be unsummoned.
int sStartUnsummon(CUnit* unit, std::int32_t, std::int32_t)
{
    CUnit* target = sTarget(unit);
    if (!target || target->type != CUNIT_MONSTER || RosterPetsGetOwnerId(target->id) != unit->id)
        return 0;
    const RosterPet* pet = RosterPetsFind(target->id);
    const PetTypeRecord* type = pet ? DataTblsGetPetTypeRecord(static_cast<std::int32_t>(pet->petType)) : nullptr;
    return type && (type->nFlags & PETTYPE_FLAG_UNSUMMON) ? 1 : 0;
}

int sStartAlways(CUnit*, std::int32_t, std::int32_t) { return 1; }

// Do 1: the ranged attack's missile by the ammunition's stats.
int sDoPlainAttack(CUnit* unit, std::int32_t skill, std::int32_t skillLevel)
{
    unit->flags1 |= CUNIT_F1_DO_DONE;
    if (!ClientSkillsHasRangedWeaponClass(unit))
        return 1;
    std::int32_t level = skillLevel;
    const std::int32_t missile = ClientSkillsGetAttackMissile(unit, skill, &level);
    if (missile > 0)
        SkillsCreateMissileAtTarget(unit, missile, skill, level);
    return 1;
}

// Do 2: the thrown weapon's own missile, always at level 1.
int sDoThrow(CUnit* unit, std::int32_t skill, std::int32_t)
{
    unit->flags1 |= CUNIT_F1_DO_DONE;
    Unit* weapon = ClientSkillsGetWeaponInUse(unit);
    if (!weapon)
        return 0;
    const std::int32_t missile = ItemsGetMissileType(weapon);
    // Row 0 is no missile: a weapon that names none throws nothing, as on the server.
    if (missile <= 0)
        return 1;
    if (ItemsCheckItemType(weapon, kThrowingType))
    {
        std::int32_t tx = 0, ty = 0;
        SkillsGetTargetPosition(unit, &tx, &ty);
        CreateMissileFromUnit(unit, missile, 0, 0, tx, ty, skill, 1, 0);
    }
    else
        SkillsCreateMissileAtTarget(unit, missile, skill, 1);
    return 1;
}

// Do 85: blood, at most once in five frames for all units together.
int sDoBlood(CUnit* unit, std::int32_t, std::int32_t)
{
    const std::uint32_t now = ClientSkillsFrame();
    if (!sBloodMarked || now > sBloodMark)
    {
        sBloodMarked = true;
        sBloodMark = now + kBloodGap;
        CMonsterBleed(unit, 1, false);
    }
    return 1;
}

// Each group fills only its own numbers; a null side is skipped by passing scratch slots.
void sFillEffects(ClientSkillFn* start, ClientSkillFn* dos)
{
    static ClientSkillFn scratchStart[CLIENT_SKILL_START_FUNCS];
    static ClientSkillFn scratchDo[CLIENT_SKILL_DO_FUNCS];
    ClientSkillFn* s = start ? start : scratchStart;
    ClientSkillFn* d = dos ? dos : scratchDo;
    for (auto fill :
         {ClientSkillsFillRangerEffects, ClientSkillsFillChargedEffects, ClientSkillsFillBerserkerEffects,
          ClientSkillsFillVolleyEffects, ClientSkillsFillMonsterEffectsFurther, ClientSkillsFillMonsterEffects,
          ClientSkillsFillGravecallerEffects, ClientSkillsFillWardenEffects, ClientSkillsFillWallRingEffects})
        fill(s, d);
}

std::array<ClientSkillFn, CLIENT_SKILL_START_FUNCS> sStart = []
{
    std::array<ClientSkillFn, CLIENT_SKILL_START_FUNCS> t{};
    t[1] = sStartPlainAttack;
    t[2] = sStartThrow;
    t[3] = sStartUnsummon;
    t[4] = sStartAlways;
    sFillEffects(t.data(), nullptr);
    return t;
}();
std::array<ClientSkillFn, CLIENT_SKILL_DO_FUNCS> sDo = []
{
    std::array<ClientSkillFn, CLIENT_SKILL_DO_FUNCS> t{};
    t[1] = sDoPlainAttack;
    t[2] = sDoThrow;
    t[85] = sDoBlood;
    sFillEffects(nullptr, t.data());
    return t;
}();
const ClientSkillTable sStartTable{sStart.data(), CLIENT_SKILL_START_FUNCS};
const ClientSkillTable sDoTable{sDo.data(), CLIENT_SKILL_DO_FUNCS};

ClientSkillFn sGet(const ClientSkillTable& t, std::int32_t n)
{
    // Number 0 is always empty, so an empty column calls nothing.
    return n > 0 && n < t.count ? t.entries[n] : nullptr;
}
} // namespace

const ClientSkillTable& ClientSkillsStartTable() { return sStartTable; }
const ClientSkillTable& ClientSkillsDoTable() { return sDoTable; }
ClientSkillFn ClientSkillsGetStartFn(std::int32_t number) { return sGet(sStartTable, number); }
ClientSkillFn ClientSkillsGetDoFn(std::int32_t number) { return sGet(sDoTable, number); }

ClientSkillFn ClientSkillsReplaceStartFn(std::int32_t number, ClientSkillFn fn)
{
    if (number <= 0 || number >= CLIENT_SKILL_START_FUNCS)
        return nullptr;
    const ClientSkillFn old = sStart[static_cast<std::size_t>(number)];
    sStart[static_cast<std::size_t>(number)] = fn;
    return old;
}
ClientSkillFn ClientSkillsReplaceDoFn(std::int32_t number, ClientSkillFn fn)
{
    if (number <= 0 || number >= CLIENT_SKILL_DO_FUNCS)
        return nullptr;
    const ClientSkillFn old = sDo[static_cast<std::size_t>(number)];
    sDo[static_cast<std::size_t>(number)] = fn;
    return old;
}

void ClientSkillsResetBloodMark() { sBloodMarked = false, sBloodMark = 0; }
