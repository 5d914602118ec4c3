// The one game-state record: progress, stock, settings, the current level's parameters and the
// one-shot flags screens use to talk across scene changes. Reached through Data::shareData().
#pragma once

#include <string>

#include "state/ControlMode.h"

class Data {
public:
    // Created and initialised on first use; never destroyed.
    static Data* shareData();

    // Every field back to its default.
    bool init();
    // Loads every saved field from the key-value store (load defaults where a key is absent).
    Data* readData();
    // Writes every saved field; every write is durable without a flush.
    void saveData();

    static int readAllStars(int guan);
    static void saveAllStars(int guan, int stars);

    // Units: seconds unless said; "points" are map points (800 x 480 design points at scale 1);
    // "tick" is the level's main tick (0.02 s). [KEY] is the store key a field is saved under
    // (readData / saveData), [KEY, read] one that is only read, and "level table" a value the
    // loading scene sets from the row of that name in "GameData.csv".

    // --- Tutorial and first-time flags ---
    int jiaoxueStep = 1;            // tutorial stage 1..3 [JIAOXUE]
    bool isJiaoxue = false;         // the tutorial is running [ISJIAOXUE]
    bool isFirst = true;            // the first pass through the levels is running [ISFIRST]
    bool isFirstBegin = false;      // level 1's first pre-level shop [ISFIRSTBEGIN, read by the level]
    bool isFirstShengjiJx = true;   // the upgrade tutorial has not run yet [ISFIRSTSHENGJIJX]
    bool isShengjiJx = false;       // the upgrade tutorial is due [SHGNGJI, read by the success screen]

    // --- What the screens tell each other across scene changes (not saved) ---
    bool isAwardsShow = false;      // the daily reward layer is open
    bool isPreShop = false;         // the shop opened before the level starts
    bool isStarShown = true;        // the level select has shown the new stars
    int menuPopup = 0;              // the main menu's open pop-up: 0 none, 1 help, 2 settings, 3 about, 4 exit

    // --- Settings ---
    int controlModel = kJoystickMode;      // ControlMode [PCONTROLMODEL]
    int lastControlModel = kJoystickMode;  // the mode the running level was built for (not saved)

    // --- Progress ---
    int curGuan = 1;                // the level being played or chosen, 1..30 (not saved)
    int passGuan = 30;              // the highest opened level [PassGuan]
    int loginDays = 0;              // consecutive login days [dd, through LoginDays]
    bool isAwardsDay = false;       // a daily reward is due today (not saved)

    // --- Stock: currency and skill charges ---
    int neili = 100000;             // inner force, the currency [NEILI]
    int relive = 10;                // revive packs [RELIVE]
    int feibNum = 15;               // darts [FEIBNUM]
    int bishaNum = 10;              // thunder strikes [BISHANUM]
    int jiasuNum = 1;               // afterimage (speed-up) charges [JIASUNUM]
    int yinNum = 1;                 // stealth charges [YINNUM]
    int huNum = 1;                  // shield charges [HUNUM]

    // --- Skills: grades 1..5 and timings ---
    int jiasuGrade = 1;             // [JIASUGRADE]
    int yinGrade = 1;               // [YINGRADE]
    int huGrade = 1;                // [HUGRADE]
    float jiasuTime = 5;            // how long the afterimage lasts
    float yinTime = 3;              // how long stealth lasts
    float huTime = 3;               // how long the shield lasts
    float leijieTime = 10;          // the thunder strike's stun
    float jiasuCd = 40;             // cooldowns: afterimage
    float yinCd = 30;               // stealth
    float huCd = 80;                // shield

    // --- The ninja ---
    int playerBlood = 100;          // health points at the start and after a revive
    float rockerSpeed = 6.5f;       // joystick: points per tick
    float rockerSpeedJiasu = 9.0f;  // joystick with the afterimage: points per tick
    float tapStepTime = 0.07f;      // tap-to-move: seconds per tile
    float tapStepTimeJiasu = 0.04f; // tap-to-move with the afterimage: seconds per tile

    // --- The current level (level table unless said; not saved) ---
    std::string mapName = "map_1.tmx";  // mapName (tutorialMap in the tutorial), with ".tmx"
    float levelTime = 121.0f;       // the level clock at the start (not from the table)
    int baobiaoNum = 1;             // guards (tutorialGuards)
    int xunluoNum = 3;              // patrol points (tutorialPatrol)
    float baobiaoSpeed = 0.5f;      // stepTime: a guard's seconds per tile on patrol
    float baoZhuiSpeed = 0.2f;      // alarmStep: a guard's seconds per tile while chasing
    float baoZhuiTime = 5.0f;       // chaseTime: how long a guard chases
    int bossNum = 1;                // bosses, 1 or 2
    float bossSpeed = 1.0f;         // a boss's step in points (not from the table)
    int jiankongNum = 0;            // cameras
    int dianliuNum = 0;             // electric emitters
    int zhuziNum = 0;               // bamboo spikes
    int jiguangNum = 0;             // laser gates
    int chongluanNum = 0;           // insect eggs
    int mujianNum = 0;              // arrow launchers

    // --- The running level's result (not saved) ---
    bool starDone = true;           // star 1: the boss is done
    bool starUnseen = true;         // star 2: never spotted
    bool starInTime = true;         // star 3: in time
    bool isTimeOut = false;         // the clock ran out

private:
    Data() = default;
};
