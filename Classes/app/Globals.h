// The game state every scene shares: plain process-wide variables with static storage and no
// owner object. Scenes pass the mode, the career date, the day's target and the day's tallies
// to one another through them. Only the engine's main thread touches them: the host's scale
// report, which may arrive on any thread, reaches `scaleRatio` through a task posted to the
// engine thread (bridge/NativeMethods.cpp).
#pragma once

extern int WhichGames;              // mode in play: 1 career, 2 time attack, 3 burger creator
extern int WhichMonth;              // career month, 1..12 (loaded at launch)
extern int WhichDate;               // career date in the month, 1..31 (loaded at launch)
extern int WhichDay;                // career day of the year, 31 * (month - 1) + date (loaded at launch)
extern int TimerModeCount;          // time-attack runs that reached their target (loaded at launch)
extern int TotalTaskMoney;          // target score of the running career day or time-attack run
extern int TotleNoOfLavels;         // date cells in a calendar month (bounds the calendar's loops)
extern bool isSoundOn;              // the main menu's sound switch; memory only, never stored
extern bool isIphone;               // wide-screen layout switch (set at launch)
extern float I5Width;               // wide-screen x shift unit, used as 2 * I5Width (set to 44 at launch)
extern float scaleRatio;            // vertical scale the host asks the running scene to take
extern bool IsPauseScene;           // true while the pause overlay is shown
// Set by the end of a career day for its results screen: the day was won but reached no new
// date to play (a replay of an earlier date, or December 31), so next leads to the calendar.
extern bool CareerDayReachedNothing;

// Tallies of the running kitchen, reset to 0 whenever a career or time-attack kitchen is built.
extern int SCORE;                   // score of the running kitchen
extern int TotalMoney;              // money tally
extern int TotalCoin;               // coin tally
extern int TotalGetMoney;           // final score of the finished day or run (copied from SCORE)
extern int TotalMixburgerDrink;     // orders served
extern int TotalBurger;             // served orders with a burger
extern int TotalDrink;              // served orders whose side is button 14 or 17
extern int TotalPopkon;             // served orders whose side is button 15 or 18
extern int TotalIceCream;           // served orders whose side is button 13 or 16

// Order pools and expected-item flags.
extern int arrFill[15];             // career pool of middle-layer buttons; shuffled in place from element 1
extern int arr[15];                 // the same pool for time-attack orders
extern int WhichShow;               // side-item button (13..18) the current career order asks for
extern int Which;                   // the same for the current time-attack order
extern bool WhichButtonTapShow[25]; // by button number: the current career order still expects it
extern bool WhichButtonTap[25];     // the same for the time-attack kitchen

// Puts arrFill and arr back in their starting order. Each kitchen does it when it is built, so
// the orders of a day depend on that day and the random draws, not on what was played before.
void RestoreFillingPools();

// Puts every variable above back to the value it has when the library is loaded. Tests call it
// before each case so that no state leaks from one to the next; the game itself never does.
void ResetGlobalsForTests();
