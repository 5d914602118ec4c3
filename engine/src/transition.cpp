/*
 * Shows the change from one scene to another over a set time. The transition retains the incoming
 * scene from initTransition() and the outgoing one from begin(), and lets go of both in
 * releaseScenes(). advance() sums the time, progress() maps it to 0 to 1, and visit() passes that
 * to drawTransition(), where one subclass fades through a colour and the other dissolves the old
 * picture tile by tile.
 */
#include "engine/transition.h"

#include <algorithm>
#include <cmath>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/scheduler.h"

namespace engine {

TransitionScene::~TransitionScene() { releaseScenes(); }

bool TransitionScene::initTransition(float duration, Scene* incoming) {
    if (!Scene::init()) return false;
    if (!incoming) {
        logWarning("transition: no scene to go to");
        return false;
    }
    // NaN, infinite, zero and negative durations all become 0, for which progress() returns 1
    // without dividing.
    duration_ = std::isfinite(duration) && duration > 0 ? duration : 0;
    incoming->retain();
    incoming_ = incoming;
    return true;
}

float TransitionScene::progress() const {
    if (duration_ <= 0) return 1.0f;
    return static_cast<float>(std::clamp(elapsed_ / duration_, 0.0, 1.0));
}

// Summed frame steps can end a hair below duration_; the tolerance avoids waiting another frame
// for that.
bool TransitionScene::isFinished() const { return elapsed_ >= duration_ - kTimeTolerance; }

void TransitionScene::begin(Scene* outgoing, unsigned long long frame) {
    // Retaining before releasing keeps the scene alive when the one already held is passed again.
    if (outgoing) outgoing->retain();
    if (outgoing_) outgoing_->release();
    outgoing_ = outgoing;
    startFrame_ = frame;
    elapsed_ = 0;
}

void TransitionScene::advance(double dt, unsigned long long frame) {
    // After a start in frame 10, a call in frame 10 adds nothing and frame 11 is the first to
    // count.
    if (frame <= startFrame_) return;  // first advance in the frame after the start
    elapsed_ += dt;
}

void TransitionScene::releaseScenes() {
    if (incoming_) incoming_->release();
    if (outgoing_) outgoing_->release();
    // Cleared so that a second call, such as the destructor's, releases nothing twice.
    incoming_ = outgoing_ = nullptr;
}

void TransitionScene::visit(Renderer& renderer, const Affine& parentToDesign) {
    (void)parentToDesign;
    drawTransition(renderer, progress());
}

// --- Fade through a colour ----------------------------------------------------------------------

FadeTransition* FadeTransition::create(float duration, Scene* scene, const Color3B& color) {
    return createNodeWith<FadeTransition>([&](FadeTransition& t) {
        t.fadeColor_ = color;
        return t.initTransition(duration, scene);
    });
}

// Rises to full cover at the midpoint and falls again: 0 gives 0, 0.25 gives 128, 0.5 gives 255,
// 0.75 gives 128. The scenes are swapped at 0.5, where the cover hides the cut.
int FadeTransition::overlayOpacity(float progress) {
    const float p = std::clamp(progress, 0.0f, 1.0f);
    const float cover = p < 0.5f ? p * 2 : (1 - p) * 2;
    return static_cast<int>(std::lround(255 * cover));
}

void FadeTransition::drawTransition(Renderer& renderer, float progress) {
    Scene* shown = progress < 0.5f ? outgoing() : incoming();
    if (shown) shown->visit(renderer, Affine());
    const int alpha = overlayOpacity(progress);
    if (alpha > 0)
        renderer.fillRect(Size(kDesignWidth, kDesignHeight), Affine(),
                          Color4B{fadeColor_.r, fadeColor_.g, fadeColor_.b, static_cast<std::uint8_t>(alpha)});
}

// --- Tile fade ----------------------------------------------------------------------------------

TileFadeTransition* TileFadeTransition::create(float duration, Scene* scene) {
    return createNodeWith<TileFadeTransition>([&](TileFadeTransition& t) { return t.initTransition(duration, scene); });
}

int TileFadeTransition::tileOpacity(int column, int row, float progress) {
    // Each tile fades within a window of the run; windows start later along the diagonal, so the
    // bottom-left tile goes first and the top-right one last, ending together with the transition.
    constexpr float window = 0.3f;
    const float diagonal = static_cast<float>(column + row) / static_cast<float>(kColumns - 1 + kRows - 1);
    // Starts run from 0 to 0.7, so the last window of 0.3 ends at 1. The tile at 0, 0 has opacity
    // 128 at progress 0.15 and 0 from 0.3 on.
    const float start = std::clamp(diagonal, 0.0f, 1.0f) * (1 - window);
    const float faded = std::clamp((progress - start) / window, 0.0f, 1.0f);
    return static_cast<int>(std::lround(255 * (1 - faded)));
}

void TileFadeTransition::drawTransition(Renderer& renderer, float progress) {
    // The old scene is captured first, then the new one is drawn whole, and the capture's tiles go
    // over it; fading tiles thus reveal the new scene.
    if (outgoing()) {
        renderer.beginCapture(0);
        outgoing()->visit(renderer, Affine());
        renderer.endCapture();
    }
    if (incoming()) incoming()->visit(renderer, Affine());
    if (!outgoing()) return;
    const float tileW = kDesignWidth / kColumns;
    const float tileH = kDesignHeight / kRows;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const int opacity = tileOpacity(column, row, progress);
            if (opacity == 0) continue;
            renderer.drawCapture(0, Rect(static_cast<float>(column) * tileW, static_cast<float>(row) * tileH, tileW, tileH),
                                 static_cast<std::uint8_t>(opacity));
        }
    }
}

}  // namespace engine
