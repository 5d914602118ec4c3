// Small helpers shared by the engine core tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/texture.h"

namespace coretest {

// A journal of what happened, in order: "name:enter", "name:exit", ...
using Journal = std::vector<std::string>;

// A layer that writes its notifications, timers and touches into a journal.
class Probe : public engine::Layer {
public:
    // The journal is borrowed, not owned. The destructor still writes to it, so it must outlive
    // the probe.
    static Probe* create(Journal* journal, std::string name) {
        return engine::createNodeWith<Probe>([&](Probe& p) { return p.initProbe(journal, std::move(name)); });
    }
    // Journal and name are set before init() runs, so a note made during init() already has its
    // prefix and a place to go.
    bool initProbe(Journal* journal, std::string name) {
        journal_ = journal;
        name_ = std::move(name);
        return init();
    }
    const std::string& name() const { return name_; }
    std::string className() const override { return "Probe"; }

    // The base call comes first here and in the two methods below, so whatever it sets off is
    // journaled ahead of this probe's own entry.
    void onEnter() override {
        engine::Layer::onEnter();
        note("enter");
    }
    void onEnterTransitionFinished() override {
        engine::Layer::onEnterTransitionFinished();
        note("etf");
    }
    void onExit() override {
        engine::Layer::onExit();
        note("exit");
    }
    ~Probe() override { note("dtor"); }

    // Touch: the answer to began, and what to do inside began.
    bool claim = true;
    // Runs after "began" is noted and before claim is read, so the callback can still change the
    // answer. An empty function is skipped.
    std::function<void()> onBegan;
    bool onTouchBegan(engine::Touch& t) override {
        note("began " + std::to_string(t.id));
        if (onBegan) onBegan();
        return claim;
    }
    void onTouchMoved(engine::Touch& t) override { note("moved " + std::to_string(t.id)); }
    void onTouchEnded(engine::Touch& t) override { note("ended " + std::to_string(t.id)); }
    void onTouchCancelled(engine::Touch& t) override { note("cancelled " + std::to_string(t.id)); }
    // The capital letter tells a touch-list callback from a single-touch one: touches 1 and 2 on a
    // probe named "a" give "a:Began 1 2", while touch 1 alone gives "a:began 1".
    void onTouchesBegan(const std::vector<engine::Touch*>& ts) override { note("Began" + ids(ts)); }
    void onTouchesMoved(const std::vector<engine::Touch*>& ts) override { note("Moved" + ids(ts)); }
    void onTouchesEnded(const std::vector<engine::Touch*>& ts) override { note("Ended" + ids(ts)); }
    void onTouchesCancelled(const std::vector<engine::Touch*>& ts) override { note("Cancelled" + ids(ts)); }
    void keyBackClicked() override { note("back"); }
    void keyMenuClicked() override { note("menu"); }
    // The desktop keys: noted, and taken when TAKESKEYS is set.
    bool takesKeys = false;
    bool keyPauseClicked() override { return noteKey("pause"); }
    bool keyConfirmClicked() override { return noteKey("confirm"); }
    bool keyStartClicked() override { return noteKey("start"); }
    // The key is noted whether or not it is taken, so the journal also shows probes that were
    // asked and declined.
    bool noteKey(const char* key) {
        note(key);
        return takesKeys;
    }

    // With a null journal the probe works as usual and records nothing.
    void note(const std::string& what) {
        if (journal_) journal_->push_back(name_ + ":" + what);
    }

private:
    // Each id brings its own leading space, so an empty list adds nothing and the note is the bare
    // event word.
    static std::string ids(const std::vector<engine::Touch*>& ts) {
        std::string s;
        for (const engine::Touch* t : ts) s += " " + std::to_string(t->id);
        return s;
    }
    Journal* journal_ = nullptr;
    std::string name_;
};

// Writes one line per drawing call: "tex NAME src=x,y,w,h size=w,h at=x,y op=N", "fill r,g,b,a".
class RecordingRenderer : public engine::Renderer {
public:
    // Holds the calls since the last beginFrame(). endFrame() leaves them in place, so a test can
    // read them once the frame is drawn.
    std::vector<std::string> calls;

    void setViewport(const engine::Viewport& v) override { viewport_ = v; }
    const engine::Viewport& viewport() const override { return viewport_; }
    void beginFrame() override { calls.clear(); }
    void endFrame() override {}
    // "at" is where the local origin (0,0) lands after the transform, so rotation or scale does
    // not show in the line. The colour and the two flags are not recorded either.
    void drawTexture(const engine::Texture& texture, const engine::Rect& source, engine::Size size,
                     const engine::Affine& toDesign, std::uint8_t opacity, engine::Color3B, bool, bool) override {
        const engine::Point at = toDesign.apply(engine::Point(0, 0));
        calls.push_back("tex " + texture.name() + " src=" + fmt(source.origin.x) + "," + fmt(source.origin.y) + "," +
                        fmt(source.size.width) + "," + fmt(source.size.height) + " size=" + fmt(size.width) + "," +
                        fmt(size.height) + " at=" + fmt(at.x) + "," + fmt(at.y) + " op=" + std::to_string(opacity));
    }
    void fillRect(engine::Size, const engine::Affine&, engine::Color4B c) override {
        calls.push_back("fill " + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
                        std::to_string(c.a));
    }
    void pushClip(const engine::Rect&) override {}
    void popClip() override {}
    void beginCapture(int slot) override { calls.push_back("capture " + std::to_string(slot)); }
    void endCapture() override { calls.push_back("end-capture"); }
    // Only the rectangle's origin is written; a change in its size alone leaves the line the same.
    void drawCapture(int slot, const engine::Rect& r, std::uint8_t opacity) override {
        calls.push_back("tile " + std::to_string(slot) + " " + fmt(r.origin.x) + "," + fmt(r.origin.y) +
                        " op=" + std::to_string(opacity));
    }
    bool readPixels(std::vector<std::uint8_t>&, int&, int&) override { return false; }

    // %g drops trailing zeros and keeps six significant digits, so 800.0f becomes "800" and 0.1f
    // becomes "0.1" despite the widening to double.
    static std::string fmt(float v) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
        return buffer;
    }

private:
    engine::Viewport viewport_;
};

// Every test starts from a fresh runtime and ends with nothing alive.
class CoreTest : public ::testing::Test {
protected:
    // The live count is taken before the runtime is built, so objects the runtime itself creates
    // must also be gone by TearDown().
    void SetUp() override {
        engine::setLogToStderr(false);
        engine::clearCapturedLog();
        liveAtStart_ = engine::Ref::liveCount();
        rt_ = std::make_unique<engine::Runtime>();
    }
    // The runtime has to go before the count is compared, since it may still hold objects.
    // Comparing with the starting count rather than zero keeps objects that were alive before the
    // test from failing it.
    void TearDown() override {
        rt_.reset();
        EXPECT_EQ(engine::Ref::liveCount(), liveAtStart_) << "objects outlived the runtime";
    }
    // Valid only between SetUp() and TearDown(); outside that span rt_ is null.
    engine::Runtime& rt() { return *rt_; }
    engine::Director& director() { return rt_->director(); }

    // A running scene holding nothing; returned for adding children.
    engine::Scene* runScene() {
        engine::Scene* scene = engine::Scene::create();
        director().runWithScene(scene);
        return scene;
    }

    // Still alive when TearDown() resets the runtime, so probes destroyed there can write their
    // "dtor" entries.
    Journal journal;

private:
    std::unique_ptr<engine::Runtime> rt_;
    std::size_t liveAtStart_ = 0;
};

}  // namespace coretest
