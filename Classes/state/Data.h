// The one game-state record: progress, stock, settings, the current level's parameters and the
// one-shot flags screens use to talk across scene changes. Reached through Data::shareData().
#pragma once

#include <string>

class Data {
public:
    // Created and initialised on first use; never destroyed.
    static Data* shareData();

    bool init();
    // Loads every saved field from the key-value store (load defaults where a key is absent).
    Data* readData();
    // Writes every saved field; every write is durable without a flush.
    void saveData();

    static int readAllStars(int guan);
    static void saveAllStars(int guan, int stars);

    int jiaoxueStep;
    bool isJiaoxue;
    bool isFirst;
    bool isFirstBegin;
    bool isAwardsShow;
    bool isFirstShengjiJx;
    bool isPreShop;
    bool isShengjiJx;
    bool isStarShown;
    int menuPopup;
    int controlModel;
    int lastControlModel;
    int neili;
    int xunluoNum;
    int playerBlood;
    std::string mapName;
    int curGuan;
    int passGuan;
    float levelTime;
    float baoZhuiTime;
    float baobiaoSpeed;
    float baoZhuiSpeed;
    float tapStepTime;
    float tapStepTimeJiasu;
    float rockerSpeed;
    float rockerSpeedJiasu;
    float bossSpeed;
    float jiasuCd;
    float yinCd;
    float huCd;
    float jiasuTime;
    float yinTime;
    float leijieTime;
    float huTime;
    int yinGrade;
    int huGrade;
    int jiasuGrade;
    bool starDone;
    bool starUnseen;
    bool starInTime;
    int baobiaoNum;
    int bossNum;
    int relive;
    int feibNum;
    int bishaNum;
    int jiasuNum;
    int yinNum;
    int huNum;
    int loginDays;
    bool isAwardsDay;
    int dianliuNum;
    int jiankongNum;
    int mujianNum;
    int chongluanNum;
    int jiguangNum;
    int zhuziNum;
    bool isTimeOut;

private:
    Data() { init(); }
};
