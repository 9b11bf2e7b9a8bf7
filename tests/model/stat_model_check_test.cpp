// Model check of the stat code: thousands of random operations on a few units, their
// items and modifier lists (values, links, items switched on and off, lists parked,
// states applied and ended, lists ending, item lists remade), each followed by a
// comparison with a plain model that keeps only base values and the shape of the tree
// and recomputes every total from scratch.
//
// A source stat whose operation may have moved its effect to its targets keeps whatever
// own entry it last had, which depends on the order of events; the model leaves such
// entries (and sums that read them) unchecked and checks everything else.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/stats/stat_chains.h"
#include "model/stats/stat_ops.h"
#include "model/units/unit_states.h"
#include "model_tables.h"
#include "model_units.h"
#include "tables/seed.h"

namespace
{
struct OpDef
{
    // base is -1 when the operation reads no second stat. param is the right shift that operations
    // 2 and 3 apply to their product.
    int source, op, base, param;
    std::vector<int> targets;
};
// Sources, in row order, with their operation, op base, shift and targets.
const std::vector<OpDef> kOps = {
    {20, 2, 12, 3, {21}},    {22, 3, 5, 0, {23}},      {24, 11, -1, 0, {25}},
    {26, 13, -1, 0, {27}},   {28, 1, -1, 0, {29}},     {30, 8, -1, 0, {9}},
    {31, 9, -1, 0, {7, 11}}, {32, 2, 12, 1, {33, 34}}, {35, 11, -1, 0, {21}},
};
// Stats whose contribution is dropped while the list that carries them is disabled. Other stats of
// a disabled list still count.
const std::set<int> kDamage = {2, 4, 23, 26};
const std::set<int> kKeepZero = {3, 4, 25};
// Stat 5 is the op base of source 22 and is stored shifted left by 8, so a stored 1280 counts as
// 5.
const std::map<int, int> kValShift = {{5, 8}};
constexpr int kManaPerMagic = 2, kLifePerVitality = 3, kStaminaPerVitality = 1;
// Stats the operations write: plain ones, op bases, sources and targets; and one past the table.
const std::vector<int> kStatPool = {0,  1,  2,  3,  4,  5,  6, 8, 10, 12, 12, 20, 22, 24, 26, 27,
                                    28, 29, 30, 31, 32, 35, 7, 9, 11, 21, 23, 25, 5,  12, 360};
// States 1-9 stay on a player's death, 10-14 on a monster's, 15-19 on neither.
constexpr int kStateFirst = 1, kStateLast = 19;

ModelRows sCheckStats()
{
    ModelRows rows;
    for (const OpDef& d : kOps)
    {
        ModelCells& c = rows[d.source];
        c["op"] = std::to_string(d.op);
        c["op param"] = std::to_string(d.param);
        // The cell is left out when there is no base stat. Stats are named "s" plus their number,
        // as in "s12".
        if (d.base >= 0)
            c["op base"] = "s" + std::to_string(d.base);
        for (std::size_t i = 0; i < d.targets.size(); ++i)
            c["op stat" + std::to_string(i + 1)] = "s" + std::to_string(d.targets[i]);
    }
    for (int s : kDamage)
        rows[s]["damagerelated"] = "1";
    for (int s : kKeepZero)
        rows[s]["keepzero"] = "1";
    for (const auto& [s, v] : kValShift)
        rows[s]["valshift"] = std::to_string(v);
    return rows;
}

ModelRows sCheckStates()
{
    ModelRows rows;
    for (int s = 1; s <= 9; ++s)
        rows[s]["plrstaydeath"] = "1";
    for (int s = 10; s <= 14; ++s)
        rows[s]["monstaydeath"] = "1";
    return rows;
}

using Value = std::optional<std::int32_t>; // nullopt: depends on the order of events

// Reduces modulo 2^32 as the stat sums do, so INT32_MAX + 1 becomes INT32_MIN. Going through
// unsigned avoids signed overflow.
std::int32_t sWrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }
std::int32_t sSat(std::int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : std::int32_t(v);
}
// The product is formed in 64 bits, so it cannot overflow before the division. Division truncates
// toward zero: 50 percent of -5 is -2.
std::int32_t sPct(std::int32_t b, std::int32_t p) { return sSat(std::int64_t(b) * p / 100); }
// One unknown operand makes the whole sum unknown, which is how an unchecked entry spreads to the
// totals that read it.
Value sAdd(Value a, Value b) { return a && b ? Value(sWrap(std::int64_t(*a) + *b)) : std::nullopt; }

// One list of the plain model.
struct MList
{
    StatList* impl = nullptr;
    Unit* unit = nullptr; // the owner of an extended list
    // Freed lists stay in lists_ with live false, because parent fields and local variables hold
    // indexes into it. Erasing an element would shift them.
    bool live = true;
    std::uint32_t ownerType = UNIT_NO_TYPE;
    // Holds no zeros, since a write of 0 erases the key. The map's key order is also the order
    // verify expects in the real entry array.
    std::map<std::uint32_t, std::int32_t> base;
    int parent = -1;
    // A parked list keeps its parent but adds nothing to any total. A disabled one loses just its
    // damage stats.
    bool inactive = false;
    bool disabled = false;
    std::uint32_t state = 0;
    std::uint32_t flags = 0;
    std::int32_t expiry = 0;
    // Set for lists made together with a state bit. pickLive skips them by default, so random
    // relinking or freeing cannot separate a list from its bit.
    bool stateList = false;
};

// Runs each random operation twice, once through the real stat functions and once on lists_, then
// lets verify compare the two. The model stores no totals: sum, eval and acc call each other
// recursively to work them out from base values and parent links, so a missed update in the real
// code cannot be repeated here.
class StatModelCheck : public ModelTables
{
  protected:
    void SetUp() override
    {
        ModelTables::SetUp();
        loadTables(sCheckStats(), sCheckStates(), kManaPerMagic, kLifePerVitality, kStaminaPerVitality);
        for (const OpDef& d : kOps)
        {
            // The pointers refer to elements of the constant kOps, which never moves. A target
            // keeps its operations in row order; stat 21, for instance, gets those of sources 20
            // and 35.
            sources_[d.source] = &d;
            for (int t : d.targets)
                slots_[t].push_back(&d);
        }
    }

    // ---- the model's picture of the tree ----

    int listOf(Unit* unit) const
    {
        // The live test matters: once an item's list is remade, the dead entry still names the
        // same unit.
        for (std::size_t i = 0; i < lists_.size(); ++i)
            if (lists_[i].live && lists_[i].unit == unit)
                return static_cast<int>(i);
        return -1;
    }
    int addList(StatList* impl, Unit* unit, std::uint32_t ownerType)
    {
        MList l;
        l.impl = impl;
        l.unit = unit;
        l.ownerType = ownerType;
        // Flags, expiry and state are copied once, here, so the real list must be fully set up
        // before this call. The extended bit is dropped because the model tells extended lists by
        // their unit.
        l.flags = impl->flags & ~STATLIST_EXTENDED;
        l.expiry = impl->expiry;
        l.state = impl->state;
        lists_.push_back(l);
        return static_cast<int>(lists_.size()) - 1;
    }
    bool isAncestorOrSelf(int list, int of) const
    {
        // The walk ends because modelLink never lets a loop form.
        for (int p = of; p >= 0; p = lists_[p].parent)
            if (p == list)
                return true;
        return false;
    }
    void modelLink(int list, int into, bool enable)
    {
        MList& l = lists_[list];
        // The old link goes before the loop check, so a refused link leaves the list with no
        // parent. With B under A, linking A into B detaches A and changes nothing else.
        l.parent = -1;
        if (isAncestorOrSelf(list, into))
            return;
        // The flag belongs to the receiving unit and stays up even if the list is unlinked later.
        // The next mode change lowers it.
        if (l.flags & STATLIST_ENDS_WITH_MODE)
            modeFlag_[lists_[into].unit] = true;
        l.parent = into;
        // A parked list keeps its earlier disabled value, and verify does not compare that bit
        // while the list is parked.
        if (!l.inactive)
            l.disabled = !enable;
    }
    void modelFree(int list)
    {
        MList& l = lists_[list];
        l.live = false;
        l.parent = -1;
        // Plain lists have no children, so they are finished here.
        if (!l.unit)
            return;
        for (MList& c : lists_)
            if (c.live && c.parent == list)
            {
                c.parent = -1;
                // Plain children die with the extended list that held them. Extended children
                // belong to a unit of their own and become roots.
                if (!c.unit)
                    c.live = false;
            }
    }
    std::vector<int> children(int list, bool activeOnly = true) const
    {
        // Returns a copy of the indexes, so callers can free lists while they loop over the
        // result.
        std::vector<int> out;
        for (std::size_t i = 0; i < lists_.size(); ++i)
            if (lists_[i].live && lists_[i].parent == list && (!activeOnly || !lists_[i].inactive))
                out.push_back(static_cast<int>(i));
        return out;
    }

    // ---- totals from scratch ----

    std::int32_t baseOf(int list, std::uint32_t key) const
    {
        const auto it = lists_[list].base.find(key);
        return it == lists_[list].base.end() ? 0 : it->second;
    }
    // Own base plus every active list under it, the damage of disabled lists left out.
    Value sum(int x, std::uint32_t key)
    {
        const int stat = static_cast<int>(key >> 16);
        Value v = baseOf(x, key);
        for (int c : children(x))
        {
            if (kDamage.count(stat) && lists_[c].disabled)
                continue;
            // A child with a unit passes on its accumulated value, operations included, while a
            // plain list passes on its base. An unknown child value makes this sum unknown.
            v = sAdd(v, lists_[c].unit ? acc(c, key) : Value(baseOf(c, key)));
        }
        return v;
    }
    // Starts from the plain sum and adds the result of every operation that targets this stat. A
    // break inside the switch leaves add at 0, so an operation that does not apply to this kind of
    // unit changes nothing.
    Value eval(int x, std::uint32_t key)
    {
        const int stat = static_cast<int>(key >> 16);
        Value v = sum(x, key);
        const auto found = slots_.find(stat);
        if (found == slots_.end() || !v)
            return v;
        const MList& l = lists_[x];
        const bool living = l.ownerType == UNIT_PLAYER || l.ownerType == UNIT_MONSTER;
        // Percentages are taken from this sum and not from the running total, so operations on one
        // target do not compound. With a sum of 100, a flat +3 and a 10 percent bonus give 113.
        std::int32_t b = *v;
        for (const OpDef* d : found->second)
        {
            // The source is read through sum and not acc, because the list's own source entry may
            // be unknown while its sum is still known. This comes before the check of the unit
            // type, so an unknown source leaves the target unchecked even where the operation
            // would not apply.
            const Value s = sum(x, StatsMakeKey(d->source, 0));
            if (!s)
                return std::nullopt;
            std::int64_t add = 0;
            switch (d->op)
            {
            case 1:
            case 13:
                if (d->op == 13 && l.unit->unitType != UNIT_ITEM)
                    break;
                // On an item the percentage works on the item's own base alone. With a base of 10,
                // another 20 from a list inside it and a source of 50, the result is 30 + 5 = 35.
                if (l.unit->unitType == UNIT_ITEM)
                    b = baseOf(x, StatsMakeKey(stat, 0));
                if (b && *s)
                    add = sPct(b, *s);
                break;
            case 2:
            case 3:
            {
                if (!living)
                    break;
                // The op base is read as a full total, so bonuses to it from linked lists count as
                // well.
                const Value nv = acc(x, StatsMakeKey(d->base, 0));
                if (!nv)
                    return std::nullopt;
                const auto shift = kValShift.count(d->base) ? kValShift.at(d->base) : 0;
                const std::int32_t n = *nv >> shift;
                // A base stat of zero or less gives no bonus, not a negative one. The source
                // itself may be negative.
                if (n <= 0 || *s == 0)
                    break;
                // A source 20 worth 3 at a base stat of 10 gives 30 >> 3 = 3. The shift rounds
                // down, so a source of -3 gives -4. Operation 2 adds this number directly, while
                // operation 3 uses it as a percentage of b.
                const std::int32_t t = sSat((std::int64_t(*s) * n) >> d->param);
                add = d->op == 2 ? t : sPct(b, t);
                break;
            }
            case 8:
            case 9:
            {
                if (l.unit->unitType != UNIT_PLAYER)
                    break;
                // Just the part of the source above the unit's own base counts. With a base of 20
                // and a total of 25, stat 7 gains 5 * 3 * 64 = 960. The difference is taken in 64
                // bits because the two values can lie at opposite ends of the range.
                const std::int64_t diff = std::int64_t(*s) - baseOf(x, StatsMakeKey(d->source, 0));
                const int rate = d->op == 8 ? kManaPerMagic : stat == 11 ? kStaminaPerVitality : kLifePerVitality;
                add = sSat(diff * rate * 64);
                break;
            }
            case 11:
                // Operation 11 uses the whole sum as its percentage base and skips items.
                if (b && *s && (l.unit->unitType == UNIT_PLAYER || l.unit->unitType == UNIT_MONSTER))
                    add = sPct(b, *s);
                break;
            }
            // Each operation's own result saturates, but adding it to the total wraps.
            v = sWrap(std::int64_t(*v) + add);
        }
        return v;
    }
    // What an extended list's accumulated entry must read.
    Value acc(int x, std::uint32_t key)
    {
        const auto source = sources_.find(static_cast<int>(key >> 16));
        // A target's other layers get the operations only when they themselves change.
        if ((key & 0xFFFF) && slots_.count(static_cast<int>(key >> 16)))
            return std::nullopt;
        // A stat that feeds no operation has one right answer, whatever the order of events was.
        if (source == sources_.end())
            return eval(x, key);
        const Value v = sum(x, key);
        // A source whose contributions cancel to 0 is still checked, even for operations that may
        // move their effect.
        if (!v || *v == 0)
            return v;
        const MList& l = lists_[x];
        const bool living = l.ownerType == UNIT_PLAYER || l.ownerType == UNIT_MONSTER;
        const int op = source->second->op;
        // True for the operations that can hand the source's effect to its targets on this kind of
        // owner. Sources of operations 8, 9 and 11 are not among them, so their entries are
        // checked everywhere.
        const bool mayLeave =
            op == 1 || (op == 13 && l.ownerType == UNIT_ITEM) || ((op == 2 || op == 3) && living);
        return mayLeave ? std::nullopt : v;
    }

    // ---- the comparison ----

    void verify(int step)
    {
        for (std::size_t i = 0; i < lists_.size(); ++i)
        {
            const MList& l = lists_[i];
            if (!l.live)
                continue;
            SCOPED_TRACE("step " + std::to_string(step) + " list " + std::to_string(i));
            const StatList* impl = l.impl;
            // Compares the shape of the tree first. A wrong link is then reported as such and not
            // as a confusing difference in totals further down.
            ASSERT_EQ(impl->parentList, l.parent >= 0 ? lists_[l.parent].impl : nullptr);
            ASSERT_EQ((impl->flags & STATLIST_INACTIVE) != 0, l.inactive);
            // The disabled bit is compared just for lists that are linked and active, as the model
            // does not follow it in other cases.
            if (l.parent >= 0 && !l.inactive)
            {
                ASSERT_EQ((impl->flags & STATLIST_DISABLED) != 0, l.disabled);
            }
            ASSERT_EQ(impl->base.count, static_cast<std::int16_t>(l.base.size()));
            std::int32_t k = 0;
            // Both sides are in ascending key order, so one pass with a running index compares
            // keys and values and also catches a misplaced entry.
            for (const auto& [key, value] : l.base)
            {
                ASSERT_EQ(impl->base.entries[k].key, key);
                ASSERT_EQ(impl->base.entries[k].value, value);
                ++k;
            }
            if (!l.unit)
                continue;
            // The cast relies on the model's rule that a list with a unit is an extended one.
            const auto* ex = static_cast<const StatListEx*>(impl);
            // Keys come from three sides: base values anywhere below this list, all operation
            // targets, and the entries actually present. The first two reveal missing entries, the
            // last one leftovers that should be gone.
            std::set<std::uint32_t> keys;
            collectKeys(static_cast<int>(i), &keys);
            for (const auto& [target, defs] : slots_)
                keys.insert(StatsMakeKey(target, 0));
            for (std::int16_t e = 0; e < ex->accumulated.count; ++e)
            {
                keys.insert(ex->accumulated.entries[e].key);
                if (e > 0)
                {
                    // Strictly ascending, so a duplicate key fails as well.
                    ASSERT_LT(static_cast<std::int32_t>(ex->accumulated.entries[e - 1].key),
                              static_cast<std::int32_t>(ex->accumulated.entries[e].key));
                }
            }
            for (std::uint32_t key : keys)
            {
                const Value want = acc(static_cast<int>(i), key);
                if (!want)
                    continue;
                const StatEntry* got = nullptr;
                for (std::int16_t e = 0; e < ex->accumulated.count; ++e)
                    if (ex->accumulated.entries[e].key == key)
                        got = &ex->accumulated.entries[e];
                // An absent entry counts as 0, so a stat whose contributions cancel passes whether
                // or not its entry was removed. The next check decides whether a stored 0 is
                // allowed.
                ASSERT_EQ(got ? got->value : 0, *want) << "stat " << (key >> 16) << " layer " << (key & 0xFFFF);
                if (got && got->value == 0)
                {
                    ASSERT_TRUE(kKeepZero.count(static_cast<int>(key >> 16)));
                }
            }
        }
        // State bits are compared for players and monsters alone, since the random operations
        // apply states to no item.
        for (Unit* unit : actors_)
            for (int s = kStateFirst; s <= kStateLast; ++s)
                ASSERT_EQ(StatsTestStateBit(unit, s) != 0, bits_[unit].count(s) != 0) << "state " << s;
    }
    void collectKeys(int list, std::set<std::uint32_t>* keys) const
    {
        for (const auto& [key, value] : lists_[list].base)
            keys->insert(key);
        // Parked lists are included, so a value that should have left the totals when its list was
        // parked is still looked up.
        for (int c : children(list, false))
            collectKeys(c, keys);
    }

    // ---- random draws from the game's own seed ----

    std::uint32_t draw(std::uint32_t n) { return n ? SeedStep(&seed_) % n : 0; }
    // One draw in ten is 0, which exercises removal. Another lies just beyond 2^30 in either
    // direction, so two of the same sign reach the edge of 32 bits, and a third is an extreme. The
    // rest fall between -50 and 50, where values often cancel.
    std::int32_t value()
    {
        switch (draw(10))
        {
        case 0:
            return 0;
        case 1:
            return static_cast<std::int32_t>(draw(2) ? 0x40000000u + draw(1000) : 0xC0000000u - draw(1000));
        case 2:
            return draw(2) ? INT32_MAX : INT32_MIN;
        default:
            return static_cast<std::int32_t>(draw(101)) - 50;
        }
    }
    // plainOnly leaves out the lists that belong to units. The result is an index into lists_, or
    // -1 when nothing qualifies, which callers must test before using it.
    int pickLive(bool plainOnly, bool allowStateLists = false)
    {
        std::vector<int> live;
        for (std::size_t i = 0; i < lists_.size(); ++i)
            if (lists_[i].live && (!plainOnly || !lists_[i].unit) && (allowStateLists || !lists_[i].stateList))
                live.push_back(static_cast<int>(i));
        return live.empty() ? -1 : live[draw(static_cast<std::uint32_t>(live.size()))];
    }
    Unit* pickUnit() { return units_[draw(static_cast<std::uint32_t>(units_.size()))]; }

    void run(std::uint32_t seed, int steps);

    std::map<int, const OpDef*> sources_;
    std::map<int, std::vector<const OpDef*>> slots_;
    std::vector<MList> lists_;
    std::vector<Unit*> units_;
    std::vector<Unit*> actors_;
    std::map<Unit*, std::set<int>> bits_;
    // Tells whether a list bound to the mode was linked into the unit since its last mode change.
    // Without it the model would end lists that the real code does not look for.
    std::map<Unit*, bool> modeFlag_;
    // Starts well above the states 1 to 19, and each modifier list takes a number of its own, so
    // looking up a list by its state finds exactly that one.
    std::uint32_t nextState_ = 1000;
    Seed seed_{};
    ModelUnits made_;
};

void StatModelCheck::run(std::uint32_t seedValue, int steps)
{
    // Every random choice comes from this one seed, so a failing history can be replayed from the
    // number in its message.
    SeedInitLow(&seed_, seedValue);
    lists_.clear();
    actors_.clear();
    bits_.clear();
    modeFlag_.clear();
    for (std::uint32_t type : {UNIT_PLAYER, UNIT_PLAYER, UNIT_MONSTER})
        actors_.push_back(made_.make(type, static_cast<std::uint32_t>(actors_.size() + 1)));
    // Actors come first and the five items follow, so an item is picked with actors_.size() +
    // draw(5).
    units_ = actors_;
    for (int i = 0; i < 5; ++i)
        units_.push_back(made_.make(UNIT_ITEM, static_cast<std::uint32_t>(10 + i)));
    // Each unit already has a list when make returns. It is taken over as a root before any
    // operation runs.
    for (Unit* unit : units_)
        addList(unit->stats, unit, unit->unitType);

    for (int step = 0; step < steps; ++step)
    {
        const std::uint32_t what = draw(20);
        switch (what)
        {
        case 0:
        case 1:
        case 2:
        case 3: // set or add a base value
        {
            const int l = pickLive(false, true);
            if (l < 0)
                break;
            // Stat 12 stands in the pool three times and stat 5 twice. Both are op bases, so the
            // operations that depend on them are triggered more often.
            const int stat = kStatPool[draw(static_cast<std::uint32_t>(kStatPool.size()))];
            const auto layer = static_cast<std::uint16_t>(draw(4) == 0 ? draw(3) : 0);
            const std::uint32_t key = StatsMakeKey(stat, layer);
            const std::int32_t v = value();
            // Stat 360 lies past the table. The model ignores the write, so verify then demands
            // that the real list did not change either.
            const bool inTable = stat < kStatRows;
            if (what < 2)
            {
                StatsSetStatInList(lists_[l].impl, stat, v, layer);
                if (inTable)
                    v ? void(lists_[l].base[key] = v) : void(lists_[l].base.erase(key));
            }
            else
            {
                StatsAddStatToList(lists_[l].impl, stat, v, layer);
                if (inTable && v)
                {
                    // Base values wrap like totals. A sum that lands on 0 removes the entry, as a
                    // direct write of 0 does.
                    const std::int32_t now = sWrap(std::int64_t(baseOf(l, key)) + v);
                    now ? void(lists_[l].base[key] = now) : void(lists_[l].base.erase(key));
                }
            }
            break;
        }
        case 4: // a new modifier list, perhaps timed or bound to the mode
        {
            const std::uint32_t ownerTypes[] = {UNIT_PLAYER, UNIT_MONSTER, UNIT_ITEM};
            std::uint32_t flags = draw(4) == 0 ? std::uint32_t{STATLIST_ENDS_WITH_MODE} : 0u;
            if (draw(5) == 0)
                flags |= STATLIST_KEEP_AT_DEATH;
            // The owner type is drawn freely and need not match the unit the list is linked to
            // later. It decides whether the list survives that unit's death.
            StatList* impl = StatsAllocList(0, flags, 0, ownerTypes[draw(3)], 99);
            if (draw(3) == 0)
                StatsSetExpireFrame(impl, static_cast<std::int32_t>(1 + draw(3)));
            StatsSetState(impl, nextState_++);
            // Comes after the expiry and state are set, because addList copies both. The stats
            // written below are mirrored by hand.
            const int l = addList(impl, nullptr, impl->ownerType);
            for (std::uint32_t n = draw(4); n > 0; --n)
            {
                // Leaves out the last pool entry, the stat past the table, so these writes need no
                // range check.
                const int stat = kStatPool[draw(static_cast<std::uint32_t>(kStatPool.size() - 1))];
                const std::int32_t v = value();
                StatsSetStatInList(impl, stat, v, 0);
                v ? void(lists_[l].base[StatsMakeKey(stat, 0)] = v)
                  : void(lists_[l].base.erase(StatsMakeKey(stat, 0)));
            }
            break;
        }
        case 5:
        case 6: // link a list (a plain one, or an item's under another item) into a unit
        {
            // One time in three the pick may also be a unit's own list. This produces items inside
            // items and attempts to link a list below itself.
            const int l = pickLive(draw(3) != 0);
            if (l < 0)
                break;
            Unit* unit = pickUnit();
            const bool enable = draw(3) != 0;
            StatsAddListToUnit(unit, lists_[l].impl, enable);
            modelLink(l, listOf(unit), enable);
            break;
        }
        case 7: // unlink
        {
            const int l = pickLive(false);
            if (l < 0)
                break;
            StatsUnlinkList(lists_[l].impl);
            // Unlinking clears the parent alone. A list that was parked stays parked.
            lists_[l].parent = -1;
            break;
        }
        case 8:
        case 9: // equip an item on an actor, switch its damage, or move it to the second set
        {
            Unit* item = units_[actors_.size() + draw(5)];
            // One time in four the wearer can be any unit, even the item itself. The model then
            // refuses the link.
            Unit* wearer = draw(4) == 0 ? pickUnit() : actors_[draw(static_cast<std::uint32_t>(actors_.size()))];
            const int il = listOf(item);
            const int wl = listOf(wearer);
            const std::uint32_t mode = draw(4);
            if (mode == 3)
            {
                // Changes nothing but the location. Its effect on the list shows the next time the
                // item is switched or equipped.
                ItemsSetBodyLoc(item, draw(2) ? 11 : 4);
                break;
            }
            const bool enable = mode != 0;
            const bool swapped = ItemsGetBodyLoc(item) == 11;
            const bool linked = lists_[il].parent == wl;
            if (mode == 2 && linked)
            {
                const int r = enable ? StatsEnableItemList(wearer, item) : StatsDisableItemList(wearer, item);
                // The call reports 1 just when it had something to switch, so this compares
                // against the model's value before it is updated.
                EXPECT_EQ(r, lists_[il].disabled == enable ? 1 : 0);
                lists_[il].disabled = !enable;
                break;
            }
            StatsSetItemListEnabled(wearer, item, enable);
            // An item at location 11 ends up unlinked whatever enable says. One already on this
            // wearer just has its damage switched, and any other is linked anew.
            if (swapped)
                lists_[il].parent = -1;
            else if (linked)
                lists_[il].disabled = !enable;
            else
                modelLink(il, wl, enable);
            break;
        }
        case 10: // park or resume a modifier list by its state
        {
            const int l = pickLive(true, true);
            if (l < 0 || lists_[l].parent < 0)
                break;
            Unit* unit = lists_[lists_[l].parent].unit;
            const bool suspend = draw(2) != 0;
            const int moved = StatsSuspendModifierList(unit, lists_[l].state, suspend);
            // Parking a parked list, or resuming an active one, must move nothing and return 0.
            const bool expect = lists_[l].inactive != suspend;
            EXPECT_EQ(moved, expect ? 1 : 0);
            if (expect)
            {
                const int into = lists_[l].parent;
                lists_[l].inactive = suspend;
                // inactive is set before the relink because modelLink reads it: parking keeps the
                // disabled value, while resuming clears it. The relink also raises the unit's mode
                // flag again for a list bound to the mode.
                modelLink(l, into, true);
            }
            break;
        }
        case 11: // free a modifier list
        {
            const int l = pickLive(true);
            if (l < 0)
                break;
            StatsFreeList(lists_[l].impl);
            modelFree(l);
            break;
        }
        case 12: // apply a state with its list, or end it
        {
            Unit* unit = actors_[draw(static_cast<std::uint32_t>(actors_.size()))];
            const int s = static_cast<int>(kStateFirst + draw(kStateLast - kStateFirst + 1));
            StatList* existing = StatsGetModifierList(unit, static_cast<std::uint32_t>(s));
            if (existing)
            {
                StatesSetUnitState(unit, s, 0);
                bits_[unit].erase(s);
                // Finds the entry by its pointer. The live test is needed because a new list may
                // occupy the address of one freed earlier.
                for (std::size_t i = 0; i < lists_.size(); ++i)
                    if (lists_[i].live && lists_[i].impl == existing)
                        modelFree(static_cast<int>(i));
                StatsFreeListEx(existing);
                break;
            }
            StatList* impl = StatsAllocList(0, draw(3) == 0 ? std::uint32_t{STATLIST_ENDS_WITH_MODE} : 0u, 0,
                                            unit->unitType, unit->unitId);
            StatsSetState(impl, static_cast<std::uint32_t>(s));
            const int l = addList(impl, nullptr, unit->unitType);
            // Marked at once, so later operations that pick ordinary lists leave this one to its
            // state.
            lists_[l].stateList = true;
            const int stat = kStatPool[draw(static_cast<std::uint32_t>(kStatPool.size() - 1))];
            const std::int32_t v = value();
            StatsSetStatInList(impl, stat, v, 0);
            // The list is new, so a value of 0 has nothing to erase.
            if (v)
                lists_[l].base[StatsMakeKey(stat, 0)] = v;
            StatesSetUnitState(unit, s, 1);
            bits_[unit].insert(s);
            StatsAddListToUnit(unit, impl, 1);
            modelLink(l, listOf(unit), true);
            break;
        }
        case 13: // clear a list
        {
            const int l = pickLive(false, true);
            if (l < 0)
                break;
            StatsClearList(lists_[l].impl);
            // Clearing drops the base values. Links, flags and state stay as they were.
            lists_[l].base.clear();
            break;
        }
        case 14: // clamp current values to their maxima
        {
            Unit* unit = actors_[draw(static_cast<std::uint32_t>(actors_.size()))];
            const int ul = listOf(unit);
            StatsClampToMaximums(unit);
            // The real clamp has already run, but the model still holds the earlier values, so acc
            // gives the totals the clamp started from.
            for (const auto& [cur, max] : {std::pair{10, 11}, std::pair{8, 9}, std::pair{6, 7}})
            {
                const Value c = acc(ul, StatsMakeKey(cur, 0));
                const Value m = acc(ul, StatsMakeKey(max, 0));
                // These totals are never unknown: the current values take part in no operation,
                // and the maxima depend on operations 8 and 9 alone, whose sources keep their
                // entries.
                ASSERT_TRUE(c && m);
                if (*c > *m)
                {
                    const std::uint32_t key = StatsMakeKey(cur, 0);
                    // The excess comes off the unit's own base. If bonuses alone exceed the
                    // maximum, that base goes below zero: a base of 5, a bonus of 60 and a maximum
                    // of 50 leave -10.
                    const std::int32_t now = sWrap(std::int64_t(baseOf(ul, key)) + sWrap(std::int64_t(*m) - *c));
                    now ? void(lists_[ul].base[key] = now) : void(lists_[ul].base.erase(key));
                }
            }
            break;
        }
        case 15: // the client's count-down of timed lists
        {
            Unit* unit = pickUnit();
            const int ul = listOf(unit);
            StatsCountDownLists(unit, 0);
            // Each call takes one from every active timed list of this unit and frees those that
            // reach 0. Parked lists are not among the children returned here, so their time stands
            // still.
            for (int c : children(ul))
                if (!lists_[c].unit && (lists_[c].flags & STATLIST_EXPIRES) && --lists_[c].expiry <= 0)
                    modelFree(c);
            break;
        }
        case 16: // a mode change ends the lists bound to the mode
        {
            Unit* unit = pickUnit();
            const int ul = listOf(unit);
            StatsUpdateStateLists(unit);
            // Without the flag nothing ends. It is lowered even if a bound list is parked at this
            // moment; that list raises it again when it is resumed.
            if (!modeFlag_[unit])
                break;
            modeFlag_[unit] = false;
            for (int c : children(ul))
                if (lists_[c].flags & STATLIST_ENDS_WITH_MODE)
                {
                    // A list that carries a state takes its bit with it. Numbers from 1000 up
                    // belong to ordinary modifier lists and have no bit.
                    if (lists_[c].state >= kStateFirst && lists_[c].state <= kStateLast)
                        bits_[unit].erase(static_cast<int>(lists_[c].state));
                    if (!lists_[c].unit)
                        modelFree(c);
                }
            break;
        }
        case 17: // death
        {
            Unit* unit = actors_[draw(static_cast<std::uint32_t>(actors_.size()))];
            const int ul = listOf(unit);
            StatsRemoveListsAtDeath(unit);
            for (int c : children(ul))
            {
                const MList& l = lists_[c];
                const int s = static_cast<int>(l.state);
                // Monsters keep states 10 to 14 and players 1 to 9. The lower limit keeps state 0
                // from counting as one that stays.
                const bool stays = s >= kStateFirst && s <= kStateLast &&
                                   (unit->unitType == UNIT_MONSTER ? (s >= 10 && s <= 14) : s <= 9);
                // Lists owned by an item survive along with those flagged to be kept. bits_ is
                // left alone, so verify expects a state's bit to outlast the list that death
                // removed.
                if (!l.unit && l.ownerType != UNIT_ITEM && !(l.flags & STATLIST_KEEP_AT_DEATH) && !stays)
                    modelFree(c);
            }
            break;
        }
        case 18: // an item's list made anew: its modifier lists go, lists of items in it stay
        {
            Unit* item = units_[actors_.size() + draw(5)];
            const int il = listOf(item);
            const std::uint32_t loc = ItemsGetBodyLoc(item);
            // Must run before the list is made anew, because it finds the old entry through
            // item->stats.
            for (std::size_t i = 0; i < lists_.size(); ++i)
                if (lists_[i].live && lists_[i].impl == item->stats)
                    modelFree(static_cast<int>(i));
            (void)il;
            modeFlag_[item] = false;
            StatsAllocUnitStatsEx(item, 0, nullptr, nullptr);
            // The location is read before the remake and written back after it, so the item keeps
            // its place.
            ItemsSetBodyLoc(item, loc);
            // The new list starts with no parent, so an item that was worn is now detached. Its
            // index also changes, which is why callers ask listOf each time.
            addList(item->stats, item, UNIT_ITEM);
            break;
        }
        default: // the level of a player, which per-level bonuses follow
        {
            // The first two actors are the players. Levels run from 0 to 99, and 0 removes the
            // entry.
            Unit* player = actors_[draw(2)];
            const std::int32_t level = static_cast<std::int32_t>(draw(100));
            StatsSetUnitStat(player, 12, level, 0);
            const int pl = listOf(player);
            level ? void(lists_[pl].base[StatsMakeKey(12, 0)] = level)
                  : void(lists_[pl].base.erase(StatsMakeKey(12, 0)));
            break;
        }
        }
        verify(step);
        // A failed ASSERT in verify leaves just that function, so the loop must stop here. Going
        // on would bury the first difference under later ones.
        if (HasFatalFailure() || HasFailure())
        {
            ADD_FAILURE() << "after operation " << what << " of step " << step << " (seed " << seedValue << ")";
            return;
        }
    }
    // Whatever is still linked goes with the units; lists nobody holds are freed here.
    for (MList& l : lists_)
        if (l.live && !l.unit && l.parent < 0)
            StatsFreeList(l.impl);
}
} // namespace

// Each seed is a different history; a few thousand steps each reach the rarer shapes
// (a derived damage stat behind a disabled item, a list parked twice, an item list remade).
TEST_F(StatModelCheck, RandomOperationsMatchTotalsRecomputedFromScratch)
{
    for (std::uint32_t seed : {0x5EED0001u, 104u})
    {
        // Stops at the first seed that fails, so the report covers a single history.
        run(seed, 4000);
        if (HasFailure())
            return;
    }
}

TEST_F(StatModelCheck, MoreHistories)
{
    for (std::uint32_t seed : {0x5EED0002u, 101u, 102u})
    {
        run(seed, 4000);
        if (HasFailure())
            return;
    }
}
