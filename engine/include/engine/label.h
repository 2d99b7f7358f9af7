// engine/label.h — text: bitmap-font labels (AngelCode BMFont text format with PNG pages) and
// TrueType labels (a font file and a point size). The content size follows the text; the
// anchor is the centre unless set otherwise. A font that cannot be loaded logs one line and
// leaves a label that draws nothing.
#pragma once

#include <memory>
#include <string>

#include "engine/node.h"

namespace engine {

class Label : public Node {
public:
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text);
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float size);
    const char* typeName() const override { return "Label"; }
    const std::string* shownText() const override { return &text_; }

    void setString(const std::string& text);          // relayouts; same text is free
    const std::string& getString() const { return text_; }
    const std::string& getFontFile() const { return font_; }
    bool isBitmapFont() const { return bitmap_; }

    void draw(Renderer& renderer, const Affine& toWorld, float opacity) override;

    struct Layout;
    ~Label() override;
protected:
    Label();
    void relayout();
    std::string text_;
    std::string font_;
    float size_ = 0;
    bool bitmap_ = false;
    std::unique_ptr<Layout> layout_;
};

}  // namespace engine
