// Drawing the automap over the world: the full map at a tenth of the world's scale or the
// mini map at a twentieth in a corner, the fade, the unit and party markers with names, and
// the information lines at the top right.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CelFile;

// Art of each kind for the mode in use (null when the file is missing).
void AutomapLoadArt();
void AutomapFreeArt();
CelFile* AutomapGetArt(int artKind);
void AutomapInitColours();

enum AutomapMarkerColour : int
{
    AUTOMAP_COLOUR_SELF,
    AUTOMAP_COLOUR_HOSTILE,
    AUTOMAP_COLOUR_CORPSE,
    AUTOMAP_COLOUR_PARTY,
    AUTOMAP_COLOUR_OWN_PET,
    AUTOMAP_COLOUR_PARTY_PET,
    AUTOMAP_COLOUR_NPC,
    AUTOMAP_COLOUR_PORTAL,
    AUTOMAP_COLOUR_ZERO, // palette index 0
    AUTOMAP_COLOURS,
};

// One marker as this frame would draw it: its place on the screen, colour and name (empty:
// none) with the name's text colour.
struct AutomapMarker
{
    int x, y;
    int colour;
    bool outline;     // false: the name alone stands for it
    bool partyMarker; // a roster member the client has no unit of
    std::string name;
    int nameColour;
};
// The markers of the frame (the unit markers of the near rooms, then the party markers).
std::vector<AutomapMarker> AutomapCollectMarkers();

// The draw mode of a cel under the fade: 0, 1, 2 (25, 50, 75 %) or 5 (opaque). (cx, cy) is
// the cel's centre on the screen; act is the player's act index.
int AutomapFadeMode(bool standardArt, int cx, int cy, int act);

// The information lines, top to bottom.
std::vector<std::u16string> AutomapInfoLines();

// The automap panel's frame: nothing unless an act, the player and its room are there.
void AutomapDraw();
// The map's origin this frame (tests).
void AutomapGetOrigin(int* ox, int* oy);
// The cels drawn by the last AutomapDraw (tests and the play verb); for a full map shown from
// its kept picture, the cels of that picture, margin included.
int AutomapLastDrawCount();
// The full map's cells are kept as a picture between frames (on by default); off, every
// frame draws each cel (tests compare the two) and the picture kept is forgotten.
void AutomapSetPictureKept(bool kept);
// Lets the picture's layer go (the art went, or the screen is closing).
void AutomapFreePicture();
