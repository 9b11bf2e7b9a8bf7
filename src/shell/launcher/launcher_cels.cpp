/*
 * Loads the launcher's cels from the archives into three fixed tables of slots and hands out the
 * addresses of those slots. The general set picks each file by edition, from a name table that
 * runs parallel to LauncherCelId. LauncherLoadCels fills the part below CEL_FIRST_CREATION;
 * LauncherLoadCreationArt fills the rest along with the class figures and overlays, once until
 * LauncherFreeCels empties the tables again. The getters need no load before them: a slot that
 * isn't loaded holds null, and an index out of range gives a null address.
 */
#include "shell/launcher/launcher_cels.h"

#include <cstdio>

#include "ui/ui_archive.h"
#include "util/folders.h"

namespace
{
struct CelName
{
    const char* classic;
    const char* expansion; // null: the same; "" : none in that edition
};
// In the order of LauncherCelId.
constexpr CelName kNames[CEL_FRONT_COUNT] = {
    {"UI\\FrontEnd\\harnno", nullptr},
    {"UI\\FrontEnd\\trademark", "UI\\FrontEnd\\trademarkscreenEXP"},
    {"ui\\FrontEnd\\Morvex2", nullptr},
    {"ui\\FrontEnd\\VrlogoBlackLeft", nullptr},
    {"ui\\FrontEnd\\VrlogoFireLeft", nullptr},
    {"ui\\FrontEnd\\VrlogoBlackRight", nullptr},
    {"ui\\FrontEnd\\VrlogoFireRight", nullptr},
    {"ui\\FrontEnd\\TitleScreen", "ui\\FrontEnd\\gameselectscreenEXP"},
    {"ui\\CharSelect\\creditsbckg", "ui\\CharSelect\\creditsbckgexpand"},
    {"UI\\CURSOR\\ohand", nullptr},
    {"ui\\FrontEnd\\WideButtonBlank", nullptr},
    {"ui\\FrontEnd\\WideButtonBlank02", nullptr},
    {"ui\\FrontEnd\\NarrowButtonBlank", nullptr},
    {"ui\\FrontEnd\\MediumButtonBlank", nullptr},
    {"ui\\CharSelect\\ShortButtonBlank", nullptr},
    {"ui\\FrontEnd\\3WideButtonBlank", nullptr},
    {"ui\\FrontEnd\\OkCancelButtonBlank", nullptr},
    {"ui\\FrontEnd\\CancelButtonBlank", nullptr},
    {"ui\\FrontEnd\\NarrowButtonBlank02", "ui\\CharSelect\\RealmSelectbuttonthin"},
    {"", "ui\\CharSelect\\Realmselectbutton"},
    {"", "ui\\CharSelect\\TallButtonBlank"},
    {"", "ui\\CharSelect\\characterselectscreenEXP"},
    {"", "ui\\FrontEnd\\CinematicsSelectionEXP"},
    {"ui\\FrontEnd\\GWListBox", nullptr},
    {"ui\\FrontEnd\\textbox2", nullptr},
    {"ui\\FrontEnd\\TermsofUseBckg", nullptr},
    {"ui\\CharSelect\\charselectbckg", nullptr},
    {"ui\\CharSelect\\DifficultyLevels", nullptr},
    {"ui\\FrontEnd\\CinematicsSelection", nullptr},
    {"ui\\CharSelect\\charselectbox", nullptr},
    {"ui\\CharSelect\\charselectboxgrey", nullptr},
    {"ui\\CharSelect\\CreateNewCharImage", nullptr},
    {"ui\\CharSelect\\selectchararrows", nullptr},
    {"ui\\FrontEnd\\CurRealm", "ui\\CharSelect\\Realmselect"},
    {"ui\\CharSelect\\password", nullptr},
    {"UI\\FrontEnd\\realmbckg", nullptr},
    {"UI\\FRONTEND\\joingamescrollbars", nullptr},
    {"UI\\FrontEnd\\tcpipbckg", "UI\\FrontEnd\\tcpipscreen"},
    {"UI\\FrontEnd\\IPAddressBox", nullptr},
    {"UI\\FrontEnd\\downloadpatchbckg", nullptr},
    {"UI\\FrontEnd\\downloadpatchball2", nullptr},
    {"UI\\FrontEnd\\EditTextBoxWide", nullptr},
    {"ui\\FrontEnd\\PopUpOK", nullptr},
    {"ui\\FrontEnd\\PopUp_340x224", nullptr},
    {"ui\\FrontEnd\\PopUpWide", nullptr},
    {"ui\\FrontEnd\\PopUpLargest", nullptr},
    {"ui\\FrontEnd\\TileableDialog", nullptr},
    {"ui\\FrontEnd\\PopUpOK2", nullptr},
    {"ui\\FrontEnd\\PopUpOKCancel", nullptr},
    {"ui\\FrontEnd\\PopUpOKCancel2", nullptr},
    {"ui\\FrontEnd\\MediumSelButtonBlank", nullptr},
    {"ui\\FrontEnd\\CharacterCreate", "ui\\FrontEnd\\charactercreationscreenEXP"},
    {"ui\\FrontEnd\\fire", nullptr},
    {"ui\\FrontEnd\\textbox", nullptr},
    {"ui\\FrontEnd\\clickbox", nullptr},
    {"", "ui\\FrontEnd\\joingameclickboxgrey"},
};

// Folder and file prefix, indexed by class. The last two rows are loaded with the expansion only,
// so they have to stay at the end.
constexpr const char* kFolders[FIGURE_CLASSES][2] = {
    {"ranger", "ra"},    {"elementalist", "el"}, {"gravecaller", "gr"}, {"warden", "wa"},
    {"berserker", "be"}, {"shapeshifter", "sh"}, {"shadowblade", "sd"},
};
constexpr const char* kPhases[FIGURE_PHASES] = {"nu1", "nu2", "fw", "nu3", "bw"};
constexpr const char* kOverlays[8] = {"gravecaller\\grfws",  "gravecaller\\grnu3s", "gravecaller\\grbws",
                                      "berserker\\befws",    "elementalist\\elfws", "elementalist\\elnu3s",
                                      "elementalist\\elbws", "warden\\wafws"};

// Static, so the slots start out null and keep their addresses for the life of the program, while
// the cels behind them come and go.
CelFile* sCels[CEL_FRONT_COUNT];
CelFile* sFigures[FIGURE_CLASSES][FIGURE_PHASES];
CelFile* sOverlays[8];
bool sCreationLoaded = false;

CelFile* sLoad(const char* name)
{
    char path[260];
    std::snprintf(path, sizeof path, "DATA\\GLOBAL\\%s", name);
    return VrWinArchiveLoadCel(path, 0);
}

// Fills the slots from "from" up to but not including "to". A slot is overwritten without being
// freed, so a range that is already loaded must go through LauncherFreeCels first.
void sLoadRange(int from, int to)
{
    const bool expansion = IsExpansionInstalled();
    for (int i = from; i < to; ++i)
    {
        // With the expansion, CEL_TRADEMARK takes its second name, while CEL_HARNNO, whose second
        // name is null, keeps the classic one. Without it CEL_REALM_BUTTON ends up with the empty
        // name, and its slot becomes null with no load tried. The first character is read below,
        // so a classic name may be empty but not null.
        const char* name = expansion && kNames[i].expansion ? kNames[i].expansion : kNames[i].classic;
        sCels[i] = *name ? sLoad(name) : nullptr;
    }
}

// Takes the slot's address so that it can null it; a second call, or one on a slot that never
// loaded, then does nothing.
void sFree(CelFile** cel)
{
    if (*cel)
        VrWinArchiveFreeCel(*cel);
    *cel = nullptr;
}
} // namespace

// Gives the address of the slot, not the cel, so it can be handed to a control before the art is
// loaded.
CelFile** LauncherCel(int id) { return id >= 0 && id < CEL_FRONT_COUNT ? &sCels[id] : nullptr; }

int LauncherLoadCels()
{
    sLoadRange(0, CEL_FIRST_CREATION);
    int n = 0;
    // Slots without a file in this edition count as not loaded, so the classic edition can't reach
    // CEL_FIRST_CREATION here.
    for (int i = 0; i < CEL_FIRST_CREATION; ++i)
        n += sCels[i] != nullptr;
    return n;
}

void LauncherLoadCreationArt()
{
    if (sCreationLoaded)
        return;
    sLoadRange(CEL_FIRST_CREATION, CEL_FRONT_COUNT);
    // Without the expansion the figures of classes 5 and 6 stay null; LauncherFigureCel still
    // accepts those classes and gives slots that hold null.
    const int classes = IsExpansionInstalled() ? FIGURE_CLASSES : 5;
    for (int c = 0; c < classes; ++c)
        for (int p = 0; p < FIGURE_PHASES; ++p)
        {
            char name[128];
            std::snprintf(name, sizeof name, "ui\\FrontEnd\\%s\\%s%s", kFolders[c][0], kFolders[c][1], kPhases[p]);
            sFigures[c][p] = sLoad(name);
        }
    // The overlays belong to the first five classes, so both editions load the eight of them.
    for (int i = 0; i < 8; ++i)
    {
        char name[128];
        std::snprintf(name, sizeof name, "ui\\FrontEnd\\%s", kOverlays[i]);
        sOverlays[i] = sLoad(name);
    }
    // Set even when single cels failed, so a missing file isn't tried again until LauncherFreeCels
    // has cleared the flag.
    sCreationLoaded = true;
}

bool LauncherCreationArtLoaded() { return sCreationLoaded; }

void LauncherFreeCels()
{
    for (CelFile*& cel : sCels)
        sFree(&cel);
    for (auto& row : sFigures)
        for (CelFile*& cel : row)
            sFree(&cel);
    for (CelFile*& cel : sOverlays)
        sFree(&cel);
    // Without this the next LauncherLoadCreationArt would return at once and leave the emptied
    // slots null.
    sCreationLoaded = false;
}

CelFile** LauncherFigureCel(int charClass, int phase)
{
    return charClass >= 0 && charClass < FIGURE_CLASSES && phase >= 0 && phase < FIGURE_PHASES
               ? &sFigures[charClass][phase]
               : nullptr;
}
CelFile** LauncherOverlayCel(int index) { return index >= 0 && index < 8 ? &sOverlays[index] : nullptr; }
