// MenuLinks — the store pages the main menu opens. The publisher is the maker named in the host
// activity's class path (kHostActivityClass, bridge/NativeInterface.h).
#pragma once

#include <string>
#include <string_view>

inline constexpr const char* kPublisherName = "velmora";                           // the maker of the game
inline constexpr const char* kRateUrl = "market://details?id=com.velmora.grillvane";  // the game's own store page

// The publisher's page of games: "market://search?q=pub:" followed by the name, with "+" for
// every space.
inline std::string MoreGamesUrl(std::string_view publisher = kPublisherName) {
    std::string url = "market://search?q=pub:";
    for (const char c : publisher) url += (c == ' ') ? '+' : c;
    return url;
}
