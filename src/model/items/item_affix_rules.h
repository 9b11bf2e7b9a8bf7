// Which affix rows suit an item: magic prefixes, suffixes and automatic affixes, rare
// names, and superior kinds. The drawing of candidates belongs to the game server.
#pragma once

struct Unit;
struct MagicAffixRecord;
struct RareAffixRecord;
struct QualityItemsRecord;

bool ItemModsCanTakeAffixRow(const Unit* item, const MagicAffixRecord* row);
bool ItemModsCanTakeAffix(const Unit* item, const RareAffixRecord* row);
bool ItemModsAffixMatchesType(const Unit* item, const QualityItemsRecord* row);
