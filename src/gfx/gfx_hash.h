// The graphics hash: finds a cached direction group by the name words of its
// DrawRequest (or, for missiles, items and named graphics, by the name and the class
// key) and its group index; and the rule that splits a graphic into direction groups.
#pragma once

#include "gfx/sprites/sprite_record.h"

DWORD GfxHashGetGroup(const DrawRequest* request, const CelDataHeader* header, DWORD* size);
DWORD GfxHashKey(const DrawRequest* request, const CelDataHeader* header, DWORD* index, DWORD* size);
GfxHashNode* GfxHashFind(GfxHash* hash, const DrawRequest* request, DWORD* index, DWORD* size,
                         const CelDataHeader* header);
GfxHashNode* GfxHashAdd(std::uint32_t pool, GfxHash* hash, SpriteRecord* record, const DrawRequest* request,
                        const CelDataHeader* header);
// Unlinks and frees the node, and with it the group's frames (each render block passed to
// the frame eviction hook) and file request.
void GfxHashRemove(std::uint32_t pool, GfxHash* hash, GfxHashNode* node);
void GfxHashClear(GfxHash* hash);
