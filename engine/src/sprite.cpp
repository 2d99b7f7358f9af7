// engine/src/sprite.cpp — a picture from the texture cache, drawn as one quad over the
// content rect. A picture that cannot be loaded leaves a sprite of zero size that draws
// nothing; getTextureFile() still names the file the game asked for, so a scene dump shows it.
#include "engine/node.h"
#include "engine/renderer.h"
#include "engine/runtime.h"
#include "engine/textures.h"

namespace engine {

Sprite::Sprite() { setAnchorPoint({0.5f, 0.5f}); }

Sprite* Sprite::create() { return new Sprite(); }

Sprite* Sprite::create(const std::string& file) {
    Sprite* sprite = new Sprite();
    sprite->setTexture(file);
    return sprite;
}

void Sprite::setTexture(const std::string& file) {
    if (texture_ && file == file_) return;
    file_ = file;
    texture_ = file.empty() ? nullptr : engine::textures().addImage(file);
    setContentSize(texture_ ? texture_->size() : Size{});
}

void Sprite::draw(Renderer& renderer, const Affine& toWorld, float opacity) {
    if (!texture_) return;
    const Size s = getContentSize();
    Quad q;
    q.corners = {toWorld.apply({0, 0}), toWorld.apply({s.width, 0}), toWorld.apply({s.width, s.height}),
                 toWorld.apply({0, s.height})};
    // Texture rows run top-down: the bottom edge of the content is v = 1.
    const float u0 = flipX_ ? 1.0f : 0.0f, u1 = 1.0f - u0;
    const float vBottom = flipY_ ? 0.0f : 1.0f, vTop = 1.0f - vBottom;
    q.uv = {Vec2{u0, vBottom}, Vec2{u1, vBottom}, Vec2{u1, vTop}, Vec2{u0, vTop}};
    q.unskewed = true;
    for (const Node* n = this; n && q.unskewed; n = n->getParent())
        q.unskewed = n->getSkewX() == 0.0f && n->getSkewY() == 0.0f;
    renderer.drawQuad(*texture_, q, getColor(), opacity);
}

}  // namespace engine
