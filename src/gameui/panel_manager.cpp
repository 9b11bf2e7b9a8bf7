/*
 * Keeps which panels are open and decides what a request to open or close one does to the others.
 * SetPanelState checks a request against the conflict matrix, stores the new state, runs the open
 * or close steps and then works out which halves of the screen are covered. The steps register the
 * panel's message table on the game window and call the owner's hooks from GameUiGetParts. All of
 * it shares sPanels and sTables, so handlers and key codes must be in place before a table is
 * registered.
 */
#include "gameui/panel_manager.h"

#include <array>
#include <initializer_list>

#include "client/core/client_main.h"
#include "client/core/message_loop.h"
#include "client/core/senders.h"
#include "client/act/game_act.h"
#include "client/game/game_session.h"
#include "client/game/select.h"
#include "client/units/unit_store.h"
#include "gameui/key_commands.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "platform/vid_driver.h"
#include "proto/client_commands.h"
#include "shell/launch_settings.h"
#include "gfx/gfx_front.h"
#include "ui/ui_window.h"
#include "util/folders.h"

namespace
{
// The row is the open panel, the column the requested one. 0 leaves the open panel, 1 closes it, 2
// and 3 refuse the request, 4 ends the NPC interaction. So with the character panel open (row 2),
// asking for the waypoints (column 20) finds 1 and closes it, while the inventory asked for under
// the NPC menu (row 8, column 1) finds 2 and is refused. A new panel needs both a row and a column
// in PanelId order.
constexpr std::int32_t kMatrix[PANEL_COUNT][PANEL_COUNT] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, // 0 control panel
    {0, 2, 0, 1, 1, 0, 0, 0, 1, 1, 0, 3, 3, 0, 1, 0, 1, 0, 1,
     0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 0, 0}, // 1 inventory
    {0, 0, 2, 1, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1,
     0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 1, 1}, // 2 character
    {0, 1, 1, 2, 1, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1, 1, 1, 0, 1,
     0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1}, // 3 skill choice
    {0, 1, 0, 1, 2, 0, 0, 0, 1, 1, 0, 1, 1, 0, 1, 0, 0, 0, 1,
     0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0, 1}, // 4 skill tree
    {0, 1, 2, 2, 2, 2, 0, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 0, 1,
     0, 1, 2, 0, 1, 0, 1, 1, 1, 1, 1, 1, 2, 1, 0, 0, 0, 0, 0}, // 5 chat line
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0}, // 6 stat level-up button
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0}, // 7 skill level-up button
    {0, 2, 2, 2, 2, 0, 0, 0, 3, 2, 0, 2, 0, 2, 3, 2, 2, 0, 3,
     0, 3, 3, 3, 3, 2, 3, 3, 3, 3, 3, 3, 0, 2, 2, 2, 0, 2, 2}, // 8 NPC menu
    {0, 2, 2, 2, 2, 2, 0, 0, 1, 2, 2, 2, 2, 2, 1, 2, 2, 0, 1,
     0, 1, 0, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 0, 2, 1}, // 9 game menu
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 1, 0, 0, 0, 0, 0, 0, 1,
     0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0}, // 10 automap
    {0, 2, 2, 2, 2, 2, 2, 2, 3, 2, 2, 2, 3, 2, 3, 3, 3, 0, 1,
     0, 2, 3, 3, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 0, 2, 1}, // 11 key configuration
    {0, 0, 2, 2, 2, 0, 0, 0, 0, 2, 0, 0, 3, 0, 0, 2, 0, 0, 3,
     0, 2, 0, 2, 3, 2, 3, 3, 3, 3, 3, 3, 0, 2, 2, 2, 0, 2, 1}, // 12 NPC store
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, // 13 item labels
    {0, 2, 2, 2, 2, 2, 0, 0, 4, 2, 0, 0, 0, 0, 0, 2, 0, 0, 0,
     0, 2, 2, 2, 3, 2, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 0, 2, 0}, // 14 item use
    {0, 0, 1, 1, 0, 1, 0, 0, 4, 1, 0, 1, 1, 0, 1, 3, 1, 2, 0,
     0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 0, 0, 1, 1}, // 15 quest log
    {0, 0, 1, 1, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 3, 0, 1,
     0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1}, // 16 item text
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 3, 0,
     0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0}, // 17 quest notice
    {0, 3, 3, 3, 3, 3, 0, 0, 4, 3, 3, 3, 3, 0, 3, 2, 0, 0, 3,
     0, 2, 2, 2, 3, 2, 1, 1, 1, 1, 1, 1, 3, 2, 2, 2, 0, 3, 1}, // 18 cinematic
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, // 19 hireling icon
    {0, 1, 1, 1, 1, 1, 0, 0, 1, 1, 0, 1, 3, 0, 3, 1, 1, 0, 1,
     0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1}, // 20 waypoints
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1,
     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, // 21 mini panel
    {0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 1, 3, 0, 3, 1, 1, 0, 1,
     0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 0, 0, 1, 1}, // 22 party
    {0, 2, 2, 2, 2, 0, 0, 0, 2, 2, 2, 2, 3, 0, 3, 2, 2, 0, 2,
     0, 2, 0, 2, 3, 2, 3, 3, 3, 3, 3, 3, 0, 3, 2, 2, 0, 2, 2}, // 23 player trade
    {0, 1, 1, 1, 1, 0, 0, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1,
     0, 1, 0, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1}, // 24 message log
    {0, 2, 2, 2, 2, 0, 0, 0, 3, 2, 2, 2, 3, 0, 3, 2, 1, 0, 1,
     0, 2, 0, 2, 3, 2, 3, 3, 3, 3, 3, 3, 0, 3, 2, 2, 0, 2, 1}, // 25 stash
    {0, 2, 2, 2, 2, 0, 0, 0, 3, 1, 2, 2, 3, 0, 3, 2, 1, 0, 1,
     0, 2, 0, 2, 3, 2, 3, 3, 3, 3, 3, 3, 0, 1, 2, 2, 0, 2, 1}, // 26 item cube
    {0, 2, 2, 2, 2, 2, 0, 0, 3, 1, 2, 2, 3, 0, 3, 2, 2, 0, 1,
     0, 2, 0, 2, 3, 2, 3, 3, 3, 3, 3, 3, 1, 1, 2, 2, 0, 2, 1}, // 27 reserved 27
    {0, 2, 2, 2, 2, 2, 0, 0, 3, 1, 2, 2, 3, 0, 3, 2, 2, 0, 1,
     0, 2, 0, 2, 3, 2, 3, 3, 3, 3, 3, 3, 0, 1, 2, 2, 0, 2, 1}, // 28 reserved 28
    {0, 2, 2, 2, 2, 2, 0, 0, 3, 1, 2, 2, 3, 0, 3, 2, 2, 0, 1,
     0, 2, 0, 2, 3, 2, 3, 3, 3, 3, 3, 3, 0, 1, 2, 2, 0, 2, 1}, // 29 reserved 29
    {0, 2, 2, 2, 2, 2, 0, 0, 3, 1, 2, 2, 3, 0, 3, 2, 2, 0, 1,
     0, 2, 0, 2, 3, 2, 3, 3, 3, 3, 3, 3, 1, 1, 2, 2, 0, 2, 1}, // 30 reserved 30
    {0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 0, 2, 1, 0, 0, 0, 0, 0, 1,
     0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 3, 3, 1, 0, 0, 0, 0, 0}, // 31 belt
    {0, 2, 2, 2, 2, 2, 0, 0, 3, 1, 2, 2, 3, 0, 3, 2, 2, 0, 1,
     0, 2, 0, 2, 3, 2, 3, 3, 3, 3, 3, 3, 1, 1, 0, 0, 0, 2, 1}, // 32 reserved 32
    {2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 1, 2, 1, 2, 2, 2, 2,
     2, 1, 0, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 2, 1}, // 33 help screen
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0,
     0, 1, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 0, 1, 1, 2, 0, 0, 0}, // 34 help hint
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, // 35 hireling popup
    {0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1,
     0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 2, 1}, // 36 hireling inventory
    {0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1,
     0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 1, 2}, // 37 text scroll
};

// Which half a panel covers for the split, whether the close-all closes it.
constexpr bool kCloseAll[PANEL_COUNT] = {
    false, true,  true, true, true,  true, false, false, false, true,  false, true, true,
    true,  false, true, true, false, true, false, true,  false, true,  true,  true, true,
    true,  true,  true, true, true,  true, true,  true,  false, false, true,  true,
};

constexpr std::uint32_t kPlayerModeDead = 17;
// How long the chat line and the game menu refuse to open after StartClickDelay.
constexpr std::uint32_t kClickDelayMs = 100;

// The trailing underscore keeps these names apart from the VK_ macros of the Windows headers.
enum : std::uint32_t
{
    VK_BACK_ = 8,
    VK_RETURN_ = 13,
    VK_ESCAPE_ = 27,
    VK_SPACE_ = 32,
    VK_END_ = 35,
    VK_LEFT_ = 37,
    VK_UP_ = 38,
    VK_RIGHT_ = 39,
    VK_DOWN_ = 40,
    VK_DELETE_ = 46,
    VK_F11_ = 122,
};
// The kinds of row: an M row holds a window message, a K row a key code.
constexpr std::uint32_t M = 0, K = 3;
constexpr std::uint32_t kNoKey = 0; // a K row's code before it is bound

// Each panel's rows get a handler of their own until the owner sets one, so two panels
// that pass the same message never share a registration.
template <int P, int R>
void sPass(ZMsgParams*)
{
}

struct Table
{
    // Room for 16 rows, of which the first count are registered. The count is written by hand
    // beside the rows and must grow with them.
    std::array<PanelTableRow, 16> rows;
    int count;
    int second; // the key configuration's wheel table starts here; else count
};


// P and R pick the placeholder handler. Rows with the same pair, such as Delete and Backspace of
// panel 11, start with the same one.
#define ROW(P, R, KIND, MSG)                                                                                      \
    PanelTableRow { KIND, MSG, &sPass<P, R> }

// Indexed by panel id. The position of a row is its number for PanelSetRowHandler and for
// kKeyRows, so a row put in the middle shifts both.
Table sTables[PANEL_COUNT] = {
    /* 0 */ {{ROW(0, 0, M, WM_LBUTTONDOWN), ROW(0, 1, M, WM_LBUTTONUP), ROW(0, 2, M, WM_MOUSEMOVE),
              ROW(0, 3, M, WM_RBUTTONDOWN)},
             4,
             4},
    /* 1 */
    {{ROW(1, 0, M, WM_LBUTTONDOWN), ROW(1, 1, M, WM_LBUTTONUP), ROW(1, 2, M, WM_RBUTTONDOWN),
      ROW(1, 3, M, WM_MOUSEMOVE)},
     4,
     4},
    /* 2 */ {{ROW(2, 0, M, WM_LBUTTONDOWN), ROW(2, 1, M, WM_LBUTTONUP)}, 2, 2},
    /* 3 */ {{ROW(3, 0, M, WM_LBUTTONDOWN)}, 1, 1},
    /* 4 */ {{ROW(4, 0, M, WM_LBUTTONDOWN), ROW(4, 1, M, WM_LBUTTONUP)}, 2, 2},
    /* 5 */ {{}, 0, 0},
    /* 6 */ {{ROW(6, 0, M, WM_LBUTTONDOWN), ROW(6, 1, M, WM_LBUTTONUP)}, 2, 2},
    /* 7 */ {{ROW(7, 0, M, WM_LBUTTONDOWN), ROW(7, 1, M, WM_LBUTTONUP)}, 2, 2},
    /* 8 */ {{}, 0, 0},
    /* 9 */
    {{ROW(9, 0, M, WM_LBUTTONDOWN), ROW(9, 1, M, WM_LBUTTONUP), ROW(9, 2, K, VK_DOWN_), ROW(9, 3, K, VK_UP_),
      ROW(9, 4, K, VK_LEFT_), ROW(9, 5, K, VK_RIGHT_), ROW(9, 6, K, VK_RETURN_)},
     7,
     7},
    /* 10 */ {{}, 0, 0},
    /* 11 */
    {{ROW(11, 0, M, WM_LBUTTONDOWN), ROW(11, 1, M, WM_LBUTTONUP), ROW(11, 0, M, WM_RBUTTONDOWN),
      ROW(11, 1, M, WM_RBUTTONUP), ROW(11, 4, K, VK_DOWN_), ROW(11, 5, K, VK_UP_), ROW(11, 6, K, VK_LEFT_),
      ROW(11, 7, K, VK_RIGHT_), ROW(11, 8, K, VK_RETURN_), ROW(11, 9, K, VK_DELETE_), ROW(11, 9, K, VK_BACK_),
      ROW(11, 11, K, VK_ESCAPE_), ROW(11, 11, K, VK_SPACE_), ROW(11, 13, M, WM_MOUSEWHEEL)},
     14,
     13},
    /* 12 */
    {{ROW(12, 0, M, WM_RBUTTONDOWN), ROW(12, 1, M, WM_LBUTTONDOWN), ROW(12, 2, M, WM_LBUTTONUP),
      ROW(12, 3, M, WM_MOUSEMOVE), ROW(12, 4, K, kNoKey), ROW(12, 4, K, kNoKey), ROW(12, 6, K, VK_RETURN_),
      ROW(12, 7, K, 87)},
     8,
     8},
    /* 13 */ {{}, 0, 0},
    /* 14 */ {{}, 0, 0},
    /* 15 */
    {{ROW(15, 2, M, WM_RBUTTONDOWN), ROW(15, 3, M, WM_RBUTTONUP), ROW(15, 2, M, WM_LBUTTONDOWN),
      ROW(15, 3, M, WM_LBUTTONUP), ROW(15, 4, K, VK_ESCAPE_), ROW(15, 5, K, kNoKey), ROW(15, 5, K, kNoKey)},
     7,
     7},
    /* 16 */ {{ROW(16, 0, M, WM_LBUTTONDOWN), ROW(16, 0, M, WM_RBUTTONDOWN)}, 2, 2},
    /* 17 */
    {{ROW(17, 2, M, WM_RBUTTONDOWN), ROW(17, 3, M, WM_RBUTTONUP), ROW(17, 2, M, WM_LBUTTONDOWN),
      ROW(17, 3, M, WM_LBUTTONUP)},
     4,
     4},
    /* 18 */ {{}, 0, 0},
    /* 19 */ {{ROW(19, 0, K, VK_F11_)}, 1, 1},
    /* 20 */
    {{ROW(20, 0, M, WM_LBUTTONDOWN), ROW(20, 1, M, WM_LBUTTONUP), ROW(20, 0, M, WM_RBUTTONDOWN),
      ROW(20, 1, M, WM_RBUTTONUP), ROW(20, 4, M, WM_CHAR)},
     5,
     5},
    /* 21 */ {{ROW(21, 0, M, WM_LBUTTONDOWN), ROW(21, 1, M, WM_LBUTTONUP)}, 2, 2},
    /* 22 */ {{ROW(22, 0, M, WM_LBUTTONDOWN), ROW(22, 1, M, WM_LBUTTONUP)}, 2, 2},
    /* 23 */
    {{ROW(23, 0, M, WM_RBUTTONDOWN), ROW(23, 0, M, WM_RBUTTONUP), ROW(23, 2, M, WM_LBUTTONDOWN),
      ROW(23, 3, M, WM_LBUTTONUP), ROW(23, 4, M, WM_MOUSEMOVE), ROW(23, 5, K, kNoKey), ROW(23, 5, K, kNoKey),
      ROW(23, 7, K, kNoKey), ROW(23, 8, K, VK_RETURN_), ROW(23, 5, K, VK_SPACE_), ROW(23, 7, K, kNoKey),
      ROW(23, 11, K, kNoKey), ROW(23, 12, K, 87)},
     13,
     13},
    /* 24 */ {{}, 0, 0},
    /* 25 */
    {{ROW(25, 0, M, WM_RBUTTONDOWN), ROW(25, 1, M, WM_LBUTTONDOWN), ROW(25, 2, M, WM_LBUTTONUP),
      ROW(25, 3, M, WM_MOUSEMOVE), ROW(25, 4, K, kNoKey), ROW(25, 4, K, kNoKey), ROW(25, 6, K, VK_RETURN_),
      ROW(25, 7, K, 87)},
     8,
     8},
    /* 26 */
    {{ROW(26, 0, M, WM_RBUTTONDOWN), ROW(26, 1, M, WM_LBUTTONDOWN), ROW(26, 2, M, WM_LBUTTONUP),
      ROW(26, 3, M, WM_MOUSEMOVE), ROW(26, 4, K, kNoKey), ROW(26, 4, K, kNoKey), ROW(26, 6, K, VK_RETURN_)},
     7,
     7},
    /* 27 */ {{}, 0, 0},
    /* 28 */ {{}, 0, 0},
    /* 29 */ {{}, 0, 0},
    /* 30 */ {{}, 0, 0},
    /* 31 */ {{ROW(31, 0, K, kNoKey), ROW(31, 0, K, kNoKey)}, 2, 2},
    /* 32 */ {{}, 0, 0},
    /* 33 */
    {{ROW(33, 0, M, WM_LBUTTONDOWN), ROW(33, 1, M, WM_LBUTTONUP), ROW(33, 2, K, VK_SPACE_),
      ROW(33, 2, K, VK_ESCAPE_), ROW(33, 4, M, WM_CHAR)},
     5,
     5},
    /* 34 */ {{ROW(34, 0, M, WM_LBUTTONDOWN), ROW(34, 1, M, WM_LBUTTONUP)}, 2, 2},
    /* 35 */ {{ROW(35, 0, M, WM_LBUTTONDOWN), ROW(35, 1, M, WM_MOUSEMOVE), ROW(35, 2, M, WM_RBUTTONDOWN)}, 3, 3},
    /* 36 */ {{ROW(36, 0, M, WM_LBUTTONDOWN), ROW(36, 1, M, WM_LBUTTONUP), ROW(36, 2, M, WM_MOUSEMOVE)}, 3, 3},
    /* 37 */ {{ROW(37, 0, M, WM_LBUTTONDOWN), ROW(37, 1, M, WM_MOUSEMOVE)}, 2, 2},
};

// Kept out of sTables, where panel 10 is empty, because AutomapRegisterKeys puts these on and off
// by itself, also while the automap stays open.
PanelTableRow sAutomapKeys[5] = {ROW(10, 0, K, VK_UP_), ROW(10, 1, K, VK_DOWN_), ROW(10, 2, K, VK_RIGHT_),
                                 ROW(10, 3, K, VK_LEFT_), ROW(10, 4, K, VK_END_)};
#undef ROW

// The K rows: row indexes in the order K(38,1), K(22,1), K(38,0), K(22,0), K(41,1), K(41,0),
// K(44,1), K(44,0).
struct KeyDescriptor
{
    std::uint32_t panel;
    // -1 marks a command the panel has no row for.
    std::int8_t rows[8];
};
// For the store, position 0 is row 4, position 2 row 5 and position 6 row 7. These numbers must
// match the K rows of sTables.
constexpr KeyDescriptor kKeyRows[] = {
    {PANEL_STORE, {4, -1, 5, -1, -1, -1, 7, -1}}, {PANEL_QUEST_LOG, {5, -1, 6, -1, -1, -1, -1, -1}},
    {PANEL_TRADE, {5, 7, 6, 10, 11, -1, 12, -1}}, {PANEL_STASH, {4, -1, 5, -1, -1, -1, 7, -1}},
    {PANEL_CUBE, {4, -1, 5, -1, -1, -1, -1, -1}}, {PANEL_BELT, {0, -1, 1, -1, -1, -1, -1, -1}},
};
// The rewrite order, as descriptor positions, with each one's command and slot.
struct KeySlot
{
    int position;
    std::uint32_t command, slot;
    // The key code written when the bound key is 224 or above.
    std::uint16_t fallback;
};
// Each of the eight positions comes up once.
constexpr KeySlot kRewriteOrder[8] = {
    {1, 22, 1, 192}, {0, 38, 1, 27}, {4, 41, 1, 78}, {6, 44, 1, 87},
    {3, 22, 0, 192}, {2, 38, 0, 27}, {5, 41, 0, 78}, {7, 44, 0, 87},
};

struct PanelState
{
    // 1 while a panel is open, else 0.
    std::int32_t state[PANEL_COUNT] = {};
    // The covered halves as two bits: 1 the right, 2 the left, 3 both.
    std::uint32_t split = 0;
    // While set, StartClickDelay leaves the deadline alone.
    bool clickHold = false;
    // A GetTickCount time, compared by signed difference and not by size.
    std::uint32_t clickDeadline = 0;
    // Whether the automap's rows are registered now, so that they are not put on or taken off
    // twice.
    bool automapKeysOn = false;
    HWND window = nullptr;
    // Told the id and the new state, 1 or 0, after a panel changes.
    void (*sink)(std::uint32_t, std::uint32_t) = nullptr;
};
PanelState sPanels;

// The game runs in the graphics front's window until the UI library makes one of its own.
HWND sWindow()
{
    // A window given through PanelSetWindow goes before both others.
    if (sPanels.window)
        return sPanels.window;
    HWND w = VrWinGetMainWindow();
    return w ? w : VrGfxGetWindow();
}

// Puts a panel's table on the window or takes it off. Without rows or without a window it does
// nothing.
void sRegister(std::uint32_t id, bool on)
{
    Table& t = sTables[id];
    HWND w = sWindow();
    if (!t.count || !w)
        return;
    // The cast below treats the rows as MessageTableRow. This checks just the size, so the order
    // and types of the fields must be kept equal by hand.
    static_assert(sizeof(PanelTableRow) == sizeof(MessageTableRow));
    const auto* rows = reinterpret_cast<const MessageTableRow*>(t.rows.data());
    if (on)
    {
        // The key configuration goes on as 13 rows and then its wheel row as a table of its own.
        // Removal goes in the reverse order with the same pieces.
        RegisterMessageTable(w, rows, t.second);
        if (t.second < t.count)
            RegisterMessageTable(w, rows + t.second, t.count - t.second);
    }
    else
    {
        if (t.second < t.count)
            UnregisterMessageTable(w, rows + t.second, t.count - t.second);
        UnregisterMessageTable(w, rows, t.second);
    }
}

void sKeys(std::uint32_t mode) { SetKeyCommandMode(mode, 1); }

void sRun(void (*step)())
{
    // The hooks are optional; one that is not set is skipped.
    if (step)
        step();
}

bool sExpansionGame() { return IsExpansionInstalled() && ClientIsExpansionGame(); }

// Runs after the state is stored, so a hook that asks for the panel finds it open. The order of
// hook, key mode and table differs by panel and is part of the behaviour.
void sOnOpen(std::uint32_t id)
{
    GameUiParts& parts = GameUiGetParts();
    switch (id)
    {
    case PANEL_CHAT:
        sRun(parts.onOpen[id]);
        sKeys(0);
        // The automap's arrow and End keys go off here and come back when the chat line closes.
        AutomapRegisterKeys(0);
        return;
    case PANEL_NPC_MENU:
    case PANEL_ITEM_USE:
    case PANEL_ITEM_LABELS:
    case PANEL_CINEMATIC:
    case PANEL_RESERVED_27:
    case PANEL_RESERVED_28:
    case PANEL_RESERVED_29:
    case PANEL_RESERVED_30:
    case PANEL_RESERVED_32:
    case PANEL_MESSAGE_LOG:
        // The tables of these panels are empty, so there is nothing to register.
        sRun(parts.onOpen[id]);
        return;
    case PANEL_GAME_MENU:
        sRegister(id, true);
        sRun(parts.clearHoverUnit);
        sRun(parts.onOpen[id]);
        return;
    case PANEL_STORE:
    case PANEL_STASH:
    case PANEL_CUBE:
        sKeys(2);
        sRun(parts.onOpen[id]);
        // The keys must be bound before the table goes on, or it would be registered with the
        // codes of an earlier binding or with kNoKey.
        PanelBindKeys(id);
        sRegister(id, true);
        return;
    case PANEL_TRADE:
        sKeys(0);
        sRun(parts.onOpen[id]);
        PanelBindKeys(id);
        sRegister(id, true);
        return;
    case PANEL_QUEST_LOG:
    case PANEL_BELT:
        PanelBindKeys(id);
        sRegister(id, true);
        sRun(parts.onOpen[id]);
        return;
    case PANEL_INVENTORY:
    case PANEL_KEY_CONFIG:
        // Their own step comes before the table.
        sRun(parts.onOpen[id]);
        sRegister(id, true);
        return;
    default:
        sRegister(id, true);
        sRun(parts.onOpen[id]);
        return;
    }
}

// True when at least one of the listed panels is open.
bool sAnyOpen(std::initializer_list<std::uint32_t> ids)
{
    for (std::uint32_t i : ids)
        if (sPanels.state[i])
            return true;
    return false;
}

// The counterpart of sOnOpen, run when the state is already 0. Panels that start the click delay
// here keep the chat line and the game menu shut for a moment afterwards.
void sOnClose(std::uint32_t id)
{
    GameUiParts& parts = GameUiGetParts();
    switch (id)
    {
    case PANEL_INVENTORY:
    case PANEL_CHARACTER:
        sRun(parts.closeGoldDialog);
        sRegister(id, false);
        StartClickDelay();
        sRun(parts.onClose[id]);
        return;
    case PANEL_SKILL_TREE:
    case PANEL_QUEST_LOG:
    case PANEL_ITEM_TEXT:
    case PANEL_WAYPOINTS:
    case PANEL_PARTY:
        sRegister(id, false);
        StartClickDelay();
        sRun(parts.onClose[id]);
        return;
    case PANEL_CHAT:
        sRun(parts.onClose[id]);
        // While one of these is open the key mode is left as it is; the store, trade, stash and
        // cube set mode 1 themselves on closing.
        if (!sAnyOpen({PANEL_STORE, PANEL_TRADE, PANEL_STASH, PANEL_CUBE, PANEL_RESERVED_27, PANEL_RESERVED_28,
                       PANEL_RESERVED_29, PANEL_RESERVED_30, PANEL_RESERVED_32}))
            sKeys(1);
        // Has no effect when the automap is closed.
        AutomapRegisterKeys(1);
        return;
    case PANEL_NPC_MENU:
    case PANEL_ITEM_USE:
        StartClickDelay();
        sRun(parts.onClose[id]);
        return;
    case PANEL_GAME_MENU:
        sRegister(id, false);
        sRun(parts.clearHoverUnit);
        sRun(parts.onClose[id]);
        return;
    case PANEL_KEY_CONFIG:
        sRegister(id, false);
        sRun(parts.onClose[id]);
        return;
    case PANEL_STORE:
        sRegister(id, false);
        sRun(parts.onClose[id]);
        sKeys(1);
        return;
    case PANEL_TRADE:
        // sSplit has no case for the trade, so the split is cleared here.
        sPanels.split = 0;
        sRun(parts.closeGoldDialog);
        sRegister(id, false);
        StartClickDelay();
        sRun(parts.onClose[id]);
        sKeys(1);
        return;
    case PANEL_STASH:
        sRun(parts.closeGoldDialog);
        // Cleared ahead of the hook, which then finds no covered half; sSplit sets the same value
        // afterwards.
        sPanels.split = 0;
        sRun(parts.onClose[id]);
        sRegister(id, false);
        StartClickDelay();
        sKeys(1);
        return;
    case PANEL_CUBE:
        sPanels.split = 0;
        sRun(parts.onClose[id]);
        sRegister(id, false);
        StartClickDelay();
        sKeys(1);
        return;
    case PANEL_CINEMATIC:
        StartClickDelay();
        sRun(parts.onClose[id]);
        return;
    case PANEL_HELP:
        sRun(parts.onClose[id]);
        sRegister(id, false);
        return;
    case PANEL_HIRELING_INV:
        sRegister(id, false);
        sRun(parts.invClearHover);
        sRun(parts.onClose[id]);
        return;
    case PANEL_ITEM_LABELS:
    case PANEL_RESERVED_27:
    case PANEL_RESERVED_28:
    case PANEL_RESERVED_29:
    case PANEL_RESERVED_30:
    case PANEL_RESERVED_32:
    case PANEL_MESSAGE_LOG:
        sRun(parts.onClose[id]);
        return;
    default:
        sRegister(id, false);
        sRun(parts.onClose[id]);
        return;
    }
}

// The panels that cover the left half. sSplit lists the same ones for the inventory's side, so a
// new left panel belongs in both places.
bool sIsLeftPanel(std::uint32_t id)
{
    return id == PANEL_CHARACTER || id == PANEL_QUEST_LOG || id == PANEL_ITEM_TEXT || id == PANEL_WAYPOINTS ||
           id == PANEL_PARTY || id == PANEL_HIRELING_INV || id == PANEL_TEXT_SCROLL;
}

void sWarp(std::uint32_t warp, int x, int y)
{
    // Negative targets are dropped, as when a caller did not want the cursor moved.
    if (!warp || x < 0 || y < 0)
        return;
    if (GameUiGetParts().cursorSet)
        GameUiGetParts().cursorSet(x, y);
    else
        SetCursorPos(x, y);
}

// The world view follows the split: the client lays the view and the hover out by it.
void sApplySplit()
{
    // Passed on just when it differs, so repeated calls cost nothing more.
    if (SelectGetPanelMode() != static_cast<int>(sPanels.split))
        SelectSetPanelMode(static_cast<int>(sPanels.split));
}

// Works out the covered halves after a state change. When one half becomes covered or free, the
// cursor moves a quarter of the width, the distance between the middle of the screen and the
// middle of the free half.
void sSplit(std::uint32_t id, std::uint32_t warp)
{
    const bool open = sPanels.state[id] != 0;
    const int w = UiGetScreenWidth();
    GameUiParts& parts = GameUiGetParts();
    int x = 0, y = 0;
    if (parts.cursorGet)
        parts.cursorGet(&x, &y);
    else
    {
        POINT cursor{0, 0};
        GetCursorPos(&cursor);
        x = cursor.x;
        y = cursor.y;
    }
    switch (id)
    {
    case PANEL_INVENTORY:
        // Runs on opening and closing alike.
        sRun(parts.invClearHover);
        [[fallthrough]];
    case PANEL_SKILL_TREE:
        if (sAnyOpen({PANEL_CHARACTER, PANEL_QUEST_LOG, PANEL_ITEM_TEXT, PANEL_WAYPOINTS, PANEL_PARTY,
                      PANEL_HIRELING_INV, PANEL_TEXT_SCROLL}))
            sPanels.split = open ? 3 : 2;
        else if (open)
        {
            sPanels.split = 1;
            // At width 800 a cursor at 500 goes to 300; one at 150 stays, as it would leave the
            // screen.
            if (x - w / 4 > 0)
                sWarp(warp, x - w / 4, y);
        }
        else
        {
            sPanels.split = 0;
            // Moved back just from the left half: at width 800, 300 returns to 500, while a cursor
            // over the closed panel stays.
            if (x < w / 2)
                sWarp(warp, x + w / 4, y);
        }
        break;
    case PANEL_STORE:
    case PANEL_STASH:
    case PANEL_CUBE:
    case PANEL_RESERVED_27:
    case PANEL_RESERVED_28:
    case PANEL_RESERVED_29:
    case PANEL_RESERVED_32:
        // These take the whole width, so closing one frees both halves.
        sPanels.split = open ? 3 : 0;
        break;
    case PANEL_ITEM_USE:
        sPanels.split = open ? 1 : 0;
        break;
    case PANEL_KEY_CONFIG:
        // Closing the key configuration must not leave it waiting for a key.
        if (!open)
            sRun(parts.keyConfigAbortCapture);
        break;
    default:
        if (!sIsLeftPanel(id))
            break;
        // The mirror of the inventory's case: the right half is covered already, so opening gives
        // 3 and closing 1.
        if (sAnyOpen({PANEL_INVENTORY, PANEL_SKILL_TREE}))
            sPanels.split = open ? 3 : 1;
        else if (open)
        {
            sPanels.split = 2;
            // At width 800 a cursor at 300 goes to 500; from 600 on it stays, as it would reach
            // the right edge.
            if (x < w - w / 4)
                sWarp(warp, x + w / 4, y);
        }
        else
        {
            sPanels.split = 0;
            if (x > w / 2)
                sWarp(warp, x - w / 4, y);
        }
        break;
    }
}

// Refused or not, step 4's checks for the chat line and the game menu.
bool sChatOrMenuAllowed(std::uint32_t id)
{
    GameUiParts& parts = GameUiGetParts();
    // An open dialog keeps the chat line shut, unless the message log is open.
    if (id == PANEL_CHAT && parts.dialogOpenCount && parts.dialogOpenCount() > 0 &&
        !sPanels.state[PANEL_MESSAGE_LOG])
        return false;
    // The signed difference holds when the tick count wraps: a deadline of 0x10 at time 0xFFFFFFF0
    // gives 32, so the wait still runs.
    if (static_cast<std::int32_t>(sPanels.clickDeadline - GetTickCount()) > 0)
        return false;
    if (id != PANEL_GAME_MENU)
        return true;
    CUnit* player = GetPlayerUnit();
    if (!player)
        return false;
    // For a dead player the request for the game menu becomes a revive, and the menu itself stays
    // shut.
    if (player->type == CUNIT_PLAYER && static_cast<std::uint32_t>(player->mode) == kPlayerModeDead)
    {
        player->flags1 = (player->flags1 & ~CUNIT_F1_INACTIVE) | 4;
        MsgSendId(CCMD_REVIVE);
        LaunchSettings* s = GetLaunchSettings();
        // With this bit set the revive is followed by leaving: the session flags are cleared, bit
        // 8 records it and the quit flag is raised.
        if (s && (s->StartStatusWord & 4))
        {
            MsgSendLeaveGame();
            SetInGame(false);
            SetServerReady(false);
            s->StartStatusWord |= 8;
            SetQuitToDesktop(0);
            SetGameQuitFlag(true);
        }
        return false;
    }
    return true;
}

void sNote(std::uint32_t id)
{
    // Reads the stored state, so it must be called after the change.
    if (sPanels.sink)
        sPanels.sink(id, sPanels.state[id] ? 1 : 0);
}
} // namespace

// Reads the matrix alone; whether either panel is open plays no part.
std::int32_t PanelConflict(std::uint32_t open, std::uint32_t requested)
{
    MX_CHECK(open < PANEL_COUNT && requested < PANEL_COUNT);
    return kMatrix[open][requested];
}

// Returns 0 for a refused request and 1 for one that went through, even if the state did not
// change, as when closing a closed panel.
std::uint32_t SetPanelState(std::uint32_t id, std::uint32_t mode, std::uint32_t warpCursor)
{
    MX_CHECK(id < PANEL_COUNT && mode <= PANEL_TOGGLE);
    const std::int32_t previous = sPanels.state[id];
    // The ids from the hireling popup up belong to the expansion. In other games even closing them
    // is refused.
    if (id >= PANEL_HIRELING_POPUP && !sExpansionGame())
        return 0;
    // Opening a panel that is already open counts as opening too and meets its own entry in the
    // matrix: for the inventory that is 2, a refusal.
    const bool opening = mode == PANEL_OPEN || (mode == PANEL_TOGGLE && !previous);
    if (opening)
    {
        if ((id == PANEL_CHAT || id == PANEL_GAME_MENU) && !sChatOrMenuAllowed(id))
            return 0;
        GameUiParts& parts = GameUiGetParts();
        // While the text scroll is open, just the two level-up buttons, the automap, the quest
        // notice and the hireling icon may open.
        if (parts.textScrollOpen && parts.textScrollOpen() && id != PANEL_STAT_BUTTON &&
            id != PANEL_SKILL_BUTTON && id != PANEL_AUTOMAP && id != PANEL_QUEST_NOTICE &&
            id != PANEL_HIRELING_ICON)
            return 0;
        // Goes through the open panels by rising id. Those closed before a later one refuses stay
        // closed.
        for (std::uint32_t i = 0; i < PANEL_COUNT; ++i)
        {
            if (!sPanels.state[i])
                continue;
            switch (kMatrix[i][id])
            {
            case 1:
                // A close skips this loop, so the call does not go on from panel to panel. The 0
                // keeps the cursor still.
                SetPanelState(i, PANEL_CLOSE, 0);
                break;
            case 2:
                return 0;
            case 3:
                MX_CHECK(id != PANEL_CONTROL);
                return 0;
            case 4:
                // The loop goes on afterwards and reads each state anew, so panels that the hook
                // closes no longer count.
                sRun(parts.npcEndInteraction);
                break;
            default:
                break;
            }
        }
    }
    else if (id == PANEL_TRADE && previous)
    {
        // While the prompts wait for the server the trade stays: its table and keys are theirs.
        GameUiParts& parts = GameUiGetParts();
        if (parts.tradeHeldByPrompts && parts.tradeHeldByPrompts())
            return 0;
    }

    std::int32_t next = mode == PANEL_CLOSE ? 0 : mode == PANEL_OPEN ? 1 : !previous;
    const CUnit* player = GetPlayerUnit();
    // For an inactive player, or a player unit of another type, every panel but the chat line
    // keeps its state. Without a player unit, changes are allowed.
    if (player && (player->type != CUNIT_PLAYER || IsUnitInactive(player)) && id != PANEL_CHAT)
        next = previous;
    // Stored before the sink and the hooks run, so they see the new state.
    sPanels.state[id] = next;
    if (!previous && next)
    {
        sNote(id);
        sOnOpen(id);
        if (id == PANEL_CHAT)
        {
            sRun(GameUiGetParts().chatClearLine);
            // The chat line covers neither half, so its opening skips the split.
            return 1;
        }
    }
    else if (previous && !next)
    {
        sNote(id);
        sOnClose(id);
    }
    // Also reached when nothing changed, so the split is worked out again from the stored state.
    sSplit(id, warpCursor);
    sApplySplit();
    return 1;
}

std::uint32_t GetPanelState(std::uint32_t id)
{
    MX_CHECK(id < PANEL_COUNT);
    return static_cast<std::uint32_t>(sPanels.state[id]);
}

// Has no range check: the id must be below PANEL_COUNT.
std::uint32_t GetPanelStateFast(std::uint32_t id) { return static_cast<std::uint32_t>(sPanels.state[id]); }

std::uint32_t CloseAllPanels(std::uint32_t includeAutomap, std::uint32_t warpCursor)
{
    std::uint32_t closed = 0;
    for (std::uint32_t id = 0; id < PANEL_COUNT; ++id)
    {
        // The automap is not in kCloseAll and goes just when the caller asks for it.
        if (!sPanels.state[id] || !(kCloseAll[id] || (id == PANEL_AUTOMAP && includeAutomap)))
            continue;
        SetPanelState(id, PANEL_CLOSE, warpCursor);
        // The state is read again because a close can be refused, as for a trade held by its
        // prompts, or ignored for an inactive player.
        if (!sPanels.state[id])
            closed = 1;
        if (id == PANEL_INVENTORY || id == PANEL_STASH)
            sRun(GameUiGetParts().invClearHover);
    }
    return closed;
}

// Drops every panel without conflict checks, close hooks or a change of key mode; the tables come
// off and the sink is told.
void PanelResetAll()
{
    for (std::uint32_t id = 0; id < PANEL_COUNT; ++id)
        if (sPanels.state[id])
        {
            sPanels.state[id] = 0;
            sRegister(id, false);
            sNote(id);
        }
    // The automap's keys are not in sTables, so the loop did not take them off.
    AutomapRegisterKeys(0);
    sPanels.split = 0;
    sApplySplit();
    sPanels.clickHold = false;
    // A deadline of now lets the chat line and the game menu open at once.
    sPanels.clickDeadline = GetTickCount();
}

std::uint32_t PanelGetViewSplit() { return sPanels.split; }
void PanelSetViewSplit(std::uint32_t split)
{
    // Keeps the two bits for the halves: 5 becomes 1.
    sPanels.split = split & 3;
    sApplySplit();
}

// Finds the columns no panel covers. At width 800 the inventory leaves 0 to 400 and a left panel
// 400 to 800; with both, the edges meet at 400 and the result is 0.
std::uint32_t UiGetFreeScreenArea(ScreenBand* area)
{
    const int w = UiGetScreenWidth();
    area->left = 0;
    area->right = w;
    // Here the area still spans the full width, so callers must go by the result and not by the
    // edges.
    if (sAnyOpen({PANEL_TRADE, PANEL_STORE, PANEL_STASH, PANEL_CUBE, PANEL_RESERVED_27, PANEL_RESERVED_28}))
        return 0;
    if (sAnyOpen({PANEL_PARTY, PANEL_RESERVED_29, PANEL_CHARACTER, PANEL_QUEST_LOG, PANEL_HIRELING_INV,
                  PANEL_TEXT_SCROLL, PANEL_WAYPOINTS}))
        area->left = w / 2;
    if (sAnyOpen({PANEL_SKILL_TREE, PANEL_INVENTORY}))
        area->right = w / 2;
    return area->left != area->right ? 1 : 0;
}

void StartClickDelay()
{
    if (!sPanels.clickHold)
        sPanels.clickDeadline = GetTickCount() + kClickDelayMs;
}

void HoldClickDelay()
{
    // Ends a running wait and keeps new ones from starting until ReleaseClickDelay.
    sPanels.clickHold = true;
    sPanels.clickDeadline = GetTickCount();
}

void ReleaseClickDelay() { sPanels.clickHold = false; }

void AutomapRegisterKeys(std::uint32_t registerKeys)
{
    HWND w = sWindow();
    if (!w)
        return;
    const auto* rows = reinterpret_cast<const MessageTableRow*>(sAutomapKeys);
    // The keys go on just while the automap is open, and a second call of the same kind does
    // nothing.
    if (registerKeys && sPanels.state[PANEL_AUTOMAP] && !sPanels.automapKeysOn)
    {
        RegisterMessageTable(w, rows, 5);
        sPanels.automapKeysOn = true;
    }
    else if (!registerKeys && sPanels.automapKeysOn)
    {
        UnregisterMessageTable(w, rows, 5);
        sPanels.automapKeysOn = false;
    }
}

const PanelTableRow* PanelGetTable(std::uint32_t id, int* count)
{
    MX_CHECK(id < PANEL_COUNT);
    *count = sTables[id].count;
    // Points into the live table, so later changes of handlers or keys show through it.
    return sTables[id].rows.data();
}

void PanelSetRowHandler(std::uint32_t id, int row, ZMsgHandler handler)
{
    MX_CHECK(id < PANEL_COUNT && row >= 0 && row < sTables[id].count && handler);
    MX_CHECK(!sPanels.state[id]); // a registered row is removed by the handler it went on with
    sTables[id].rows[static_cast<std::size_t>(row)].handler = handler;
}

void PanelSetAutomapKeyHandler(int row, ZMsgHandler handler)
{
    // Refused while the rows are registered, since they must come off with the handler they went
    // on with.
    MX_CHECK(row >= 0 && row < 5 && handler && !sPanels.automapKeysOn);
    sAutomapKeys[row].handler = handler;
}

// Writes the player's key bindings into the panel's K rows. Panels without a descriptor are left
// alone.
void PanelBindKeys(std::uint32_t id)
{
    for (const KeyDescriptor& d : kKeyRows)
    {
        if (d.panel != id)
            continue;
        for (const KeySlot& k : kRewriteOrder)
        {
            const int row = d.rows[k.position];
            // Without the expansion installed, the rows of command 44 keep the key they have.
            if (row < 0 || (k.command == 44 && !IsExpansionInstalled()))
                continue;
            std::uint16_t key = CmdTblGetBoundKey(k.command, k.slot);
            // For the store's row 4, command 38 in slot 1, a bound key of 73 is written as it is,
            // while 224 or more becomes 27.
            if (key >= 224)
                key = k.fallback;
            // Changes the table in place, so it belongs before sRegister; the rows taken off later
            // are then the ones that went on.
            sTables[id].rows[static_cast<std::size_t>(row)].message = key;
        }
    }
}

// Null returns to the default windows. sRegister looks the window up each time, so it should
// change while no table is registered.
void PanelSetWindow(HWND window) { sPanels.window = window; }
HWND PanelGetWindow() { return sWindow(); }
// Holds one sink; a new one replaces the last, and null turns the reports off.
void PanelSetChangeSink(void (*sink)(std::uint32_t, std::uint32_t)) { sPanels.sink = sink; }
