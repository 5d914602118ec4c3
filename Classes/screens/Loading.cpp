/*
 * Prepares the next level while showing progress, then replaces itself with the level scene. Work
 * starts when the entry transition has finished: the login check, the level's table values copied
 * into Data and the music each count as one step, and then a batch of textures is requested. Each
 * texture callback counts one more step and moves the bar and the figure. The callback that brings
 * the count to the total schedules the change to the level.
 */
#include "screens/Loading.h"
#include "app/Navigator.h"
#include "level/LevelTags.h"

#include <cstdio>

#include "state/Data.h"
#include "tables/LevelColumn.h"
#include "state/LoginDays.h"
#include "tables/LevelTable.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/texture.h"
#include "engine/transition.h"

namespace {
}  // namespace

engine::Scene* Loading::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (Loading* layer = Loading::create()) scene->addChild(layer);
    return scene;
}

Loading::~Loading() { engine::log("析构。。。。。。。"); }

bool Loading::init() {
    if (!Layer::init()) return false;
    const engine::Size win = engine::Director::instance().visibleSize();

    engine::Label* title = engine::Label::create("Loading...", "arial", 26);
    title->setPosition(title->contentSize().width / 2 + 20, 30);
    addChild(title);

    percentLabel = engine::Label::create("0%", "arial", 24);
    percentLabel->setPosition(400, 120);
    addChild(percentLabel);

    engine::Sprite* barBack = engine::Sprite::createWithFile("loading_1.png");
    barBack->setPosition(win.width * 0.5f, win.height / 3);
    addChild(barBack, -1);

    loadingBar = engine::ProgressNode::create(engine::Sprite::createWithFile("loading_2.png"));
    loadingBar->setType(engine::ProgressType::Bar);
    // The midpoint on the left edge together with a change rate of 1 across and 0 up makes the bar
    // grow from left to right at full height.
    loadingBar->setMidpoint(engine::Point(0, 0.5f));
    loadingBar->setBarChangeRate(engine::Point(1, 0));
    loadingBar->setPosition(win.width * 0.5f, win.height / 3);
    addChild(loadingBar);

    loadingFigure = ActionManager::create("loading.ani", engine::TextureCache::load("loading.png"), 0);
    loadingFigure->setPosition(win.width * 0.25f, win.height / 3);
    addChild(loadingFigure);
    return true;
}

void Loading::onEnterTransitionFinished() {
    Layer::onEnterTransitionFinished();
    loadingFigure->playActionIndex(0, -1, 1);
    getDate();
    loadData();
    loadMusic();
    // Requested last because only loadCallBack tests for the total. The three steps above must
    // already be counted, or the total could be reached outside the callback and the level would
    // not open.
    loadTexture();
    engine::log("loading finish....");
}

int Loading::countStep() {
    loadNum += 1;
    // Converted to float before dividing, and the result is cut down to a whole number, not
    // rounded. With a total of 50, step 25 gives 0.5 and shows 50%.
    const int percent = static_cast<int>(static_cast<float>(static_cast<int>(loadNum)) / loadTotal * 100);
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", percent);
    percentLabel->setText(text);
    return percent;
}

void Loading::getDate() {
    // In the tutorial the level select is never shown, so the daily-login check happens here and
    // the level opens the reward itself. Either way it is one loading step.
    if (Data::shareData()->isJiaoxue) LoginDays::check();
    // Counted outside the condition, so the number of steps is the same with and without the
    // tutorial.
    countStep();
}

void Loading::loadData() {
    Data* data = Data::shareData();
    const LevelTable table;
    engine::log("当前第%d关", data->curGuan);
    // The tutorial selects its column by tutorial step, normal play by level number.
    LevelColumn cells(table.cells(), LevelTable::kFileName, data->isJiaoxue ? data->jiaoxueStep : data->curGuan);
    // The tutorial fills in only the map, the guard count and the patrol points. The remaining
    // Data fields, such as bossNum and the speeds, keep the values they already had.
    if (data->isJiaoxue) {
        data->mapName = cells.text(LevelTable::kTutorialMap) + ".tmx";
        engine::log("当前地图:%s", data->mapName.c_str());
        data->baobiaoNum = cells.integer(LevelTable::kTutorialGuards);
        engine::log("当前保镖数量:%d", data->baobiaoNum);
        data->xunluoNum = cells.integer(LevelTable::kTutorialPatrol);
        engine::log("当前保镖巡逻点数：%d", data->xunluoNum);
    } else {
        data->mapName = cells.text(LevelTable::kMapName) + ".tmx";
        engine::log("当前地图:%s", data->mapName.c_str());
        data->baobiaoNum = cells.integer(LevelTable::kGuards);
        engine::log("当前保镖数量:%d", data->baobiaoNum);
        data->xunluoNum = cells.integer(LevelTable::kPatrolPoints);
        engine::log("当前保镖巡逻点数：%d", data->xunluoNum);
        data->bossNum = cells.integer(LevelTable::kBosses);
        engine::log("当前boss数量:%d", data->bossNum);
        data->baoZhuiSpeed = cells.real(LevelTable::kAlarmStep);
        engine::log("baojiasu:%f", data->baoZhuiSpeed);
        data->baobiaoSpeed = cells.real(LevelTable::kStepTime);
        engine::log("baobiaoSpeed:%f", data->baobiaoSpeed);
        data->baoZhuiTime = cells.real(LevelTable::kChaseTime);
        engine::log("baoZhuiTime:%f", data->baoZhuiTime);
        data->dianliuNum = cells.integer(LevelTable::kCurrents);
        data->jiankongNum = cells.integer(LevelTable::kCameras);
        data->zhuziNum = cells.integer(LevelTable::kSpikes);
        engine::log("zhuzi:%d", data->zhuziNum);
        data->jiguangNum = cells.integer(LevelTable::kLasers);
        engine::log("jiguang:%d", data->jiguangNum);
        data->chongluanNum = cells.integer(LevelTable::kEggs);
        engine::log("chongluan:%d", data->chongluanNum);
        data->mujianNum = cells.integer(LevelTable::kArrows);
        engine::log("mujian:%d", data->mujianNum);
    }
    cells.reportDamage();
    countStep();
}

void Loading::loadMusic() {
    engine::Audio::instance().preloadMusic("bgmusic1.mp3");
    engine::Audio::instance().preloadMusic("jinzBackMusic.mp3");
    // Both tracks together make one step.
    const int percent = countStep();
    engine::log("loadNum:%f,num:%d", static_cast<double>(loadNum), percent);
}

void Loading::loadTexture() {
    static const char* const kNamed[] = {
        "fengmian.png", "cangku.png",   "leijie.png",  "baobiao.png",  "hudun.png",    "taijie.png",
        "weiwancheng.png", "boss1_2.png", "boss1_1.png", "boss2_1.png", "boss3_1.png", "boss4_1.png",
        "pause.png",    "huoqu_1.png",  "huoqu_2.png", "cd_1.png",     "cd_2.png",     "baobiao.png",
        "jianxue.png",  "zhujiao.png",  "jineng_1.png", "jineng_2.png", "JX_nv.png",   "JX_nan.png"};
    // Each request ends in one countStep. The list holds 24 names and the two loops add 7 and 16,
    // which makes 47; with the three earlier steps that is 50, the number loadTotal has to match.
    // Adding or removing a picture changes this sum. A name listed twice counts twice.
    auto request = [this](const std::string& name) {
        engine::TextureCache::loadAsync(
            name, [this](engine::Texture* texture) { loadCallBack(texture); }, this);
    };
    for (const char* name : kNamed) request(name);
    char name[32];
    // Requests "02.png" to "08.png" with a leading zero. The next loop runs from "10.png" to
    // "25.png", so 1 and 9 are not requested.
    for (int i = 2; i <= 8; ++i) {
        std::snprintf(name, sizeof name, "0%d.png", i);
        engine::log("%s", name);
        request(name);
    }
    for (int i = 10; i <= 25; ++i) {
        std::snprintf(name, sizeof name, "%d.png", i);
        engine::log("%s", name);
        request(name);
    }
}

void Loading::loadCallBack(engine::Texture*) {
    // A picture that failed to load still completes (with a log line from the cache), so the
    // count always reaches its total and the level opens.
    const int percent = countStep();
    loadingBar->setPercentage(static_cast<float>(percent));
    // Moves 8 to the right for each texture, 376 in all over the 47 requests, so a longer list
    // also carries the figure further.
    loadingFigure->setPosition(loadingFigure->position() + engine::Point(8, 0));
    // An exact comparison: it holds for one callback only, so toGame is scheduled once, and a
    // total that differs from the real number of steps would break it.
    if (loadNum == loadTotal) {
        engine::log("gotogame.............");
        scheduleOnce(ENGINE_METHOD(Loading, toGame), 0.2f);
    }
}

void Loading::toGame(float) {
    engine::log("转到游戏界面！");
    engine::Scene* level = Navigator::level();
    // Tagged before the scene is handed over, so the tag is in place when the level starts
    // running.
    level->setTag(LevelTags::kTagLevelScene);
    engine::Director::instance().replaceScene(engine::FadeTransition::create(0.1f, level));
}
