// The client draws the same missiles as the server lays from the same seeds: the monsters'
// scattered missiles wander as the server's wandering missiles do, and the ring of a corpse
// burst lies on the server's ring of 16.
#include <vector>

#include "monster_skill_fx_fixture.h"

#include "client/skills/gravewarden_effects.h"
#include "model/paths/dynamic_path.h"
#include "model/units/unit.h"
#include "skills/skills_monster_missiles.h"

// The server's ring of 16 (its header brings the server's creation record, which the
// client's shares a name with).
struct MissileOffset
{
    std::int32_t x, y;
};
extern const MissileOffset MissileRing16[16];

using namespace monster_fx_test;

namespace
{
class ClientServerSkillPoints : public MonsterFxTest
{
  protected:
    static std::vector<std::pair<int, int>> Points(Unit* body)
    {
        std::vector<std::pair<int, int>> out;
        std::int32_t n = 0;
        if (const PathPoint* p = PathGetPoints(UnitsGetPath(body), &n))
            for (std::int32_t k = 0; k < PathGetPointCount(UnitsGetPath(body)) && k < n; ++k)
                out.emplace_back(p[k].x, p[k].y);
        return out;
    }
};

// Do 58: each missile's path is the server's wandering missile of the same index (a fifth of
// them fly straight), for aims on both sides of the monster.
TEST_F(ClientServerSkillPoints, TheMonstersScatteredMissilesWanderAsTheServersDo)
{
    SkillsRecord* r = Bare();
    r->wCltmissilea = 1;
    r->nCalc[0] = Calc("8");
    std::uint32_t id = 50;
    int wandering = 0;
    for (const auto& [tx, ty] : std::vector<std::pair<int, int>>{{70, 44}, {10, 30}, {40, 90}})
    {
        gMade.clear();
        CUnit* u = Monster(id++, 40, 40);
        AimAt(u, tx, ty);
        ASSERT_EQ(Do(58, u), 1);
        const std::vector<CUnit*> shots = gMade;
        ASSERT_EQ(shots.size(), 8u);
        for (std::uint32_t i = 0; i < shots.size(); ++i)
        {
            MissileCreateParams p;
            p.flags = MISSILE_F_AT_XY | MISSILE_F_TARGET_XY;
            p.owner = u;
            p.x = 40, p.y = 40, p.targetX = tx, p.targetY = ty;
            p.classId = 1, p.skill = kSkill, p.level = 1;
            CUnit* twin = CreateClientMissile(p);
            ASSERT_NE(twin, nullptr);
            Unit* body = Body(twin);
            // On the server the missile's path holds its unit, and the walk draws from its seed.
            UnitsGetPath(body)->unit = body;
            SkillsWanderingMissileInit(body, i);
            UnitsGetPath(body)->unit = nullptr;
            const auto theirs = Points(body), ours = Points(Body(shots[i]));
            EXPECT_EQ(ours, theirs) << tx << "," << ty << " shot " << i;
            EXPECT_EQ(Body(shots[i])->seed.low, body->seed.low) << i;
            EXPECT_EQ(Life(shots[i]), MissileGetTotalFrames(body)) << i;
            wandering += theirs.size() > 1;
        }
    }
    EXPECT_GT(wandering, 0) << "some paths wander";
}

// Do 33's ring of missile b around the burst lies on the server's ring of 16, every second
// point in the server's order (the server's corpse ring with the same steps).
TEST_F(ClientServerSkillPoints, TheCorpseBurstsRingLiesOnTheServersRingOf16)
{
    SkillsRecord* r = Bare();
    r->wCltmissilea = 2, r->wCltmissileb = 3;
    CUnit* u = Monster(50, 20, 20);
    ASSERT_EQ(ClientSkillsCreateCorpseBurst(u, kSkill, 1, 60, 61, 0), 1);
    std::vector<std::pair<int, int>> ring;
    for (CUnit* m : gMade)
        if (m->classId == 3u)
            ring.push_back(Aim(m));
    std::vector<std::pair<int, int>> servers;
    for (int i = 0; i < 16; i += 2)
        servers.emplace_back(60 + MissileRing16[i].x, 61 + MissileRing16[i].y);
    EXPECT_EQ(ring, servers);
}
} // namespace
