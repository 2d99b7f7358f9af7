// The in-game notice; see engine/notice.h and notice_board.h.
#include "notice_board.h"

#include <algorithm>
#include <cmath>

#include "engine/label.h"
#include "engine/node.h"
#include "engine/renderer.h"
#include "engine/runtime.h"
#include "node_access.h"
#include "runtime_impl.h"

namespace engine {

namespace {

constexpr float kWidest = 0.78f;       // of the design width, for the text
constexpr float kMargin = 18;          // around the text, design units
constexpr float kTopGap = 22;          // from the top of the design area
constexpr float kLineGap = 6;
constexpr Color3B kPanel{52, 32, 20};  // a dark roast brown, whatever the game's colours
constexpr Color3B kEdge{238, 196, 120};
constexpr Color3B kTitleColour{255, 214, 140};
constexpr Color3B kTextColour{255, 248, 236};
constexpr std::size_t kMostWaiting = 8;  // older ones are dropped past this

// Breaks `text` into lines of at most `width` characters, at spaces where it can, else after a
// slash (a long path), else anywhere. Lines the text breaks itself are kept.
std::string wrap(const std::string& text, std::size_t width) {
    if (width < 8) width = 8;
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        while (line.size() > width) {
            std::size_t cut = line.rfind(' ', width);
            std::size_t next = cut + 1;
            if (cut == std::string_view::npos || cut == 0) {
                cut = line.rfind('/', width - 1);
                cut = (cut == std::string_view::npos || cut == 0) ? width : cut + 1;
                next = cut;
            }
            out.append(line.substr(0, cut));
            out.push_back('\n');
            line.remove_prefix(std::min(next, line.size()));
        }
        out.append(line);
        if (end == text.size()) break;
        out.push_back('\n');
        start = end + 1;
    }
    return out;
}

NoticeBoard* board() {
    if (!Runtime::exists()) return nullptr;
    Runtime::Impl& r = Runtime::current().impl();
    return r.notices.get();
}

}  // namespace

NoticeBoard::~NoticeBoard() { clear(); }

void NoticeBoard::setFont(std::string file, float size) {
    font_ = std::move(file);
    size_ = size > 0 ? size : 22;
    clear();  // drawn again in the new font
}

double NoticeBoard::staySeconds(const std::string& title, const std::string& text) {
    // About the time to read it twice at a relaxed pace, never less than four seconds.
    const double chars = double(title.size() + text.size());
    return std::clamp(3.0 + chars * 0.05, 4.0, 10.0);
}

void NoticeBoard::show(std::string title, std::string text) {
    if (queue_.size() >= kMostWaiting) queue_.erase(queue_.begin() + 1);  // keeps the shown one
    queue_.push_back({std::move(title), std::move(text)});
    if (queue_.size() == 1) start();
}

void NoticeBoard::update(double dt) {
    if (queue_.empty()) return;
    shown_ += std::max(0.0, dt);
    if (shown_ >= stay_ + kFadeSeconds) dismiss();
}

bool NoticeBoard::dismiss() {
    if (queue_.empty()) return false;
    clear();
    queue_.pop_front();
    if (!queue_.empty()) start();
    return true;
}

double NoticeBoard::opacity() const {
    if (shown_ <= stay_) return 1.0;
    return std::clamp(1.0 - (shown_ - stay_) / kFadeSeconds, 0.0, 1.0);
}

std::optional<NoticeView> NoticeBoard::view() const {
    if (queue_.empty()) return std::nullopt;
    return NoticeView{queue_.front().title, queue_.front().text, float(opacity()), int(queue_.size()) - 1};
}

void NoticeBoard::clear() {
    if (!root_) return;
    NodeAccess::heldAsScene(*root_) = false;
    Runtime::current().releaseLater(root_);
    root_ = nullptr;
}

void NoticeBoard::start() {
    shown_ = 0;
    stay_ = staySeconds(queue_.front().title, queue_.front().text);
}

void NoticeBoard::build() {
    const Entry& e = queue_.front();
    const Size design = Runtime::current().director().getWinSize();
    const float widest = design.width * kWidest;

    root_ = Node::create();
    NodeAccess::heldAsScene(*root_) = true;  // the board's own, not released at the frame's end

    // Each part is measured on one line first; a line too wide is wrapped at as many characters
    // as fit on average, and a part still too wide is drawn smaller.
    auto part = [&](const std::string& words, float size, Color3B colour) -> Label* {
        if (words.empty()) return nullptr;
        Label* label = Label::createWithTTF(words, font_, size);
        const float w = label->getContentSize().width;
        if (w > widest) {
            std::size_t longest = 0;
            for (std::size_t from = 0; from <= words.size();) {
                const std::size_t nl = std::min(words.find('\n', from), words.size());
                longest = std::max(longest, nl - from);
                from = nl + 1;
            }
            const auto fit = std::size_t(std::floor(double(longest) * widest / w));
            label->setString(wrap(words, fit));
        }
        const float wrapped = label->getContentSize().width;
        if (wrapped > widest) label->setScale(widest / wrapped);
        label->setColor(colour);
        root_->addChild(label);
        return label;
    };
    Label* title = part(e.title, size_ * 1.15f, kTitleColour);
    Label* text = part(e.text, size_, kTextColour);

    auto heightOf = [](const Label* l) { return l ? l->getContentSize().height * l->getScaleY() : 0.0f; };
    auto widthOf = [](const Label* l) { return l ? l->getContentSize().width * l->getScaleX() : 0.0f; };
    const float textH = heightOf(title) + heightOf(text) + (title && text ? kLineGap : 0);
    const float panelW = std::max(widthOf(title), widthOf(text)) + 2 * kMargin;
    const float panelH = textH + 2 * kMargin;
    panel_ = {{(design.width - panelW) / 2, design.height - kTopGap - panelH}, {panelW, panelH}};
    float y = panel_.maxY() - kMargin;
    for (Label* l : {title, text}) {
        if (!l) continue;
        l->setPosition(design.width / 2, y - heightOf(l) / 2);
        y -= heightOf(l) + kLineGap;
    }
}

void NoticeBoard::draw(Renderer& renderer, Size) {
    if (queue_.empty() || font_.empty()) return;
    if (!root_) build();
    const float o = float(opacity());
    constexpr float kEdgeWidth = 3;
    const Rect outer{{panel_.minX() - kEdgeWidth, panel_.minY() - kEdgeWidth},
                     {panel_.size.width + 2 * kEdgeWidth, panel_.size.height + 2 * kEdgeWidth}};
    renderer.fillRect(outer, kEdge, 0.95f * o);
    renderer.fillRect(panel_, kPanel, 0.94f * o);
    root_->visit(renderer, Affine{}, o);
}

void setNoticeFont(const std::string& fontFile, float size) {
    if (NoticeBoard* b = board()) b->setFont(fontFile, size);
}

std::optional<NoticeView> shownNotice() {
    NoticeBoard* b = board();
    return b ? b->view() : std::nullopt;
}

}  // namespace engine
