// engine/src/notice_board.h — the notices of engine/notice.h: the queue, the time each stays,
// and the panel drawn over the scene. The runtime owns one and drives it from its frame step.
// Messages may come before the game has named its font (a store that cannot be opened at
// start): they wait, and are drawn from the first frame that has one.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "engine/notice.h"
#include "engine/types.h"

namespace engine {

class Node;
class Renderer;

class NoticeBoard {
public:
    ~NoticeBoard();

    void setFont(std::string file, float size);
    void show(std::string title, std::string text);
    void update(double dt);                        // the frame's time: stay, fade, next
    void draw(Renderer& renderer, Size design);    // over everything else of the frame
    bool dismiss();                                // the shown one goes; false when none was up
    std::optional<NoticeView> view() const;

    // How long a notice stays before it fades, by the length of its words.
    static double staySeconds(const std::string& title, const std::string& text);
    static constexpr double kFadeSeconds = 0.6;

private:
    struct Entry {
        std::string title, text;
    };
    void start();   // the front entry's time begins
    void build();   // its labels (when it is first drawn)
    void clear();   // drops them
    double opacity() const;

    std::string font_;
    float size_ = 22;
    std::deque<Entry> queue_;  // front: the one shown
    double shown_ = 0;         // seconds the front one has been up
    double stay_ = 0;
    Node* root_ = nullptr;     // its labels, held by the board (not part of any scene)
    Rect panel_;               // where it is drawn, design units
};

}  // namespace engine
