// The shared game state with its initial values (the values when the library is loaded).
#include "app/Globals.h"

#include <algorithm>
#include <type_traits>

int WhichGames = 0;
int WhichMonth = 0;
int WhichDate = 0;
int WhichDay = 0;
int TimerModeCount = 0;
int TotalTaskMoney = 100;
int TotleNoOfLavels = 31;
bool isSoundOn = true;
bool isIphone = false;
float I5Width = 0.0f;
float scaleRatio = 1.0f;
bool IsPauseScene = false;
bool CareerDayReachedNothing = false;

int SCORE = 0;
int TotalMoney = 0;
int TotalCoin = 0;
int TotalGetMoney = 0;
int TotalMixburgerDrink = 0;
int TotalBurger = 0;
int TotalDrink = 0;
int TotalPopkon = 0;
int TotalIceCream = 0;

int arrFill[15] = {0, 2, 4, 5, 6, 3, 11, 10, 7, 9, 8, 0, 0, 0, 0};
int arr[15] = {0, 2, 4, 6, 8, 10, 3, 5, 7, 9, 11, 0, 0, 0, 0};
int WhichShow = 0;
int Which = 0;
bool WhichButtonTapShow[25] = {};
bool WhichButtonTap[25] = {};

// --- reset for tests ---
// The initial values are written once, above. A snapshot taken during static initialisation
// (the globals are constant-initialised, so they still hold those values then) lets the reset
// restore them without repeating a single number.
namespace {

#define GRILLVANE_EACH_GLOBAL(X)                                                                   \
    X(WhichGames) X(WhichMonth) X(WhichDate) X(WhichDay) X(TimerModeCount) X(TotalTaskMoney)       \
    X(TotleNoOfLavels) X(isSoundOn) X(isIphone) X(I5Width) X(scaleRatio) X(IsPauseScene) X(SCORE)  \
    X(CareerDayReachedNothing)                                                                     \
    X(TotalMoney) X(TotalCoin) X(TotalGetMoney) X(TotalMixburgerDrink) X(TotalBurger) X(TotalDrink)\
    X(TotalPopkon) X(TotalIceCream) X(arrFill) X(arr) X(WhichShow) X(Which) X(WhichButtonTapShow) \
    X(WhichButtonTap)

template <class T>
void copyValue(T& to, const T& from) { to = from; }
template <class T, std::size_t N>
void copyValue(T (&to)[N], const T (&from)[N]) { std::copy(from, from + N, to); }

struct Snapshot {
#define GRILLVANE_FIELD(name) std::remove_cv_t<decltype(::name)> name;
    GRILLVANE_EACH_GLOBAL(GRILLVANE_FIELD)
#undef GRILLVANE_FIELD
};

Snapshot takeSnapshot() {
    Snapshot s;
#define GRILLVANE_SAVE(name) copyValue(s.name, ::name);
    GRILLVANE_EACH_GLOBAL(GRILLVANE_SAVE)
#undef GRILLVANE_SAVE
    return s;
}

const Snapshot kInitial = takeSnapshot();

}  // namespace

void RestoreFillingPools() {
    copyValue(arrFill, kInitial.arrFill);
    copyValue(arr, kInitial.arr);
}

void ResetGlobalsForTests() {
#define GRILLVANE_RESTORE(name) copyValue(::name, kInitial.name);
    GRILLVANE_EACH_GLOBAL(GRILLVANE_RESTORE)
#undef GRILLVANE_RESTORE
}
