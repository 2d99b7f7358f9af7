// engine/render_texture.h — render a node (usually the running scene) into an off-screen
// picture and save it as a PNG without blocking the frame.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

class Node;

class RenderTexture : public std::enable_shared_from_this<RenderTexture> {
public:
    // A target of w x h design units (cut to whole numbers), drawn at the design scale.
    static std::shared_ptr<RenderTexture> create(int width, int height);
    ~RenderTexture();

    void begin();                                    // start a capture (clears to transparent)
    void visit(Node* node);                          // draws the node and its children now
    void end();                                      // the pixels are taken here
    // Writes the captured pixels as PNG to `fileName` in the writable directory off the engine
    // thread (engine/background.h); the callback runs later on the engine thread with the full
    // path and whether the whole picture reached the disk (when not, the file is as it was
    // before). The target keeps itself alive until then.
    using SaveCallback = std::function<void(RenderTexture* target, const std::string& fullPath, bool saved)>;
    bool saveToFile(const std::string& fileName, bool withAlpha, SaveCallback callback);
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }

    struct Impl;
private:
    RenderTexture(int w, int h);
    int width_, height_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
