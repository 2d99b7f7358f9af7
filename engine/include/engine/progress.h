// engine/progress.h — a horizontal progress bar: shows the left part of a picture, from 0 to
// 100 percent of its width (midpoint (0, 0), change rate (1, 0)).
#pragma once

#include <memory>
#include <string>

#include "engine/node.h"

namespace engine {

class ProgressBar : public Node {
public:
    static ProgressBar* create(const std::string& file);
    const char* typeName() const override { return "ProgressBar"; }
    const std::string* shownPicture() const override { return &file_; }
    void setPercentage(float p);                      // clamped to 0..100
    float getPercentage() const { return percent_; }
    void setMidpoint(Vec2 m) { midpoint_ = m; }
    void setBarChangeRate(Vec2 r) { changeRate_ = r; }
    const std::string& getTextureFile() const { return file_; }
    void draw(Renderer& renderer, const Affine& toWorld, float opacity) override;
protected:
    ProgressBar() = default;
    std::string file_;
    std::shared_ptr<Texture> texture_;
    float percent_ = 0;
    Vec2 midpoint_{0, 0};
    Vec2 changeRate_{1, 0};
};

}  // namespace engine
