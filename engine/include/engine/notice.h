// engine/notice.h — the in-game notice: how a runtime made with RuntimeOptions::notices shows
// the messages of engine::messageBox (engine/log.h). A panel near the top of the design area,
// drawn over the running scene after it; the frames go on under it. It stays a few seconds
// (longer for longer words), then fades. A tap anywhere dismisses it and still reaches the game
// (the notice never stands in the player's way); Escape dismisses it and goes no further.
// Messages that come while one is up wait their turn, oldest first.
//
// The engine knows no game font: the game names the font once (setNoticeFont); a notice that
// comes earlier (at start) is drawn once it has. Where notices are off (a phone) messages go to
// the platform's own box.
#pragma once

#include <optional>
#include <string>

namespace engine {

// A TrueType font of the resource folder and its size in design units; the title is drawn a
// little larger.
void setNoticeFont(const std::string& fontFile, float size = 22);

struct NoticeView {
    std::string title;     // "" when the message has none
    std::string text;      // as shown (the host's account when it gave one), before wrapping
    float opacity = 1;     // 1 while it stays, falling to 0 as it fades
    int waiting = 0;       // messages queued behind it
};
// The notice on screen now, if any (for the scripted runner's scene report and tests).
std::optional<NoticeView> shownNotice();

}  // namespace engine
