/*
 * Runs the shop: a scroll unrolls, then build creates two views, one for goods and one for the
 * upgrades of three skills, of which showview shows one at a time. Purchases change the shared
 * record directly, and leaving the screen saves it. Presses give feedback, while releases buy,
 * switch views or close. Two guided modes, the upgrade tutorial and the first-begin shop, bypass
 * this and accept just one closing button, leaving other touches to the mask. Closing goes through
 * beginCallBack, which runs the owner's callback once and removes the layer.
 */
#include "screens/ShopLayer.h"

#include <algorithm>
#include <cstdio>

#include "state/Data.h"
#include "state/StockCount.h"
#include "ui/XDialogueLayer.h"
#include "ui/ZheZhaoLayer.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/texture.h"

using engine::Point;
using engine::Sprite;

namespace {

// Price of each step and what the new grade gives; grade 1 keeps the record's defaults.
constexpr ShopLayer::GradeStep kGradeSteps[] = {
    {500, 8, 40, 6, 30, 6, 80, "dc_35.png", "dc_36.png"},
    {1800, 8, 20, 6, 20, 6, 60, "dc_37.png", "dc_38.png"},
    {3000, 15, 20, 12, 20, 10, 40, "dc_39.png", "dc_40.png"},
    {5000, 30, 15, 24, 15, 20, 20, "dc_41.png", "dc_42.png"},
};

// Grade marks stand in a row on a skill's panel. Index 2, for example, uses "dc_15.png" (13 + 2)
// at x 184 (112 + 2 * 36) and y 72.
constexpr float kPipX = 112;
constexpr float kPipStep = 36;
constexpr float kPipY = 72;
constexpr int kFirstPipImage = 13;
constexpr float kViewScale = 0.9f;
constexpr float kPressedScale = 1.2f;
// The dimmer at kDimZ splits the layers. Normal buttons (2) and those done with the tutorial (3)
// lie beneath it and look dark, while guided buttons (5), the dialogue (6) and the arrow (10) stay
// bright above it. A new value must keep to the right side of 4.
constexpr int kButtonZ = 2;
constexpr int kTutorialButtonZ = 5;
constexpr int kButtonZAfterTutorial = 3;
constexpr int kDimZ = 4;
constexpr int kDialogueZ = 6;
constexpr int kArrowZ = 10;

// Maps a skill type to its grade in the shared record: 1 jiasu, 2 yin, 3 hu. It returns a pointer
// so that shengji can write the new grade through it; other types give null.
int* gradeField(int type) {
    Data& data = *Data::shareData();
    switch (type) {
        case 1: return &data.jiasuGrade;
        case 2: return &data.yinGrade;
        case 3: return &data.huGrade;
        default: return nullptr;
    }
}

std::string number(int value) {
    // Sixteen characters hold the longest 32-bit value, a sign and ten digits, with its
    // terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

void playButtonSound() { engine::Audio::instance().playEffect("btn.mp3"); }

}  // namespace

// Gives the step that leads from this grade to the next: grade 1 reads row 0 and grade 4 reads row
// 3. The top grade has no next step and yields null, as does a grade below 1. The table has four
// rows, so raising kMaxGrade above 5 needs a new row for each added grade.
const ShopLayer::GradeStep* ShopLayer::gradeStep(int grade) {
    if (grade < 1 || grade >= kMaxGrade) return nullptr;
    return &kGradeSteps[grade - 1];
}

// An unknown type reads as grade 0, which gradeStep refuses.
int ShopLayer::gradeOf(int type) {
    const int* grade = gradeField(type);
    return grade ? *grade : 0;
}

engine::Scene* ShopLayer::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (ShopLayer* layer = ShopLayer::create()) scene->addChild(layer);
    return scene;
}

bool ShopLayer::init() {
    const engine::Size win = engine::Director::instance().visibleSize();
    if (!LayerColor::init(engine::Color4B{0, 0, 0, 128}, win.width, win.height)) return false;
    Data& data = *Data::shareData();

    // The upgrade tutorial only runs while nothing has been upgraded yet.
    if (data.jiasuGrade != 1 || data.yinGrade != 1 || data.huGrade != 1) data.isShengjiJx = false;
    // The tutorial flag is copied after the check above may have cleared it. The copy steers this
    // shop; the record's flag is cleared when the tutorial is closed.
    isShengjiJiaoxue = data.isShengjiJx;
    // Exactly one view flag is true from here on: the tutorial starts on the upgrades, a normal
    // shop on the goods.
    isShengjiView = isShengjiJiaoxue;
    isDaojuView = !isShengjiJiaoxue;
    pressedJineng = 0;

    mask_ = ZheZhaoLayer::create();
    addChild(mask_, kMaskZ);

    scroll_ = ActionManager::create("juanzhou.ani", engine::TextureCache::load("juanzhou.png"), kScrollAction);
    scroll_->setPosition(win.width / 2, win.height / 2 + 20);
    scroll_->setScaleY(1.2f);
    addChild(scroll_, 0);

    // Takes effect when the shop enters.
    scheduleUpdate();
    return true;
}

void ShopLayer::onEnter() {
    LayerColor::onEnter();
    // Ahead of the mask (which swallows), without swallowing itself.
    engine::touchDispatcher().addTargeted(this, kTouchPriority, false);
}

void ShopLayer::onEnterTransitionFinished() {
    LayerColor::onEnterTransitionFinished();
    // Coming back on screen later must not unroll the scroll over a built shop again.
    if (!built_ && scroll_) scroll_->playActionIndex(kScrollAction, 1, 1);
}

void ShopLayer::onExit() {
    // Purchases are kept whoever opened the shop.
    Data::shareData()->saveData();
    engine::touchDispatcher().remove(this);
    LayerColor::onExit();
    engine::Director::instance().purgeCachedData();
}

void ShopLayer::update(float dt) {
    (void)dt;
    // The shop is built when the scroll has stopped on its unrolling action.
    if (built_ || !scroll_ || scroll_->getActionIndex() != kScrollAction || scroll_->getIsPlay()) return;
    unscheduleUpdate();
    build();
}

// Order matters here. Both views must exist before showview sets their visibility, and the guided
// modes come last because they raise buttons and place the arrow by nodes made earlier.
void ShopLayer::build() {
    built_ = true;
    const Data& data = *Data::shareData();
    const engine::Size win = engine::Director::instance().visibleSize();
    const float w = win.width;
    const float h = win.height;

    Sprite* background = Sprite::createWithFile("dc_9.png");
    background->setPosition(w / 2 - 40, h / 2 - 50);
    addChild(background, 1);

    daojuTab = Sprite::createWithFile(isDaojuView ? "dc_dj_1.png" : "dc_dj.png");
    daojuTab->setPosition(685, 300);
    addChild(daojuTab, 2);
    shengjiTab = Sprite::createWithFile(isShengjiView ? "dc_sj_1.png" : "dc_sj.png");
    shengjiTab->setPosition(685, 250);
    addChild(shengjiTab, 2);

    Sprite* plate = Sprite::createWithFile("neili.png");
    plate->setPosition(120, h - 30);
    plate->setScale(1.2f);
    addChild(plate);
    neiliLabel = engine::LabelAtlas::create(number(data.neili), "25.png", 26, 32, '0');
    // Centred in the plate's dark field, whatever the number of digits.
    neiliLabel->setAnchor(Point(0.5f, 0.5f));
    neiliLabel->setPosition(100, h - 40);
    neiliLabel->setScale(0.8f);
    addChild(neiliLabel, 1);

    Sprite* title = Sprite::createWithFile("dc_1.png");
    title->setPosition(w / 2 - 20, h - 110);
    addChild(title);

    addDaojuview();
    addShengjiview();
    showview();

    closeBtn = Sprite::createWithFile("tc.png");
    closeBtn->setPosition(w - 80, h - 80);
    addChild(closeBtn, 1);
    // The start button exists only in a shop opened before a level. Elsewhere kaishiBtn stays
    // null, which hits treats as a miss.
    if (data.isPreShop) {
        kaishiBtn = Sprite::createWithFile("dc_ks.png");
        kaishiBtn->setPosition(w - 110, h - 400);
        addChild(kaishiBtn, 1);
    }

    if (isShengjiJiaoxue) {
        addDimmer();
        if (XDialogueLayer* dialogue = XDialogueLayer::CreateXDialogue(kDialogueFemale, kDialogueMale)) {
            addChild(dialogue, kDialogueZ);
            dialogue->setDelegate(this);
        }
        // Lifts the three upgrade buttons above the dimmer. Touches on them still buy nothing in
        // this mode, since onTouchBegan turns them down; the purchase comes through gotoshengji.
        for (Sprite* button : {jiasuBtn, yinBtn, huBtn}) reorderChild(button, kTutorialButtonZ);
        addArrow(yinBtn->position() + Point(0, 20));
    } else if (data.isFirstBegin) {
        if (kaishiBtn) {
            isFirstBeginShop = true;
            addDimmer();
            reorderChild(kaishiBtn, kTutorialButtonZ);
            addArrow(kaishiBtn->position() + Point(0, 30));
        } else {
            // Only the start button would work, and there is none: a dead end, so browse normally.
            engine::log("ShopLayer: first-begin shop without a start button; opened as a normal shop");
        }
    }
}

// Both sprites start hidden; showview reveals them if the goods view is selected.
void ShopLayer::addDaojuview() {
    feibiaoPicture = Sprite::createWithFile("dc_2.png");
    feibiaoPicture->setPosition(187, 280);
    feibiaoPicture->setVisible(false);
    addChild(feibiaoPicture, 1);
    buyFeibiaoBtn = Sprite::createWithFile("dc_33.png");
    buyFeibiaoBtn->setPosition(317, 280);
    buyFeibiaoBtn->setScale(0.8f);
    buyFeibiaoBtn->setVisible(false);
    addChild(buyFeibiaoBtn, 2);
}

// The buttons start with the first step's picture, and updateshengjibtn then sets the one for the
// real grade. It returns early unless all three exist, so it is called after the last is made.
void ShopLayer::addShengjiview() {
    auto add = [this](const char* file, Point at, int z) {
        Sprite* sprite = Sprite::createWithFile(file);
        sprite->setPosition(at);
        sprite->setScale(kViewScale);
        sprite->setVisible(false);
        addChild(sprite, z);
        return sprite;
    };
    jiasuPanel = add("dc_10.png", Point(220, 280), 1);
    jiasuBtn = add(kGradeSteps[0].normalImage, Point(190, 270), kButtonZ);
    yinPanel = add("dc_11.png", Point(490, 280), 1);
    yinBtn = add(kGradeSteps[0].normalImage, Point(460, 270), kButtonZ);
    huPanel = add("dc_12.png", Point(220, 190), 1);
    huBtn = add(kGradeSteps[0].normalImage, Point(190, 180), kButtonZ);
    updateshengjibtn();
    jinengdengji();
}

// Views are never rebuilt on a switch; their nodes are just shown or hidden by the two flags.
void ShopLayer::showview() {
    for (Sprite* node : {feibiaoPicture, buyFeibiaoBtn})
        if (node) node->setVisible(isDaojuView);
    for (Sprite* node : {jiasuPanel, yinPanel, huPanel, jiasuBtn, yinBtn, huBtn})
        if (node) node->setVisible(isShengjiView);
}

engine::Sprite* ShopLayer::panelOf(int type) const {
    switch (type) {
        case 1: return jiasuPanel;
        case 2: return yinPanel;
        case 3: return huPanel;
        default: return nullptr;
    }
}

engine::Sprite* ShopLayer::upgradeButtonOf(int type) const {
    switch (type) {
        case 1: return jiasuBtn;
        case 2: return yinBtn;
        case 3: return huBtn;
        default: return nullptr;
    }
}

// Index counts from 0, so a skill of grade g carries marks 0 to g - 1, and the mark for the next
// grade has index g. An index outside the range adds nothing. The mark is a child of the panel, so
// its position is relative to that panel.
void ShopLayer::addPip(Sprite* panel, int index) {
    if (!panel || index < 0 || index >= kMaxGrade) return;
    char file[16];
    std::snprintf(file, sizeof file, "dc_%d.png", kFirstPipImage + index);
    Sprite* pip = Sprite::createWithFile(file);
    pip->setPosition(kPipX + kPipStep * static_cast<float>(index), kPipY);
    panel->addChild(pip);
}

// Draws the marks for the grades already owned. It adds without removing, so it belongs to the
// building of the view and must not be used as a refresh; shengji adds the single new mark itself.
// The clamp keeps a damaged grade from drawing too few or too many.
void ShopLayer::jinengdengji() {
    for (int type = 1; type <= 3; ++type) {
        const int shown = std::clamp(gradeOf(type), 0, kMaxGrade);
        for (int i = 0; i < shown; ++i) addPip(panelOf(type), i);
    }
}

void ShopLayer::updateshengjibtn() {
    if (!jiasuBtn || !yinBtn || !huBtn) return;
    for (int type = 1; type <= 3; ++type) {
        Sprite* button = upgradeButtonOf(type);
        const int grade = gradeOf(type);
        if (grade >= kMaxGrade) {
            button->setTextureFile(kMaxedImage);
            continue;
        }
        // A damaged grade below 1 shows the first step; buying refuses it.
        const GradeStep& step = *gradeStep(std::max(grade, 1));
        // With no skill pressed, the buttons below the top grade get their normal picture. While
        // one is pressed, only that one changes and the others keep what they show.
        if (pressedJineng == 0) {
            button->setTextureFile(step.normalImage);
        } else if (pressedJineng == type) {
            button->setTextureFile(step.pressedImage);
        }
    }
}

void ShopLayer::showNeili() {
    if (neiliLabel) neiliLabel->setString(number(Data::shareData()->neili));
}

// Buys one grade if the type is known, the grade is within range and below the top, and neili
// covers the price. With grade 2 and 2000 neili, the 1800 step leaves 200, adds mark 2 and makes
// the grade 3. When nothing is bought, the label and buttons are still refreshed, so the pressed
// look goes away.
void ShopLayer::shengji(int type) {
    Data& data = *Data::shareData();
    int* grade = gradeField(type);
    const int g = grade ? *grade : 0;
    if (grade && (g < 1 || g > kMaxGrade))
        engine::log("ShopLayer: skill %d has grade %d, outside 1-%d; nothing bought", type, g, kMaxGrade);
    const GradeStep* step = grade ? gradeStep(g) : nullptr;
    if (step && data.neili >= step->price) {
        engine::Audio::instance().playEffect("shengji.mp3");
        data.neili -= step->price;
        // Uses the old grade as the index, which is the place right after the marks already drawn.
        addPip(panelOf(type), g);
        switch (type) {
            case 1:
                data.jiasuTime = step->jiasuTime;
                data.jiasuCd = step->jiasuCd;
                break;
            case 2:
                data.yinTime = step->yinTime;
                data.yinCd = step->yinCd;
                break;
            // Can only be type 3: any type outside 1 to 3 has no grade field, hence no step, and
            // never gets here.
            default:
                data.huTime = step->huTime;
                data.huCd = step->huCd;
                break;
        }
        *grade = g + 1;
    }
    showNeili();
    // Must be cleared before the redraw, or the other two buttons would be skipped and the pressed
    // picture would stay.
    pressedJineng = 0;
    updateshengjibtn();
}

// Moves the tutorial from upgrading to closing. The upgrade buttons sink beneath the dimmer, and
// the arrow and the bright layer go to the close button. A type outside 1 to 3 skips the purchase
// but still moves on, so the player is not stuck.
void ShopLayer::gotoshengji(int type) {
    if (type >= 1 && type <= 3) shengji(type);
    for (Sprite* button : {jiasuBtn, yinBtn, huBtn})
        if (button) reorderChild(button, kButtonZAfterTutorial);
    if (!closeBtn) return;
    if (engine::Node* arrow = childByTag(kArrowTag)) arrow->setPosition(closeBtn->position() + Point(0, 20));
    reorderChild(closeBtn, kTutorialButtonZ);
}

void ShopLayer::buydaoju() {
    Data& data = *Data::shareData();
    // Item 1 is the one kind of goods sold here; another selection, or too little neili, changes
    // nothing.
    if (selectedDaoju != 1 || data.neili < kDartsPrice) return;
    data.feibNum = StockCount::add(data.feibNum, kDartsPerPack);
    data.neili -= kDartsPrice;
    showNeili();
}

void ShopLayer::addDimmer() {
    const engine::Size win = engine::Director::instance().visibleSize();
    addChild(engine::LayerColor::create(engine::Color4B{0, 0, 0, 150}, win.width, win.height), kDimZ, kDimTag);
}

void ShopLayer::addArrow(const Point& at) {
    ActionManager* arrow = ActionManager::create("jiantou.ani", engine::TextureCache::load("jiantou.png"), 0);
    arrow->setLoops(-1);
    arrow->setActionSpeed(0.03f);
    arrow->setScale(0.8f);
    arrow->setPosition(at);
    // Tagged so that gotoshengji can find it and point it at the close button.
    addChild(arrow, kArrowZ, kArrowTag);
}

// Flips both flags together, so that one view stays selected, then matches the tab pictures and
// the nodes to them.
void ShopLayer::selectShengjiView() {
    isShengjiView = true;
    isDaojuView = false;
    if (shengjiTab) shengjiTab->setTextureFile("dc_sj_1.png");
    if (daojuTab) daojuTab->setTextureFile("dc_dj.png");
    showview();
}

void ShopLayer::selectDaojuView() {
    isDaojuView = true;
    isShengjiView = false;
    if (daojuTab) daojuTab->setTextureFile("dc_dj_1.png");
    if (shengjiTab) shengjiTab->setTextureFile("dc_sj.png");
    showview();
}

// Tests the box alone, not visibility. Hidden buttons of the other view would still be hit, so
// callers check the view flags first. A null node is a miss.
bool ShopLayer::hits(const engine::Node* node, const Point& p) { return node && node->boundingBox().containsPoint(p); }

// The single way out of the shop. closed_ makes further calls and touches do nothing, so the
// owner's callback cannot run twice.
void ShopLayer::beginCallBack() {
    if (closed_) return;
    closed_ = true;
    // The owner's callback may remove the shop already (the level select does); stay alive for
    // the rest of this call either way.
    engine::RefPtr<ShopLayer> keepAlive(this);
    if (callback_) {
        // Runs a copy, so the function being executed survives even if the callback replaces the
        // stored one.
        const std::function<void()> callback = callback_;
        callback();
    } else {
        engine::log("ShopLayer: closed without a callback");
    }
    if (parent()) removeFromParent(true);
}

bool ShopLayer::onTouchBegan(engine::Touch& touch) {
    if (closed_) return false;
    const Point p = touch.location;
    Data& data = *Data::shareData();
    // The two guided modes never accept a touch: it goes on to the mask.
    if (isShengjiJiaoxue) {
        if (hits(closeBtn, p)) {
            isShengjiJiaoxue = false;
            // Clears the record's flag too, so the next shop opens as a normal one.
            data.isShengjiJx = false;
            closeBtn->setScale(kPressedScale);
            beginCallBack();
        }
        return false;
    }
    if (isFirstBeginShop) {
        // Only the start button ends this mode, and isFirstBegin is cleared with it so that the
        // mode does not return.
        if (data.isPreShop && hits(kaishiBtn, p)) {
            data.isFirstBegin = false;
            isFirstBeginShop = false;
            kaishiBtn->setScale(kPressedScale);
            beginCallBack();
        }
        return false;
    }
    return touchBeganNormal(p);
}

// Gives sound and a pressed look but buys nothing; that waits for the release. Touches that hit
// nothing are claimed as well, because the tabs have no pressed look and act purely on release.
bool ShopLayer::touchBeganNormal(const Point& p) {
    if (hits(closeBtn, p)) {
        closeBtn->setTextureFile("tc_1.png");
        playButtonSound();
    } else if (hits(kaishiBtn, p)) {
        playButtonSound();
        kaishiBtn->setScale(kPressedScale);
    } else if (isDaojuView) {
        if (hits(buyFeibiaoBtn, p)) {
            buyFeibiaoBtn->setTextureFile("dc_31.png");
            playButtonSound();
        }
    } else {
        for (int type = 1; type <= 3; ++type) {
            if (!hits(upgradeButtonOf(type), p)) continue;
            // Refusing the touch means no release follows, so a maxed button neither sounds nor
            // changes.
            if (gradeOf(type) >= kMaxGrade) return false;  // maxed: refused
            playButtonSound();
            // Set before the redraw, which reads it to pick the button that gets the pressed
            // picture.
            pressedJineng = type;
            updateshengjibtn();
            break;
        }
    }
    return true;
}

void ShopLayer::onTouchEnded(engine::Touch& touch) {
    if (closed_) return;
    const Point p = touch.location;
    if (isDaojuView) {
        // This changes the view flags at once, so the same release goes on through the upgrade
        // block below.
        if (hits(shengjiTab, p)) selectShengjiView();
        if (hits(closeBtn, p)) {
            closeBtn->setTextureFile("tc.png");
            beginCallBack();
            return;
        }
        if (hits(kaishiBtn, p)) {
            kaishiBtn->setScale(1.0f);
            beginCallBack();
            return;
        }
        if (hits(buyFeibiaoBtn, p)) {
            selectedDaoju = 1;
            buydaoju();
            buyFeibiaoBtn->setTextureFile("dc_33.png");
        }
    }
    // Also right after the switch above.
    if (isShengjiView) {
        if (hits(daojuTab, p)) {
            selectDaojuView();
            // Stops here so that this release does not also act on a button of the view just
            // hidden.
            return;
        }
        if (hits(closeBtn, p)) {
            closeBtn->setTextureFile("tc.png");
            beginCallBack();
            return;
        }
        if (hits(kaishiBtn, p)) {
            kaishiBtn->setScale(1.0f);
            beginCallBack();
            return;
        }
        for (int type = 1; type <= 3; ++type) {
            if (hits(upgradeButtonOf(type), p)) {
                // The release point chooses the skill. One that slid onto a maxed button from
                // elsewhere buys nothing, since the top grade has no step.
                shengji(type);
                return;
            }
        }
    }
}
