// The front-end cel set: loaded when the launcher starts, freed when it ends; a cel that does
// not load stays null and the controls using it draw nothing.
#pragma once

#include "gfx/sprites/cel_file.h"

enum LauncherCelId : int
{
    CEL_HARNNO,
    CEL_TRADEMARK,
    CEL_MORVEX2,
    CEL_LOGO_BLACK_LEFT,
    CEL_LOGO_FIRE_LEFT,
    CEL_LOGO_BLACK_RIGHT,
    CEL_LOGO_FIRE_RIGHT,
    CEL_TITLE,
    CEL_CREDITS_BACK,
    CEL_HAND,
    CEL_WIDE_BUTTON,
    CEL_WIDE_BUTTON2,
    CEL_NARROW_BUTTON,
    CEL_MEDIUM_BUTTON,
    CEL_SHORT_BUTTON,
    CEL_3WIDE_BUTTON,
    CEL_OKCANCEL_BUTTON,
    CEL_CANCEL_BUTTON,
    CEL_NARROW_BUTTON2,
    CEL_REALM_BUTTON,
    CEL_TALL_BUTTON,
    CEL_CHARSEL_SCREEN_EXP,
    CEL_CINEMATICS_EXP,
    CEL_GWLIST,
    CEL_TEXTBOX2,
    CEL_TERMS,
    CEL_CHARSEL_BACK,
    CEL_DIFFICULTY,
    CEL_CINEMATICS,
    CEL_CHARSEL_BOX,
    CEL_CHARSEL_BOX_GREY,
    CEL_CREATE_NEW,
    CEL_CHARSEL_ARROWS,
    CEL_CUR_REALM,
    CEL_PASSWORD,
    CEL_REALM_BACK,
    CEL_SCROLLBARS,
    CEL_TCPIP_BACK,
    CEL_IP_BOX,
    CEL_PATCH_BACK,
    CEL_PATCH_BALL,
    CEL_EDIT_WIDE,
    CEL_POPUP_OK,
    CEL_POPUP_340,
    CEL_POPUP_WIDE,
    CEL_POPUP_LARGEST,
    CEL_TILEABLE,
    CEL_POPUP_OK2,
    CEL_POPUP_OKCANCEL,
    CEL_POPUP_OKCANCEL2,
    // The creation art, loaded by the creation screen on first use.
    CEL_CREATE_BUTTON,
    CEL_CREATE_BACK,
    CEL_FIRE,
    CEL_NAME_BOX,
    CEL_CLICKBOX,
    CEL_CLICKBOX_GREY,
    CEL_FRONT_COUNT,
};
inline constexpr int CEL_FIRST_CREATION = CEL_CREATE_BUTTON;

CelFile** LauncherCel(int id);
// Loads the front-end set (not the creation art); returns how many loaded.
int LauncherLoadCels();
void LauncherLoadCreationArt();
bool LauncherCreationArtLoaded();
void LauncherFreeCels();

// The class figures: five phases a class, and the eight overlays.
inline constexpr int FIGURE_CLASSES = 7;
inline constexpr int FIGURE_PHASES = 5;
CelFile** LauncherFigureCel(int charClass, int phase);
CelFile** LauncherOverlayCel(int index);
