// engine/node.h — the scene graph: Node, Scene, Layer and Sprite.
//
// Ownership: a node is created unowned ("deferred release"): the runtime keeps it and destroys
// it at the end of the frame unless it has been added to a parent (or run as a scene) by then.
// A parent owns its children. Removing a child never destroys it on the spot: it goes back to
// the runtime's deferred list and dies at the end of the frame, so a node may remove itself
// from inside its own action, schedule or touch handler. Game code keeps plain, non-owning
// pointers to children.
//
// Time: a node's schedules and actions advance only while the node is running (part of the
// running scene, or of the scene a transition brings in) and not paused.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/types.h"

namespace engine {

class Action;
class Renderer;
class Texture;

inline constexpr unsigned kRepeatForever = 0xFFFFFFFEu;  // repeat count of an endless schedule

class Node {
public:
    static Node* create();  // an empty node, unowned until added
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // The class name shown by the scene dump ("Node", "Sprite", "Label", ...). Game layers
    // override it with their own class name.
    virtual const char* typeName() const { return "Node"; }
    // What the node shows, for readers of the scene (the scene dump, the bot): the picture file
    // of a sprite, image button or progress bar, the text of a label; null for other nodes.
    virtual const std::string* shownPicture() const { return nullptr; }
    virtual const std::string* shownText() const { return nullptr; }

    // --- hierarchy ---
    void addChild(Node* child);                      // z 0, tag -1
    void addChild(Node* child, int z);               //
    void addChild(Node* child, int z, int tag);      //
    void removeChild(Node* child, bool cleanup = true);  // cleanup: stop its actions and schedules
    void removeFromParent();                         // removeFromParentAndCleanup(true)
    void removeFromParentAndCleanup(bool cleanup);   //
    void removeAllChildren();                        //
    void removeChildByTag(int tag);                  // first child with the tag
    Node* getChildByTag(int tag) const;              // first child with the tag, or null
    Node* getChildByName(std::string_view name) const;  // first child with the name, or null
    const std::vector<Node*>& getChildren() const { return children_; }  // insertion order
    Node* getParent() const { return parent_; }      //
    void reorderChild(Node* child, int z);           //

    // --- properties ---
    void setPosition(Vec2 p) { position_ = p; }      // in the parent's space
    void setPosition(float x, float y) { position_ = {x, y}; }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { position_.x = x; }
    void setPositionY(float y) { position_.y = y; }
    void setAnchorPoint(Vec2 a) { anchor_ = a; }     // (0,0) bottom-left .. (1,1) top-right
    Vec2 getAnchorPoint() const { return anchor_; }
    // When set (layers and scenes), the position is the bottom-left corner and the anchor is
    // only the pivot of scale, skew and rotation.
    void setIgnoreAnchorPointForPosition(bool v) { ignoreAnchor_ = v; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    virtual void setContentSize(Size s) { contentSize_ = s; }
    Size getContentSize() const { return contentSize_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    float getScale() const { return scaleX_; }       // the x scale, as most callers mean
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setRotation(float degrees) { rotation_ = degrees; }  // clockwise, in degrees
    float getRotation() const { return rotation_; }
    void setSkewX(float degrees) { skewX_ = degrees; }
    void setSkewY(float degrees) { skewY_ = degrees; }
    float getSkewX() const { return skewX_; }
    float getSkewY() const { return skewY_; }
    void setOpacity(std::uint8_t o) { opacity_ = o; }  // 0..255, multiplies down the tree
    std::uint8_t getOpacity() const { return opacity_; }
    void setColor(Color3B c) { color_ = c; }         // tint of this node's own drawing
    Color3B getColor() const { return color_; }
    void setVisible(bool v) { visible_ = v; }        // an invisible node draws no children either
    bool isVisible() const { return visible_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& getName() const { return name_; }
    int getLocalZOrder() const { return z_; }
    void setLocalZOrder(int z);                      // same as the parent's reorderChild

    // --- geometry ---
    Affine nodeToParentTransform() const;            // anchor, scale, skew, rotation, position
    Affine nodeToWorldTransform() const;             // up to the root (the scene)
    Vec2 convertToNodeSpace(Vec2 world) const;       // a design point into this node's space
    Vec2 convertToWorldSpace(Vec2 local) const;      //
    Rect getBoundingBox() const;                     // content rect mapped into the parent's space

    // --- actions (engine/actions.h) ---
    Action* runAction(std::unique_ptr<Action> action);  // starts now; returns a non-owning handle
    void stopAllActions();                           //
    void stopAction(Action* action);                 // harmless when it has already ended
    void stopActionByTag(int tag);                   //
    Action* getActionByTag(int tag) const;           //
    int getNumberOfRunningActions() const;           // actions started and not yet finished

    // --- schedules ---
    // A schedule is named by its key; scheduling a key that is already scheduled on this node
    // only changes its interval (it keeps its accumulated time). Callbacks get the interval
    // that elapsed. Timers fire by accumulated time, once per due interval, catching up
    // within one long frame; interval 0 means every frame.
    void schedule(std::string key, std::function<void(float)> fn, float interval,
                  unsigned repeat = kRepeatForever, float delay = 0.0f);
    void scheduleOnce(std::string key, std::function<void(float)> fn, float delay);
    void scheduleUpdate(std::function<void(float)> fn);   // every frame, key "update"
    void unschedule(std::string_view key);           // harmless when not scheduled
    void unscheduleUpdate() { unschedule("update"); }
    void unscheduleAllCallbacks();                   //
    bool isScheduled(std::string_view key) const;    //

    // --- pause: this node's schedules, actions and touch listeners; children keep running ---
    void pause();
    void resume();
    bool isPaused() const { return paused_; }

    // --- life cycle ---
    virtual void onEnter();                          // the node joins the running scene
    virtual void onEnterTransitionDidFinish();       // a fade that brought it in has ended
    virtual void onExit();                           // the node leaves the running scene
    bool isRunning() const { return running_; }

    // --- drawing ---
    // Draws this node and its children: children with z < 0 first, then the node itself, then
    // the others, each group by z and then by insertion order.
    virtual void visit(Renderer& renderer, const Affine& parentToWorld, float parentOpacity);
    virtual void draw(Renderer& renderer, const Affine& toWorld, float opacity);  // own content only

    // Sorted draw order of the children (z, then insertion); used by visit and touch dispatch.
    std::vector<Node*> sortedChildren() const;

protected:
    Node();
    virtual void cleanup();                          // stops actions and schedules, recursively

private:
    friend class Runtime;
    friend class Director;
    friend struct NodeAccess;  // engine-internal bookkeeping (engine/src/node_access.h)
    void setRunningRecursive(bool running);
    const std::vector<Node*>& sortedChildrenRef() const;  // cached draw order
    void insertChild(Node* child, int z, int tag);

    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    std::uint64_t orderOfArrival_ = 0;
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0, skewX_ = 0, skewY_ = 0;
    std::uint8_t opacity_ = 255;
    Color3B color_;
    bool visible_ = true;
    bool ignoreAnchor_ = false;
    bool running_ = false;
    bool paused_ = false;
    int tag_ = -1;
    int z_ = 0;
    std::string name_;
    // Engine bookkeeping: on the runtime's deferred-release list; held by the director as a
    // scene; the cached draw order of the children.
    bool inReleaseList_ = false;
    bool heldAsScene_ = false;
    mutable bool sortedDirty_ = true;
    mutable std::vector<Node*> sorted_;
};

// A scene is the root of what the director runs; it is as large as the design area.
class Scene : public Node {
public:
    static Scene* create();
    const char* typeName() const override { return "Scene"; }
protected:
    Scene();
};

// A layer is as large as the design area, anchored at its centre, so scaling it (the
// wide-screen 0.85 squeeze) scales about the centre of the screen.
class Layer : public Node {
public:
    static Layer* create();
    const char* typeName() const override { return "Layer"; }
    virtual bool init();                              // base initialisation; false on failure
protected:
    Layer();
};

// A picture. A file that cannot be loaded logs one line naming it and leaves a sprite of
// zero size that draws nothing.
class Sprite : public Node {
public:
    static Sprite* create();                          // empty: no picture yet
    static Sprite* create(const std::string& file);   // from a resource file name
    const char* typeName() const override { return "Sprite"; }
    const std::string* shownPicture() const override { return &file_; }

    void setTexture(const std::string& file);        // changes the picture and the content size
    const std::string& getTextureFile() const { return file_; }  // the file asked for, also when missing; "" when empty
    const std::shared_ptr<Texture>& getTexture() const { return texture_; }
    void setFlippedX(bool f) { flipX_ = f; }
    void setFlippedY(bool f) { flipY_ = f; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }

    void draw(Renderer& renderer, const Affine& toWorld, float opacity) override;

protected:
    Sprite();
    std::string file_;
    std::shared_ptr<Texture> texture_;
    bool flipX_ = false, flipY_ = false;
};

}  // namespace engine
