// The item and gold audit of a hosted game: one line per item created, handed to another
// owner, destroyed or saved, and per change of a player's gold. Off (every call a no-op)
// until a file is opened; a soak run reads the lines back to prove nothing was copied or lost.
//
//   game open G | game close G
//   create G ID CLASS        destroy G ID        save G ID NAME PLAYER
//   owner G ID OWNER FRAME   (OWNER: floor, none, view for a trade's copy of
//                            the partner's offer, store for a townsperson's
//                            stock, or the holder's unit id)
//   gold G PLAYER STAT FROM TO FRAME   (FROM: new for a player just come)
// FRAME is the game's frame count, so a reader can sum one frame's gold changes.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

bool AuditOpen(const char* path);
void AuditClose();
bool AuditIsOn();

void AuditGameOpened(SGAMEDATA* game);
void AuditGameClosed(SGAMEDATA* game);
void AuditItemCreated(SGAMEDATA* game, Unit* item);
void AuditItemDestroyed(SGAMEDATA* game, Unit* item);
void AuditItemSaved(Unit* owner, Unit* item);
// Once a frame: items whose holder changed and players whose gold changed since the last one.
void AuditFrame(SGAMEDATA* game);
