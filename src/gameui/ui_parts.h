// The steps the UI's later panels give the frame: the panel manager's open and close steps,
// the draw pass's draw steps, the start and stop steps, and the few questions the manager
// asks of other panels. A panel that installs nothing leaves its entries empty; an empty
// entry is skipped and an empty question answers no.
#pragma once

#include <cstdint>

#include "gameui/panel_ids.h"

struct GameUiParts
{
    // A panel's own steps when it opens and closes, beside its table, key and delay steps.
    void (*onOpen[PANEL_COUNT])();
    void (*onClose[PANEL_COUNT])();
    // A panel's draw step, run by the draw pass in its place while the panel is open.
    void (*draw[PANEL_COUNT])();
    // The start, stop and reset steps of the files that keep state across a game, in the order
    // they were added (GameUiAddSteps): the UI's start runs the starts in that order, its stop
    // the stops in the reverse order, a reset every reset in order.
    struct Steps
    {
        void (*start)();
        void (*stop)();
        void (*reset)();
    };
    static constexpr int kMaxSteps = 24;
    Steps steps[kMaxSteps];
    int stepCount;
    void (*playerChanged)();

    int (*dialogOpenCount)();    // dialog boxes shown
    bool (*textScrollOpen)();    // an NPC speech scrolls
    void (*npcEndInteraction)(); // ends the NPC interaction, if any
    void (*invClearHover)();     // the inventory forgets its hovered cell
    void (*closeGoldDialog)();   //
    void (*chatClearLine)();     // the chat line is emptied after it opens
    void (*keyConfigAbortCapture)();
    bool (*tradeHeldByPrompts)(); // the trade prompts wait in their final stage
    int (*tradePromptStage)();    // the trade prompts' stage, 0 first
    void (*textExpireMessages)(); // the message lines expire at once
    void (*automapUpdateLayout)(int flag);
    void (*automapSetting)(int command); // the key commands 9, 10, 11 and 45
    void (*gameMenuOpen)(int page);      // the game menu's main page is 0
    void (*gameMenuClose)(bool restorePanels);
    bool (*npcMenuWindowUp)();
    void (*skillHotkey)(int index, bool assign); // assign when the skill choice is open
    void (*skillCycle)(int step);
    void (*skillChoiceSide)(int side);
    void (*switchWeapons)();
    void (*portraitsCycle)();
    // The cursor; empty entries use the platform's.
    void (*cursorGet)(int* x, int* y);
    void (*cursorSet)(int x, int y);
    void (*clearHoverUnit)();
    bool (*beltEquipped)();                         // a belt (item type 19) at body location 8
    void (*beltClick)(int box);                     // take, put or swap at a belt box
    void (*beltUseItem)(int slot, bool onHireling); // use the item of a belt box
    void (*playSound)(int sound);                   // an interface sound
    std::int32_t (*playerStamina)();                // the run key needs some
    bool (*hasHireling)();                          // a pet of pet type 7
    // The draw pass's steps that are not one panel's.
    void (*drawHoverLabel)();
    void (*drawItemWarnings)();
    void (*hirelingIconUpdate)();
    void (*drawInventory)();
    void (*drawGoldDialog)();
    void (*drawHelpBackground)();
    void (*levelUpUpdate)();
    void (*drawTextDisplay)(std::uint32_t arg);
    void (*drawLabelLines)(); // the top lines, the queued label, the special monster line
    void (*drawCountdown)();
    // The skill button icons of the control panel: side 0 right, 1 left.
    void (*drawSkillIcon)(int side, int x, int y);
};
GameUiParts& GameUiGetParts();
// Adds a file's start, stop and reset steps (any may be null); the same three again add
// nothing, so an install may run twice.
void GameUiAddSteps(void (*start)(), void (*stop)(), void (*reset)());
// The steps in their order: starts and resets first to last, stops last to first.
void GameUiRunStarts();
void GameUiRunStops();
void GameUiRunResets();
