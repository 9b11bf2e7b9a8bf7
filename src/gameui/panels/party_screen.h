// The party screen on the left half: one row per other player of the roster, with its party
// button (invite, accept, leave, cancel) and the four relation boxes (hostility, relation
// flags 1 and 2, squelch). Every change goes to the server through the roster, which makes it
// at once; the rows are rebuilt from the roster whenever it changes.
#pragma once

#include <cstdint>
#include <vector>

#include "base/window_message.h"
#include "lang/unicode_text.h"

inline constexpr int PARTY_ROWS_MAX = 8;
inline constexpr int PARTY_FIRST_ROW_Y = 90;
inline constexpr int PARTY_ROW_STEP = 38;

enum PartyButtonKind : std::uint32_t
{
    PARTY_BUTTON = 0,
    PARTY_BOX_HOSTILE = 1,
    PARTY_BOX_RELATION1 = 2,
    PARTY_BOX_RELATION2 = 3,
    PARTY_BOX_SQUELCH = 4,
};

struct PartyRowButton
{
    bool wide = false;
    int x = 0, y = 0;
    int frame = 0;
    PartyButtonKind kind = PARTY_BUTTON;
    std::uint32_t partyState = 0;
    bool pressed = false;
};

struct PartyRow
{
    PartyRowButton buttons[5];
    char name[25] = {};
    std::uint32_t classId = 0, level = 0, levelId = 0, unitId = 0;
    int y = 0, hoverY = 0;
};

void BuildPartyList();
void FreePartyList();
const std::vector<PartyRow>& PartyGetRows();
void DrawPartyPanel();
void PartyOnMouseDown(ZMsgParams* p);
void PartyOnMouseUp(ZMsgParams* p);
void LoadPartyArt();
void FreePartyArt();

// What the panel reads of the game: the launch's status word and the local player's town.
struct PartyScreenSource
{
    std::uint16_t (*statusWord)();
    bool (*inTown)();
    std::int32_t (*localLevel)();
};
void PartySetSource(const PartyScreenSource& source);

// The tooltip a panel point shows: its string ids, centre x and the first line's colour.
struct PartyTooltip
{
    std::uint16_t lines[2] = {};
    int count = 0;
    int centreX = 0;
    int colour = 0;
    bool named = false;    // the texts take the player's name
    bool relation = false; // the relation tooltip, drawn at the names
};
bool PartyTooltipAt(int x, int y, PartyTooltip* out);
// The relation tooltip of a row's player.
PartyTooltip PartyRelationTooltip(const PartyRow& row);
// Where separators go: entry k true when one is drawn under row k's place (k from 0 to 6).
void PartySeparators(bool out[PARTY_ROWS_MAX - 1]);
// A name cut to the width limit with "..." appended, as drawn.
void PartyCutName(const UChar* name, int limit, UChar* out, int capacity);
// The party button's label: string id, colour and left x; false for none.
bool PartyButtonLabel(const PartyRow& row, std::uint16_t* id, int* colour, int* x);
