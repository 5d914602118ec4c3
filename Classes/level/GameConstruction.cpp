// Building a level: the construction order, the player, the HUD stock counts and the clock.
#include <cmath>
#include <cstdio>

#include "ui/AttackedWarningLayer.h"
#include "state/ControlMode.h"
#include "screens/AwardsLayer.h"
#include "opponents/BossDart.h"
#include "state/Data.h"
#include "level/Game.h"
#include "opponents/GuardSquad.h"
#include "hazards/Hazards.h"
#include "hazards/HazardDoors.h"
#include "controls/HRocker.h"
#include "ui/TextPlate.h"
#include "app/Texts.h"
#include "controls/XControlLayer.h"
#include "ui/XDialogueLayer.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/kvstore.h"
#include "engine/log.h"
#include "engine/texture.h"

namespace {

using engine::Point;

constexpr const char* kCountSheet = "25.png";  // HUD counts: 26 x 32 glyphs from '0'
constexpr const char* kClockSheet = "shuzi_3.png";  // clock digits: 21 x 25 glyphs from '0'

std::string number(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

Point objectPoint(const engine::TmxMapNode& map, const std::string& name) {
    const engine::TmxProperties object = map.objectNamed("player", name);
    return Point(static_cast<float>(engine::tmxReal(engine::tmxValue(object, "x"))),
                 static_cast<float>(engine::tmxReal(engine::tmxValue(object, "y"))));
}

}  // namespace

engine::Scene* Game::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (Game* layer = Game::create()) scene->addChild(layer, 0, kTagGame);
    return scene;
}

Game::Game() = default;
Game::~Game() = default;

bool Game::init() {
    if (!Layer::init()) return false;
    Data& data = *Data::shareData();
    size = engine::Director::instance().visibleSize();

    // 1-2. The controls come first so that every later step can find them; then the level-wide
    // values start over for this level.
    mPath = xAstar::Path();
    addControlLayer();
    resetLevelState(data);
    mControlModel = data.controlModel;
    data.lastControlModel = data.controlModel;
    data.starDone = true;
    data.starUnseen = true;
    data.starInTime = true;
    data.isTimeOut = false;

    // 3-5.
    if (mControlModel == kJoystickMode) {
        mSpeed = data.rockerSpeed;
    } else {
        mSpeed = data.tapStepTime;
        mAstar = xAstar::create();
    }
    mTotalTime = static_cast<int>(data.levelTime);
    mSecond = 0;
    mMinute = 2;
    baobiaoArray.clear();
    bossArray.clear();
    mXuanyuns.clear();
    dianliuArray.clear();
    dianliuBiaoArray.clear();
    jiankongArray.clear();
    jiguangArray.clear();
    jianArray.clear();
    jianBiaoArray.clear();
    zhuziArray.clear();
    chongluanArray.clear();

    // 6. Without its map a level cannot be played; the layer stays empty and hands over to the
    // main menu as soon as it is on screen.
    setTouchEnabled(true);
    setKeypadEnabled(true);
    if (!addMap()) return true;

    // 7-9.
    addTipLabel();
    readPatrolPoints();
    addFeibiao();

    // 10. Actors, then only the hazards this level has.
    addBaobiao();
    addBoss();
    addPlayer();
    if (data.dianliuNum != 0) addDianliu();
    if (data.jiankongNum != 0) addShexiangtou();
    if (data.mujianNum != 0) addjian();
    if (data.chongluanNum != 0) addchongluan();
    if (data.zhuziNum != 0) addzhuzi();
    if (data.jiguangNum != 0) addjiguang();

    // 11.
    addProgress();
    addDoor();
    if (data.bossNum != 1) addCsdoor();
    if (mControlModel == kJoystickMode) addYaogan();
    addJineng();
    addWarningLayer();

    // 12-13.
    addStockCounts();
    if (mControlModel != kJoystickMode) addZhishi();

    // 14.
    if (!data.isJiaoxue && data.curGuan == 1 && data.isFirstShengjiJx)
        data.isFirstBegin = engine::KeyValueStore::shared().getBool("ISFIRSTBEGIN", true);

    // 15-17.
    openLevel();
    addJiaoxueStart();
    updatejineng();
    return true;
}

// The control layer sits over the level at z 10 and stays deaf until play starts. It reads the
// control mode and the tutorial flag from the record itself.
void Game::addControlLayer() {
    XControlLayer* controls = XControlLayer::create();
    if (!controls) {
        engine::log("Game: the control layer could not be built");
        return;
    }
    controls->setTouchEnabled(false);  // init switches it on; the level starts it deaf
    controls->setControlDelegate(this);
    addChild(controls, 10, kTagControlLayer);
}

bool Game::addMap() {
    const std::string& name = Data::shareData()->mapName;
    engine::TmxMapNode* map = engine::TmxMapNode::create(name);
    engine::TmxLayerNode* luoji = map ? map->layerNamed("luoji") : nullptr;
    if (!map || map->isEmpty() || !luoji || map->tileSize().width <= 0 || map->tileSize().height <= 0) {
        engine::log("Game: level map \"%s\" is missing or damaged", name.c_str());
        mMapFailed = true;
        return false;
    }
    mMap = map;
    addChild(mMap, -1);
    mLuoji = luoji;
    mLuoji->setVisible(false);
    // Built here once for the whole level: the tap-to-move search and every guard's read it.
    mWalkGrid = WalkGrid::forMap(mMap->map());
    return true;
}

void Game::addTipLabel() {
    engine::Label* tip = engine::Label::create(Texts::get("dialogue.tap_to_continue"), "", 30);
    tip->setPosition(size.width / 2, 150);
    TextPlate::under(tip);
    addChild(tip, 2, kTagTipLabel);
    tip->runAction(engine::RepeatForever::create(
        engine::Sequence::create({engine::FadeIn::create(0.8f), engine::FadeOut::create(0.6f)})));
    tip->setVisible(false);
    mTipLabel = tip;
}

void Game::readPatrolPoints() {
    int count = Data::shareData()->xunluoNum;
    if (count > GuardSquad::kMaxPatrolPoints) {
        engine::log("Game: %d patrol points asked for; only %d are read", count, GuardSquad::kMaxPatrolPoints);
        count = GuardSquad::kMaxPatrolPoints;
    }
    char name[32];
    for (int n = 1; n <= count; ++n) {
        std::snprintf(name, sizeof name, "ai%d", n);
        pa.push_back(objectPoint(*mMap, name));
    }
}

// The player's dart waits off the map, hidden, until a throw places it.
void Game::addFeibiao() { addPlayerDart(mMap); }

void Game::addPlayer() {
    const Data& data = *Data::shareData();
    const Point start = objectPoint(*mMap, "zhujue");
    ActionManager* hero = ActionManager::create("zhujiao.ani", engine::TextureCache::load("zhujiao.png"), 0);
    hero->setLoops(-1);  // standing, facing right
    hero->setActionSpeed(0.08f);
    hero->setPosition(start);
    hero->setScale(0.8f);
    hero->blood = data.playerBlood;
    mMap->addChild(hero, 2, kTagPlayer);
    setViewPointCenter(start);
    mMap->reorderChild(hero, 50);
    hero->runAction(engine::FadeIn::create(0.8f));

    // The stealth bar over her head (shown by the stealth skill).
    mYinBarBg = engine::Sprite::createWithFile("timer_1.png");
    mYinBarBg->setPosition(0, 80);
    mYinBarBg->setVisible(false);
    hero->addChild(mYinBarBg, 1);
    mYinBar = engine::ProgressNode::createWithFile("timer_2.png");
    mYinBar->setType(engine::ProgressType::Bar);
    mYinBar->setMidpoint(Point(0, 0.5f));
    mYinBar->setBarChangeRate(Point(1, 0));
    mYinBar->setPosition(0, 80);
    mYinBar->setVisible(false);
    hero->addChild(mYinBar, 2);
}

void Game::addProgress() {
    const Data& data = *Data::shareData();
    const float w = size.width;
    const float h = size.height;

    // The level clock: a pie that runs down counter-clockwise, with minutes and seconds on it.
    const Point clockAt(0.7f * w, h - 40);
    engine::Sprite* frame = engine::Sprite::createWithFile("08.png");
    frame->setPosition(clockAt);
    addChild(frame, 1, kTagClockFrame);
    engine::ProgressNode* clock = engine::ProgressNode::createWithFile("07.png");
    clock->setReverseDirection(true);
    clock->setPosition(clockAt);
    clock->setPercentage(100);
    addChild(clock, 1, kTagClock);
    engine::Sprite* colon = engine::Sprite::createWithFile(kClockSheet, engine::Rect(210, 0, 21, 25));
    colon->setPosition(32, 40);
    clock->addChild(colon);
    mMinuteLabel = engine::LabelAtlas::create("2", kClockSheet, 21, 25, '0');
    mMinuteLabel->setAnchor(Point(0.5f, 0.5f));
    mMinuteLabel->setPosition(20, 40);
    mMinuteLabel->setScale(0.9f);
    clock->addChild(mMinuteLabel);
    mSecondLabel = engine::LabelAtlas::create("00", kClockSheet, 21, 25, '0');
    mSecondLabel->setAnchor(Point(0.5f, 0.5f));
    mSecondLabel->setPosition(55, 40);
    mSecondLabel->setScale(0.9f);
    clock->addChild(mSecondLabel);
    if (data.isJiaoxue) {
        clock->setVisible(false);
        frame->setVisible(false);
    }

    // The alert bar fills from the left while the guards are alarmed; the icon beside it.
    const Point barAt(0.45f * w, h - 30);
    engine::Sprite* barFrame = engine::Sprite::createWithFile("05.png");
    barFrame->setPosition(barAt);
    addChild(barFrame, 1);
    engine::ProgressNode* bar = engine::ProgressNode::createWithFile("06.png");
    bar->setType(engine::ProgressType::Bar);
    bar->setMidpoint(Point(0, 0.5f));
    bar->setBarChangeRate(Point(1, 0));
    bar->setPosition(barAt);
    addChild(bar, 1, kTagAlertBar);
    engine::Sprite* icon = engine::Sprite::createWithFile("03.png");
    icon->setPosition(0.2f * w, h - 30);
    addChild(icon, 1, kTagAlertIcon);

    // Cooldown overlays over the four timed skill buttons, where the control layer puts them.
    canyingCd = engine::ProgressNode::createWithFile("cd_1.png");
    yinshenCd = engine::ProgressNode::createWithFile("cd_1.png");
    hudunCd = engine::ProgressNode::createWithFile("cd_1.png");
    bishaCd = engine::ProgressNode::createWithFile("cd_1.png");
    for (engine::ProgressNode* overlay : {canyingCd.get(), yinshenCd.get(), hudunCd.get(), bishaCd.get()})
        addChild(overlay, 11);
    layoutHud();
}

void Game::addStockCounts() {
    Data& data = *Data::shareData();
    // Every level starts with at least one use of the three timed skills.
    if (data.jiasuNum == 0) data.jiasuNum = 1;
    if (data.yinNum == 0) data.yinNum = 1;
    if (data.huNum == 0) data.huNum = 1;

    // A multiplication sign from the count sheet, then the count with its bottom-left beside it.
    auto count = [&](int value, int z, engine::RefPtr<engine::Sprite>& sign) {
        sign = engine::Sprite::createWithFile(kCountSheet, engine::Rect(260, 0, 26, 32));
        engine::LabelAtlas* label = engine::LabelAtlas::create(number(value), kCountSheet, 26, 32, '0');
        sign->setScale(0.7f);
        label->setScale(0.7f);
        addChild(sign, z);
        addChild(label, z);
        return label;
    };
    bishaLabel = count(data.bishaNum, 50, bishaSign);
    feibiaoLabel = count(data.feibNum, 50, feibiaoSign);
    canyingLabel = count(data.jiasuNum, 50, canyingSign);
    yinshenLabel = count(data.yinNum, 50, yinshenSign);
    hudunLabel = count(data.huNum, 50, hudunSign);
    reliveLabel = count(data.relive, 2, reliveSign);
    layoutHud();
}

// The cooldown overlays and the stock counts beside the buttons of the control mode in force.
void Game::layoutHud() {
    const float w = size.width;
    const float h = size.height;
    const bool rocker = mControlModel == kJoystickMode;
    auto at = [rocker](Point mode1, Point mode2) { return rocker ? mode1 : mode2; };
    if (canyingCd) canyingCd->setPosition(at(Point(w - 35, 0.3f * h), Point(0.2f * w, 30)));
    if (yinshenCd) yinshenCd->setPosition(at(Point(w - 120, 0.25f * h), Point(0.35f * w, 30)));
    if (hudunCd) hudunCd->setPosition(at(Point(0.82f * w, 50), Point(0.65f * w, 30)));
    if (bishaCd) bishaCd->setPosition(at(Point(0.45f * w, 35), Point(0.5f * w, 30)));
    struct Count {
        engine::Sprite* sign;
        engine::LabelAtlas* label;
        Point sign1, count1, sign2, count2;
    };
    const Count counts[] = {
        {bishaSign, bishaLabel, Point(0.52f * w, 35), Point(0.54f * w, 20), Point(0.5f * w - 5, 15), Point(0.5f * w, 5)},
        {feibiaoSign, feibiaoLabel, Point(w - 70, 25), Point(w - 60, 15), Point(0.8f * w + 15, 10),
         Point(0.8f * w + 20, 0)},
        {canyingSign, canyingLabel, Point(w - 35, 0.3f * h - 30), Point(w - 25, 0.3f * h - 40), Point(0.2f * w, 10),
         Point(0.2f * w + 10, 0)},
        {yinshenSign, yinshenLabel, Point(w - 120, 0.25f * h - 30), Point(w - 110, 0.25f * h - 40),
         Point(0.35f * w, 10), Point(0.35f * w + 10, 0)},
        {hudunSign, hudunLabel, Point(0.82f * w, 20), Point(0.82f * w + 10, 10), Point(0.65f * w, 10),
         Point(0.65f * w + 10, 0)},
        {reliveSign, reliveLabel, Point(0.71f * w, 13), Point(0.72f * w, 0), Point(90, 13), Point(95, 0)},
    };
    for (const Count& c : counts) {
        if (c.sign) c.sign->setPosition(at(c.sign1, c.sign2));
        if (c.label) c.label->setPosition(at(c.count1, c.count2));
    }
    // Only the thunder count changes scale with the mode.
    const float thunderScale = rocker ? 1.0f : 0.7f;
    if (bishaSign) bishaSign->setScale(thunderScale);
    if (bishaLabel) bishaLabel->setScale(thunderScale);
}

void Game::updateStockLabels() {
    const Data& data = *Data::shareData();
    if (feibiaoLabel) feibiaoLabel->setString(number(data.feibNum));
    if (bishaLabel) bishaLabel->setString(number(data.bishaNum));
    if (canyingLabel) canyingLabel->setString(number(data.jiasuNum));
    if (yinshenLabel) yinshenLabel->setString(number(data.yinNum));
    if (hudunLabel) hudunLabel->setString(number(data.huNum));
    if (reliveLabel) reliveLabel->setString(number(data.relive));
}

// The tap marker shows where a tap sent her (tap mode only).
void Game::addZhishi() {
    ActionManager* marker = ActionManager::create("zhishi.ani", engine::TextureCache::load("zhishi.png"), 0);
    mMap->addChild(marker, 1, kTagZhishi);
    marker->setActionSpeed(0.05f);
    marker->setVisible(false);
}

void Game::addBgMusic() { engine::Audio::instance().playMusic("bgmusic1.mp3", true); }

// --- Builders -----------------------------------------------------------------

void Game::addDianliu() { addLevelDianliu(mMap, *Data::shareData(), dianliuArray, dianliuBiaoArray); }
void Game::addShexiangtou() { addLevelShexiangtou(mMap, *Data::shareData(), jiankongArray); }
void Game::addjian() { addLevelJian(mMap, *Data::shareData(), jianArray, jianBiaoArray); }
void Game::addchongluan() { addLevelChongluan(mMap, *Data::shareData(), chongluanArray); }
void Game::addzhuzi() { addLevelZhuzi(mMap, *Data::shareData(), zhuziArray); }
void Game::addjiguang() { addLevelJiguang(mMap, *Data::shareData(), jiguangArray); }
void Game::addWarningLayer() { AttackedWarningLayer::addTo(this); }
void Game::updatejineng() { Skills::updatejineng(*Data::shareData()); }

void Game::addBoss() { addLevelBosses(mMap, *Data::shareData(), bossArray); }

void Game::addBaobiao() { GuardSquad::addBaobiao(mMap, baobiaoArray); }

// The escape door waits hidden off the map until the last boss dies; its two candidate points
// are the objects "jing1" and "jing2".
void Game::addDoor() {
    char name[16];
    for (int i = 1; i <= 2; ++i) {
        std::snprintf(name, sizeof name, "jing%d", i);
        const engine::TmxProperties object = mMap->objectNamed("player", name);
        if (object.empty()) engine::log("Game: the map has no escape point \"%s\"", name);
        const Point at = objectPoint(*mMap, name);
        mDoorPoints.push_back(Point(std::trunc(at.x), std::trunc(at.y)));
    }
    ActionManager* door = ActionManager::create("taijie.ani", engine::TextureCache::load("taijie.png"), 0);
    if (!door) return;
    mMap->addChild(door, 1, kTagDoor);
    mMap->reorderChild(door, 0);
    door->setVisible(false);
    door->setPosition(-200, -200);
}

// The two teleport doors of a two-boss level, hidden at "men1" and "men2" until the first kill.
void Game::addCsdoor() {
    char name[16];
    for (int i = 1; i <= 2; ++i) {
        ActionManager* csdoor = ActionManager::create("csz.ani", engine::TextureCache::load("csz.png"), 0);
        if (!csdoor) continue;
        std::snprintf(name, sizeof name, "men%d", i);
        const Point at = objectPoint(*mMap, name);
        mMap->addChild(csdoor, 0, kTagCsdoor1 + i - 1);
        csdoor->setPosition(std::trunc(at.x), std::trunc(at.y));
        csdoor->setVisible(false);
    }
}

// The skill effects and the revive effects, all hidden until used.
void Game::addJineng() {
    ActionManager* hero = player();
    auto make = [](const char* file, const char* texture, int action) {
        return ActionManager::create(file, engine::TextureCache::load(texture), action);
    };
    auto hide = [](ActionManager* effect) {
        if (effect) effect->setVisible(false);
        return effect;
    };

    const SkillEffects fx = Skills::addJineng(this, hero, size);
    jinengPre = fx.jinengPre;
    canyingAni = fx.canyingAni;
    leijieAni = fx.leijieAni;
    cishaAni = fx.cishaAni;
    hudunAni = fx.hudunAni;
    yinshenAni = fx.yinshenAni;
    longAni = fx.longAni;
    if (hero) {
        fuhuoAni = hide(make("fuhuo.ani", "fuhuo.png", 0));
        if (fuhuoAni) hero->addChild(fuhuoAni, 1);
    }
    fsAni = hide(make("fs.ani", "fs.png", 0));
    if (fsAni) {
        fsAni->setPosition(50, 50);
        fsAni->setScale(1.3f);
        addChild(fsAni, 1);
    }
    reliveAni = hide(make("hudun.ani", "hudun.png", 0));
    if (reliveAni) {
        reliveAni->setPosition(50, 50);
        addChild(reliveAni, 1);
    }
}
