// The scene graph: transforms and boxes, drawing order and culling, life cycle and the
// deferred release of removed nodes.
#include <cmath>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace enginetest {
namespace {

using NodeTest = EngineTest;

// Compares the four edges with a small tolerance, since sines and cosines of even 90 degrees are
// not exact in floating point.
void expectRect(const Rect& r, float minX, float minY, float maxX, float maxY) {
    EXPECT_NEAR(r.minX(), minX, 1e-3);
    EXPECT_NEAR(r.minY(), minY, 1e-3);
    EXPECT_NEAR(r.maxX(), maxX, 1e-3);
    EXPECT_NEAR(r.maxY(), maxY, 1e-3);
}

// The box is the upright rectangle, in the parent's space, around the node's transformed corners,
// so turning or skewing makes it larger than the node.
TEST_F(NodeTest, BoundingBoxFollowsAnchorScaleRotationAndSkew) {
    struct Case {
        const char* what;
        Vec2 anchor;
        float sx, sy, rotation, skewX;
        bool ignoreAnchor;
        float minX, minY, maxX, maxY;
    };
    // A 100 x 50 node at (200, 100).
    const Case cases[] = {
        {"bottom-left anchor", {0, 0}, 1, 1, 0, 0, false, 200, 100, 300, 150},
        {"centre anchor", {0.5f, 0.5f}, 1, 1, 0, 0, false, 150, 75, 250, 125},
        {"scaled about the centre", {0.5f, 0.5f}, 2, 0.5f, 0, 0, false, 100, 87.5f, 300, 112.5f},
        {"negative scale mirrors", {0, 0}, -1, 1, 0, 0, false, 100, 100, 200, 150},
        {"rotated 90 clockwise about the centre", {0.5f, 0.5f}, 1, 1, 90, 0, false, 175, 50, 225, 150},
        {"rotated 90 clockwise about the corner", {0, 0}, 1, 1, 90, 0, false, 200, 0, 250, 100},
        {"rotated 45", {0.5f, 0.5f}, 1, 1, 45, 0, false, 200 - 53.033f, 100 - 53.033f, 200 + 53.033f, 100 + 53.033f},
        {"skewed 45 in x", {0, 0}, 1, 1, 0, 45, false, 200, 100, 350, 150},
        {"ignore anchor: position is the corner", {0.5f, 0.5f}, 1, 1, 0, 0, true, 200, 100, 300, 150},
        {"ignore anchor, scaled about the centre", {0.5f, 0.5f}, 0.5f, 1, 0, 0, true, 225, 100, 275, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new node for each case, so no setting carries over from the one before.
        Node* n = Node::create();
        n->setContentSize({100, 50});
        n->setPosition(200, 100);
        n->setAnchorPoint(c.anchor);
        n->setScale(c.sx, c.sy);
        n->setRotation(c.rotation);
        n->setSkewX(c.skewX);
        n->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        expectRect(n->getBoundingBox(), c.minX, c.minY, c.maxX, c.maxY);
    }
}

TEST_F(NodeTest, RotationIsClockwise) {
    Node* n = Node::create();
    n->setRotation(90);
    // With y pointing up, a clockwise quarter turn takes a point on the right to below the origin:
    // (1, 0) becomes (0, -1).
    const Vec2 p = n->nodeToParentTransform().apply({1, 0});
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.y, -1, 1e-6);
}

// A layer is placed by its corner but scales about its middle, so its position stays (0, 0) while
// the scale draws the edges in.
TEST_F(NodeTest, LayersAndScenesCoverTheDesignAreaAndScaleAboutTheCentre) {
    Layer* layer = Layer::create();
    EXPECT_EQ(layer->getContentSize(), (Size{1024, 768}));
    EXPECT_EQ(layer->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(scene_->getContentSize(), (Size{1024, 768}));
    scene_->addChild(layer);
    layer->setScaleX(0.85f);
    // The wide-screen squeeze: the centre stays, the edges move in.
    const Vec2 centre = layer->convertToWorldSpace({512, 384});
    EXPECT_NEAR(centre.x, 512, 1e-3);
    EXPECT_NEAR(centre.y, 384, 1e-3);
    const Vec2 left = layer->convertToWorldSpace({0, 0});
    // 512 * 0.85 = 435.2, so the left edge comes in to 76.8.
    EXPECT_NEAR(left.x, 512 - 512 * 0.85f, 1e-3);
    // A touch near the right edge lands further out in the layer's space.
    const Vec2 local = layer->convertToNodeSpace({900, 100});
    // Going inwards divides by the scale: 388 to the right of the centre becomes about 456.5,
    // giving 968.5.
    EXPECT_NEAR(local.x, 512 + (900 - 512) / 0.85f, 1e-3);
    EXPECT_NEAR(local.y, 100, 1e-3);
    // A child's box, brought to the world through the layer, shrinks by the same factor.
    Node* child = Node::create();
    child->setContentSize({100, 100});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(900, 200);
    layer->addChild(child);
    // The child spans 850 to 950 in the layer and about 799.3 to 884.3 in the world: 85 wide
    // instead of 100. Its height stays as it was.
    expectRect(worldBox(child), 512 + (850 - 512) * 0.85f, 150, 512 + (950 - 512) * 0.85f, 250);
}

// The turned and unevenly scaled parent and the skewed child give a combined transform with shear
// in it, so going back must undo the whole chain, in the opposite order.
TEST_F(NodeTest, ConvertToNodeSpaceInvertsTheWorldTransform) {
    Node* a = Node::create();
    a->setPosition(100, 50);
    a->setRotation(30);
    a->setScale(2, 0.5f);
    Node* b = Node::create();
    b->setContentSize({20, 20});
    b->setAnchorPoint({0.5f, 0.5f});
    b->setPosition(10, 10);
    b->setSkewY(10);
    scene_->addChild(a);
    a->addChild(b);
    for (Vec2 p : {Vec2{0, 0}, Vec2{3, 4}, Vec2{-20, 7.5f}}) {
        const Vec2 back = b->convertToNodeSpace(b->convertToWorldSpace(p));
        EXPECT_NEAR(back.x, p.x, 1e-3);
        EXPECT_NEAR(back.y, p.y, 1e-3);
    }
}

TEST_F(NodeTest, DrawOrderIsNegativeZThenSelfThenTheRestByZAndArrival) {
    std::vector<std::string> log;
    Probe* root = Probe::create("root", &log);
    root->setContentSize({10, 10});
    scene_->addChild(root);
    // Nodes with the same z are drawn in the order of these calls, so the order of the lines below
    // is part of the test.
    auto add = [&](const char* name, int z) {
        Probe* p = Probe::create(name, &log);
        p->setContentSize({10, 10});
        root->addChild(p, z);
        return p;
    };
    add("a0", 0);
    Probe* b = add("b-1", -1);
    add("c2", 2);
    add("d0", 0);
    add("e-5", -5);
    Probe* hidden = add("hidden", 1);
    Probe* grandchild = Probe::create("hidden-child", &log);
    hidden->addChild(grandchild);
    // Hiding a node drops its whole subtree from the drawing, but it keeps its place in the sorted
    // children, as the two lists below show.
    hidden->setVisible(false);
    Probe* moved = add("moved", 0);
    // Reordering counts as arriving again, even when the z stays the same.
    root->reorderChild(moved, 0);  // goes last among the z-0 children
    root->reorderChild(b, -1);
    // The nodes write their own names to the log, so the order can be checked without drawing a
    // pixel.
    NullRenderer r;
    scene_->visit(r, Affine{}, 1.0f);
    // The two negative ones come before their parent, lowest first; then the parent itself, then z
    // 0 by arrival, then z 2.
    EXPECT_EQ(log, (std::vector<std::string>{"e-5", "b-1", "root", "a0", "d0", "moved", "c2"}));
    std::vector<std::string> names;
    for (Node* n : root->sortedChildren()) names.push_back(n->getName());
    EXPECT_EQ(names, (std::vector<std::string>{"e-5", "b-1", "a0", "d0", "moved", "hidden", "c2"}));
    EXPECT_EQ(root->getChildren().front()->getName(), "a0");  // insertion order kept
}

// A child may lie far outside its parent's box, so a node off screen still has to pass the visit
// on to its children.
TEST_F(NodeTest, CullingSkipsOnlyTheNodesOwnDrawing) {
    std::vector<std::string> log;
    Probe* off = Probe::create("off", &log);
    off->setContentSize({10, 10});
    off->setPosition(-500, -500);
    Probe* child = Probe::create("child", &log);
    child->setContentSize({10, 10});
    // Positions add up: -500 + 600 puts the child at (100, 100).
    child->setPosition(600, 600);  // back on screen
    off->addChild(child);
    Probe* edge = Probe::create("edge", &log);
    edge->setContentSize({10, 10});
    edge->setPosition(1024, 768);  // touches the corner
    scene_->addChild(off);
    scene_->addChild(edge);
    NullRenderer r;
    scene_->visit(r, Affine{}, 1.0f);
    // "off" is missing, its child is there, and a box that only touches the edge of the screen
    // counts as visible.
    EXPECT_EQ(log, (std::vector<std::string>{"child", "edge"}));
}

TEST_F(NodeTest, OpacityMultipliesDownTheTree) {
    Probe* a = Probe::create("a");
    Probe* b = Probe::create("b");
    a->setContentSize({1, 1});
    b->setContentSize({1, 1});
    a->setOpacity(128);
    // 51 / 255 is 0.2, so b ends up at about 0.502 * 0.2 = 0.1.
    b->setOpacity(51);
    scene_->addChild(a);
    a->addChild(b);
    NullRenderer r;
    scene_->visit(r, Affine{}, 1.0f);
    EXPECT_NEAR(a->lastOpacity, 128 / 255.0f, 1e-6);
    EXPECT_NEAR(b->lastOpacity, 128 / 255.0f * 0.2f, 1e-6);
}

// Records when it enters and leaves the running scene. The log is borrowed and must be non-null
// and outlive the node's last exit.
class LifeNode : public Node {
public:
    static LifeNode* create(std::vector<std::string>* log, std::string name) {
        auto* n = new LifeNode();
        n->log_ = log;
        n->setName(std::move(name));
        return n;
    }
    void onEnter() override {
        // The base call comes first and passes the event on to the children, which is why a child
        // is logged before its parent here.
        Node::onEnter();
        log_->push_back("enter " + getName());
    }
    void onExit() override {
        // Written before the base call, so on the way out the parent is logged before its
        // children.
        log_->push_back("exit " + getName());
        Node::onExit();
    }
private:
    LifeNode() = default;
    std::vector<std::string>* log_ = nullptr;
};

TEST_F(NodeTest, RunningFollowsTheRunningScene) {
    std::vector<std::string> log;
    LifeNode* a = LifeNode::create(&log, "a");
    LifeNode* b = LifeNode::create(&log, "b");
    a->addChild(b);
    EXPECT_FALSE(a->isRunning());
    scene_->addChild(a);
    EXPECT_TRUE(a->isRunning());
    EXPECT_TRUE(b->isRunning());
    LifeNode* c = LifeNode::create(&log, "c");
    b->addChild(c);  // a child added to a running parent enters at once
    EXPECT_TRUE(c->isRunning());
    // Leaving the tree stops the whole subtree at once, within the frame and not at its end.
    a->removeFromParentAndCleanup(false);
    EXPECT_FALSE(c->isRunning());
    EXPECT_EQ(log, (std::vector<std::string>{"enter b", "enter a", "enter c", "exit a", "exit b", "exit c"}));
    scene_->addChild(a);  // re-added in the same frame: survives the end of the frame
    frames(1);
    EXPECT_TRUE(c->isRunning());
    // The exit lines go into a local vector, so the tree has to leave the scene before this
    // function returns.
    a->removeFromParent();  // while `log` is still alive
    frames(1);
}

// Removing a node only lets go of it; the deletion waits for the end of the frame, so code that
// still holds the pointer can finish with it.
TEST_F(NodeTest, RemovedAndUnownedNodesDieAtTheEndOfTheFrame) {
    Probe* unowned = Probe::create("unowned", nullptr, &alive);
    Probe* kept = Probe::create("kept", nullptr, &alive);
    Probe* removed = Probe::create("removed", nullptr, &alive);
    Probe* grandchild = Probe::create("grandchild", nullptr, &alive);
    scene_->addChild(kept);
    scene_->addChild(removed);
    removed->addChild(grandchild);
    (void)unowned;
    EXPECT_EQ(alive, 4);
    frames(1);
    EXPECT_EQ(alive, 3);  // the unowned one
    removed->removeFromParent();
    EXPECT_EQ(alive, 3);  // still usable for the rest of the frame
    EXPECT_EQ(removed->getChildren().size(), 1u);
    frames(1);
    // "removed" took its grandchild along; only "kept" is left.
    EXPECT_EQ(alive, 1);
    // A tree built and dropped in the same frame, with a child that was released first.
    Probe* top = Probe::create("top", nullptr, &alive);
    Probe* inner = Probe::create("inner", nullptr, &alive);
    top->addChild(inner);
    // Removing and adding again leaves inner owned by top while its earlier release is still
    // pending. It must be deleted exactly once: the count goes from 3 back to 1.
    top->removeChild(inner);
    top->addChild(inner);
    frames(1);
    EXPECT_EQ(alive, 1);
}

// Both children carry the tag 101. The lookup returns the first one added, although its z of 3
// sorts it last, and the removal by tag takes only that one.
TEST_F(NodeTest, ChildrenAreFoundByTagAndName) {
    Node* a = Node::create();
    Node* b = Node::create();
    scene_->addChild(a, 3, 101);
    scene_->addChild(b, 0, 101);
    b->setName("b");
    EXPECT_EQ(scene_->getChildByTag(101), a);
    EXPECT_EQ(scene_->getChildByName("b"), b);
    EXPECT_EQ(a->getLocalZOrder(), 3);
    scene_->removeChildByTag(101);
    EXPECT_EQ(scene_->getChildByTag(101), b);
    // A new z takes effect in the sorted order without the child being added again.
    b->setLocalZOrder(-2);
    EXPECT_EQ(scene_->sortedChildren().front(), b);
    scene_->removeAllChildren();
    EXPECT_TRUE(scene_->getChildren().empty());
    EXPECT_EQ(scene_->getChildByTag(101), nullptr);
}

}  // namespace
}  // namespace enginetest
