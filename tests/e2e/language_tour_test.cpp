// A level won with English chosen: the success screen and the lottery show the English texts and
// no Chinese. With SP_TOUR_DIR set, the test also keeps pictures of both screens there (the
// screenshot tour of the English screens takes the others with the host's --screenshot).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "state/Data.h"
#include "app/Language.h"
#include "screens/SuccessLayer.h"
#include "app/Texts.h"
#include "engine/audio.h"
#include "engine/files.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/render_backends.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/screenshot.h"
#include "level_run.h"

namespace {

const engine::Point kDrawButton{535, 124.8f};

SuccessLayer* successLayer(engine::Scene* scene) {
    engine::Node* game = scene ? scene->childByTag(1010) : nullptr;
    if (!game) return nullptr;
    for (engine::Node* child : game->children())
        if (auto* layer = dynamic_cast<SuccessLayer*>(child)) return layer;
    return nullptr;
}

void collectLabels(const engine::Node* node, std::vector<std::string>& texts) {
    for (const engine::Node* child : node->children()) {
        if (const auto* label = dynamic_cast<const engine::Label*>(child)) texts.push_back(label->text());
        collectLabels(child, texts);
    }
}

bool hasChinese(const std::string& text) {
    // UTF-8 lead bytes of the CJK blocks and full-width forms: E3..E9 and EF
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 0xE3 && byte <= 0xE9) || byte == 0xEF) return true;
    }
    return false;
}

void keepPicture(engine::Runtime& runtime, const char* name) {
    if (const char* dir = std::getenv("SP_TOUR_DIR"))
        engine::Screenshot::saveFrame(runtime.renderer(), std::string(dir) + "/" + name);
}

TEST(LanguageTour, AWinInEnglishShowsTheSuccessScreenAndTheLotteryInEnglish) {
    engine::setLogToStderr(false);
    engine::Files::setResourceRoot(SP_RESOURCE_ROOT);
    engine::Audio::setInstance(nullptr);

    engine::Runtime* running = nullptr;
    bool drawn = false;
    std::vector<std::string> successTexts;
    std::string prize;
    autoplay::LevelRunSetup setup;
    setup.level = 1;
    setup.seed = 1001;
    setup.language = "en";
    setup.prepare = [&](engine::Runtime& runtime) {
        running = &runtime;
        runtime.setRenderer(engine::createOffscreenRenderer(800, 480));
    };
    setup.afterFrame = [&](const autoplay::Autoplayer&) {
        SuccessLayer* layer = successLayer(running->runningScene());
        if (drawn || !layer || !layer->prizeLabel) return;
        // once the rows are up: the screen, then a draw and its prize
        running->stepSeconds(3.0);
        collectLabels(layer, successTexts);
        keepPicture(*running, "success-en.png");
        Data::shareData()->neili = 100;
        running->tap(kDrawButton.x, kDrawButton.y);
        running->stepSeconds(6.0);
        prize = layer->prizeLabel->text();
        keepPicture(*running, "lottery-en.png");
        drawn = true;
    };
    const autoplay::LevelRunResult result = autoplay::runLevel(setup);
    Languages::show(Language::Chinese);

    EXPECT_EQ(result.outcome, autoplay::Outcome::Won);
    ASSERT_TRUE(drawn);
    EXPECT_FALSE(successTexts.empty());
    for (const std::string& text : successTexts) EXPECT_FALSE(hasChinese(text)) << text;
    bool known = false;
    for (int p = 1; p <= SuccessLayer::kPrizes; ++p)
        known = known || prize == Texts::get("lottery.prize." + std::to_string(p), Language::English);
    EXPECT_TRUE(known) << "prize text: " << prize;
}

}  // namespace
