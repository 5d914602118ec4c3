/*
 * Keeps the game's single state record and moves it to and from the key-value store. The record
 * starts with the defaults of Data.h, which differ from the load defaults: passGuan is 30 there
 * but 1 for an absent key. So readData has to run before saveData, or the former would be stored
 * as progress. Stars bypass the record and go directly to the store, one key per level.
 */
#include "state/Data.h"
#include "state/ControlMode.h"

#include <cstdio>

#include "state/StockCount.h"
#include "engine/kvstore.h"
#include "engine/log.h"

namespace {
constexpr int kTutorialStages = 3;

engine::KeyValueStore& store() { return engine::KeyValueStore::shared(); }

// The level table has a column for each tutorial stage and no other; a stage from a damaged save
// would open a level that does not exist on every start, so the tutorial begins again.
int readTutorialStage(engine::KeyValueStore& s) {
    const int stage = s.getInteger("JIAOXUE", 1);
    // Stages 1 to 3 pass; a stored 0 or 4 is logged and becomes 1. An absent key gives 1 without a
    // log line.
    if (stage >= 1 && stage <= kTutorialStages) return stage;
    engine::log("Data: stored tutorial stage %d is not 1-%d; the tutorial starts at stage 1", stage, kTutorialStages);
    return 1;
}

int readCount(engine::KeyValueStore& s, const char* key, int fallback) {
    return StockCount::fromStore(key, s.getInteger(key, fallback));
}
}  // namespace

Data* Data::shareData() {
    static Data* record = new Data();
    return record;
}

// Overwrites the record in place, so pointers from shareData stay valid. The store is not touched.
bool Data::init() {
    *this = Data();
    return true;
}

Data* Data::readData() {
    engine::KeyValueStore& s = store();
    passGuan = s.getInteger("PassGuan", 1);
    isJiaoxue = s.getBool("ISJIAOXUE", true);
    jiaoxueStep = readTutorialStage(s);
    isFirst = s.getBool("ISFIRST", true);
    isFirstShengjiJx = s.getBool("ISFIRSTSHENGJIJX", true);
    neili = readCount(s, "NEILI", 0);
    relive = readCount(s, "RELIVE", 3);
    feibNum = readCount(s, "FEIBNUM", 3);
    bishaNum = readCount(s, "BISHANUM", 3);
    huNum = readCount(s, "HUNUM", 1);
    huGrade = s.getInteger("HUGRADE", 1);
    yinNum = readCount(s, "YINNUM", 1);
    yinGrade = s.getInteger("YINGRADE", 1);
    jiasuNum = readCount(s, "JIASUNUM", 1);
    jiasuGrade = s.getInteger("JIASUGRADE", 1);
    // Only 1 means joystick: a stored 2 or 7 both load as tap mode, and an absent key loads as
    // joystick. saveData applies the same rule.
    controlModel = s.getInteger("PCONTROLMODEL", kJoystickMode) == kJoystickMode ? kJoystickMode : kTapMode;
    return this;
}

void Data::saveData() {
    engine::KeyValueStore& s = store();
    s.setBool("ISJIAOXUE", isJiaoxue);
    s.setInteger("JIAOXUE", jiaoxueStep);
    s.setBool("ISFIRST", isFirst);
    s.setBool("ISFIRSTSHENGJIJX", isFirstShengjiJx);
    s.setInteger("PassGuan", passGuan);
    s.setInteger("NEILI", neili);
    s.setInteger("RELIVE", relive);
    s.setInteger("HUNUM", huNum);
    s.setInteger("HUGRADE", huGrade);
    s.setInteger("YINNUM", yinNum);
    s.setInteger("YINGRADE", yinGrade);
    s.setInteger("JIASUNUM", jiasuNum);
    s.setInteger("JIASUGRADE", jiasuGrade);
    s.setInteger("FEIBNUM", feibNum);
    s.setInteger("BISHANUM", bishaNum);
    s.setInteger("PCONTROLMODEL", controlModel == kJoystickMode ? kJoystickMode : kTapMode);
}

int Data::readAllStars(int guan) {
    char key[32];
    std::snprintf(key, sizeof key, "GUAN%d", guan);
    return store().getInteger(key, 0);
}

void Data::saveAllStars(int guan, int stars) {
    char key[32];
    std::snprintf(key, sizeof key, "GUAN%d", guan);
    // Replaces the stored number even if it was higher; level 7 uses the key GUAN7.
    store().setInteger(key, stars);
}
