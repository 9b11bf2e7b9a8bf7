// A game with the sample tables for the missile tests: the combat fixture's rooms, player
// and monsters, the missile hooks installed, rows of the sample set found by name (and
// adjusted per test where a case needs another value), and frames run one at a time.
#pragma once

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../combat/combat_fixture.h"
#include "model/missiles/missile_data.h"
#include "server/missiles/missile_create.h"
#include "server/missiles/missile_damage.h"
#include "server/missiles/missile_modes.h"
#include "server/missiles/missile_patterns.h"
#include "server/missiles/missile_services.h"
#include "server/timed_events.h"
#include "tables/missiles.h"

class MissileTest : public CombatTest
{
  protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        MissilesInstall();
        MissilesSetServiceHooks(nullptr);
    }
    void TearDown() override
    {
        MissilesSetServiceHooks(nullptr);
        CombatTest::TearDown();
    }

    // Rows by their name in the staged text of the table (the header, then one line a row).
    static std::int32_t Class(const char* name)
    {
        static const std::map<std::string, std::int32_t> rows = []
        {
            std::map<std::string, std::int32_t> out;
            std::ifstream in(SampleDataFolderOfTests() + "/data/global/excel/missiles.txt");
            std::string line;
            std::getline(in, line);
            for (std::int32_t row = 0; std::getline(in, line); ++row)
                out.emplace(line.substr(0, line.find('\t')), row);
            return out;
        }();
        const auto it = rows.find(name);
        EXPECT_NE(it, rows.end()) << name;
        return it == rows.end() ? -1 : it->second;
    }
    static MissilesRecord* Row(const char* name)
    {
        return const_cast<MissilesRecord*>(DataTblsGetMissilesRecord(Class(name)));
    }

    // A hostile monster that missiles may hit.
    Unit* Target(int x, int y, std::int32_t life = 100)
    {
        Unit* u = MakeMonster(x, y, kShambler, life);
        u->flags |= UNITFLAG_TARGETABLE | UNITFLAG_TARGETABLE2;
        return u;
    }

    Unit* Fire(Unit* owner, const char* name, int tx, int ty, std::uint32_t flags = MISSILE_CREATE_TARGET_POINT,
               std::int32_t level = 1)
    {
        MissileCreateParams p{};
        p.flags = flags;
        p.owner = owner;
        p.source = owner;
        p.classId = Class(name);
        p.targetX = tx;
        p.targetY = ty;
        p.level = level;
        return MissilesCreateMissile(Game(), &p);
    }

    bool Alive(Unit* missile, std::uint32_t id)
    {
        (void)missile;
        return SUnitFindUnit(Game(), UNIT_MISSILE, id) != nullptr;
    }
    std::vector<Unit*> Missiles()
    {
        std::vector<Unit*> out;
        for (Unit* head : Game()->unitHash[UNIT_MISSILE])
            for (Unit* u = head; u; u = u->nextInHash)
                out.push_back(u);
        return out;
    }
    std::vector<Unit*> MissilesOf(const char* name)
    {
        std::vector<Unit*> out;
        for (Unit* u : Missiles())
            if (static_cast<std::int32_t>(u->classId) == Class(name))
                out.push_back(u);
        return out;
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            ++Game()->frameCount;
            EventsRunFrame(Game());
        }
    }
};
