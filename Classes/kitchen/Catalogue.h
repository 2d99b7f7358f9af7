// The eighteen ingredients of the counter, shared by the career kitchen, the time-attack
// kitchen and the burger creator. The index is also the button's tag and the index into the
// expected-item flags. Index 1 is the bottom bun, 2..11 are fillings, 12 the top bun and
// 13..18 the sides.
#pragma once

#include <array>
#include <cstdio>
#include <string>

#include "engine/types.h"

namespace catalogue {

enum class Role { BottomBun, Filling, TopBun, Side };
enum class Tally { None, IceCream, Drink, Popcorn };  // the day tally a served side adds to

struct Ingredient {
    int index;
    Role role;
    const char* thumbnail;   // the button picture
    const char* placed;      // the picture a layer or side slot takes when it is placed
    const char* sound;       // played on a right tap
    int usableAfterDay;      // career: usable when WhichDay > this (0 = always)
    Tally tally;
    engine::Vec2 button;     // the button's centre, the same in all three scenes
    const char* name;        // as a player reads it: "french fries"
};

inline constexpr int kCount = 18;
inline constexpr int kBottomBun = 1;
inline constexpr int kTopBun = 12;
inline constexpr int kFirstSide = 13;
inline constexpr int kLastSide = 18;

namespace detail {
inline constexpr float kUpperY = 154.359f, kLowerY = 51.92f;
inline constexpr float kX[6] = {46.257f, 134.757f, 223.257f, 311.757f, 400.257f, 488.757f};
inline constexpr float kSideX[3] = {795.743f, 885.0f, 974.0f};
}  // namespace detail

// clang-format off
inline constexpr std::array<Ingredient, kCount + 1> kIngredients = {{
    {0,  Role::Filling,   "",                          "",                      "",                 0,   Tally::None,     {0, 0}, ""},  // unused: indices start at 1
    {1,  Role::BottomBun, "game_thumb_btn_ (15).png", "bun.png",               "burger.mp3",       0,   Tally::None,     {detail::kX[0], detail::kLowerY}, "bottom bun"},
    {2,  Role::Filling,   "game_thumb_btn_ (3).png",  "sauce.png",             "sauce_1.mp3",      0,   Tally::None,     {detail::kX[1], detail::kLowerY}, "sauce"},
    {3,  Role::Filling,   "game_thumb_btn_ (1).png",  "tomato.png",            "cucumber.mp3",     30,  Tally::None,     {detail::kX[2], detail::kLowerY}, "tomato"},
    {4,  Role::Filling,   "game_thumb_btn_ (2).png",  "spanich.png",           "cabbage.mp3",      0,   Tally::None,     {detail::kX[3], detail::kLowerY}, "lettuce"},
    {5,  Role::Filling,   "game_thumb_btn_ (7).png",  "lattice.png",           "patties.mp3",      0,   Tally::None,     {detail::kX[4], detail::kLowerY}, "patty"},
    {6,  Role::Filling,   "game_thumb_btn_ (14).png", "cheese.png",            "cheese.mp3",       20,  Tally::None,     {detail::kX[5], detail::kLowerY}, "cheese"},
    {7,  Role::Filling,   "game_thumb_btn_ (10).png", "fish_meat.png",         "meat.mp3",         80,  Tally::None,     {detail::kX[5], detail::kUpperY}, "fish"},
    {8,  Role::Filling,   "game_thumb_btn_ (17).png", "bacon.png",             "meat.mp3",         110, Tally::None,     {detail::kX[4], detail::kUpperY}, "bacon"},
    {9,  Role::Filling,   "game_thumb_btn_ (4).png",  "onion.png",             "onion.mp3",        90,  Tally::None,     {detail::kX[3], detail::kUpperY}, "onion"},
    {10, Role::Filling,   "game_thumb_btn_ (12).png", "cucumber.png",          "cucumber.mp3",     60,  Tally::None,     {detail::kX[2], detail::kUpperY}, "cucumber"},
    {11, Role::Filling,   "game_thumb_btn_ (5).png",  "mayonnaise_cheese.png", "sauce_1.mp3",      40,  Tally::None,     {detail::kX[1], detail::kUpperY}, "mayonnaise"},
    {12, Role::TopBun,    "game_thumb_btn_ (16).png", "bun_1.png",             "burger.mp3",       0,   Tally::None,     {detail::kX[0], detail::kUpperY}, "top bun"},
    {13, Role::Side,      "game_thumb_btn_ (11).png", "cup_cake.png",          "ice_cream.mp3",    70,  Tally::IceCream, {detail::kSideX[0], detail::kUpperY}, "cupcakes"},
    {14, Role::Side,      "game_thumb_btn_ (6).png",  "lemon_juice.png",       "drink.mp3",        50,  Tally::Drink,    {detail::kSideX[1], detail::kUpperY}, "lemonade"},
    {15, Role::Side,      "game_thumb_btn_ (18).png", "popcorn.png",           "french_fries.mp3", 120, Tally::Popcorn,  {detail::kSideX[2], detail::kUpperY}, "popcorn"},
    {16, Role::Side,      "game_thumb_btn_ (8).png",  "ice_cream_cone.png",    "ice_cream.mp3",    100, Tally::IceCream, {detail::kSideX[0], detail::kLowerY}, "ice cream cones"},
    {17, Role::Side,      "game_thumb_btn_ (13).png", "coke.png",              "drink.mp3",        6,   Tally::Drink,    {detail::kSideX[1], detail::kLowerY}, "cola"},
    {18, Role::Side,      "game_thumb_btn_ (9).png",  "french_fries.png",      "french_fries.mp3", 1,   Tally::Popcorn,  {detail::kSideX[2], detail::kLowerY}, "french fries"},
}};
// clang-format on

constexpr const Ingredient& at(int index) { return kIngredients[static_cast<std::size_t>(index)]; }
// The order card's picture of an ingredient.
inline std::string orderIcon(int index) {
    char name[24];
    std::snprintf(name, sizeof name, "Task_%d.png", index);
    return name;
}
constexpr bool isFilling(int index) { return index >= 2 && index <= 11; }
constexpr bool isSide(int index) { return index >= kFirstSide && index <= kLastSide; }
// Career rule: the button is usable on this day of the year.
constexpr bool usableOnDay(int index, int whichDay) {
    return at(index).usableAfterDay == 0 || whichDay > at(index).usableAfterDay;
}

}  // namespace catalogue
