// The screens after a completed game: the end-of-game screen with its one button, the rule
// that decides whether a later difficulty's end screen shows, and the flags a game sets
// when its last quest ends.
#pragma once

#include <cstdint>

// The game's own flags (cleared by the play state once its screens ran).
void StoreDifficultyProgress(); // the game was completed: the progress bits move on
bool IsGameCompleted();
void SetGameCompleted(bool on);
void SetEndScreenShown(bool on);
bool IsEndScreenShown();
void SetPlayExpansionOutro(bool on);
bool IsPlayExpansionOutro();
void EndScreenResetFlags();

// Whether the expansion's end screen shows for this difficulty and progress word, and the
// word it leaves (bits 8 to 12 become 4 x difficulty + 5, the rest kept).
bool EndScreenExpansionShown(std::uint32_t difficulty, std::uint16_t statusWord);
std::uint16_t EndScreenExpansionProgress(std::uint32_t difficulty, std::uint16_t statusWord);
// The title's rank for the difficulty the character finished.
int EndScreenTitleRank(std::uint32_t difficulty, bool expansion);

// Where the screen puts its parts on a screen of width x height.
struct EndScreenPicture
{
    int frame, x, y;
};
struct EndScreenText
{
    int stringId; // 0: the character's name; -1: its title and name
    int y;
};
struct EndScreenLayout
{
    EndScreenPicture pictures[12];
    int pictureCount;
    EndScreenText texts[5];
    int textCount;
    int buttonX, buttonY, buttonTextY; // the button's frame and its text (pressed state included)
};
EndScreenLayout EndScreenGetLayout(bool expansion, int width, int height, bool pressed);

// The button and keys: a press inside the button's area presses it, its release there ends
// the screen; a key that is not an auto-repeat ends it too.
void EndScreenOnButtonDown(int x, int y);
void EndScreenOnButtonUp(int x, int y);
void EndScreenOnKey(std::uintptr_t lParam);
bool EndScreenIsPressed();
bool EndScreenIsDone();
// The screen is up, waiting for its button or a key.
bool EndScreenIsUp();

// The message loop's frame function: draws the screen until it is done, then 1.
std::uint32_t DrawEndGameScreen(std::uint32_t frame);
// The last drawn frame's texts, one line each (for the drivers and tests).
const char* EndScreenLastText();
std::uint32_t EndScreenFrames();

// The end screens of the play state once the game and its exit screen are over: the movie,
// the screen of a completed game and the expansion's rule.
void RunEndScreens();
