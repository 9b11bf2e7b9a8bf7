/*
 * Keeps the single shared copy of the links, all null until set and replaced whole each time.
 */
#include "tables/items/item_links.h"

namespace
{
ItemsLinks sItemsLinks{};
} // namespace

void DataTblsSetItemsLinks(const ItemsLinks* links) { sItemsLinks = links ? *links : ItemsLinks{}; }

const ItemsLinks& DataTblsGetItemsLinks() { return sItemsLinks; }

ItemsLinks* DataTblsItemsLinksRecord() { return &sItemsLinks; }
