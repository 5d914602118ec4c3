/*
 * Defines the level-wide flags with the values they have at program start, and the functions that
 * put them back. resetLevelState passes through one helper per group of state. No variable belongs
 * to two groups and no helper reads what another writes, so the order of the helper calls is free.
 * A starting value stands both at its definition here and in a reset, so a change to one needs the
 * same change in the other.
 */
#include "state/GameState.h"

#include "state/Data.h"

bool playerLive = true;
bool beginMove = false;
bool begintouch = false;
bool begingame = false;
bool moveMapTo = true;
bool mapCanmove = true;
bool isjiguanMove = false;
bool playerMoveFlag = true;
bool keybackcanuse = true;
bool isJisha = false;
bool jinsflag = true;
bool isHudun = false;
bool isCanying = false;
bool isLeijie = false;
bool isYinshen = false;
bool isplayfeibiao = false;
int killBossNum = 0;
bool cszCanuse = false;
bool ischuansong = false;
bool movetodoor = false;
bool zhuimusic = false;
bool baobiaoXun = false;
bool baobiaoMove = true;
float jingTimer = 5.0f;
int playerdieindex = 0;
bool isfaillayer = false;
int curguan = 1;
bool jiaoxueER3 = false;
bool point1 = false, point2 = false, point3 = false, point4 = false;
bool modelchange = true, diaSuctr = true, diaYinctr = true, diaBishactr = true, diaHuctr = true,
     diaFeibiaoctr = true;
std::vector<engine::Point> pa;
engine::Point viewPoint;
engine::Point mapPoint;

int mFeibz = 50;
float mapMoveTime = 0;
bool jingIconCalm = true;
bool jiaoxueFollowUpDue = true;

// mFeibz and mapMoveTime are put back per level as well; jingIconCalm and jiaoxueFollowUpDue are
// put back only here, which is why they carry over from level to level.
void resetProgramState() {
    mFeibz = 50;
    mapMoveTime = 0;
    jingIconCalm = true;
    jiaoxueFollowUpDue = true;
}

namespace {

void resetIntro(const Data& data) {
    beginMove = false;
    begintouch = false;
    begingame = false;
    moveMapTo = true;
    mapCanmove = true;
    keybackcanuse = true;
    // The one value that is not a constant: the record must already hold the new level's number
    // when the reset runs.
    curguan = data.curGuan;
}

void resetCamera() {
    viewPoint = engine::Point();
    mapPoint = engine::Point();
    isjiguanMove = false;
    mapMoveTime = 0;
}

void resetNinja() {
    playerMoveFlag = true;
    isJisha = false;
    jinsflag = true;
    killBossNum = 0;
    cszCanuse = false;
    ischuansong = false;
}

void resetSkills() {
    isHudun = false;
    isCanying = false;
    isLeijie = false;
    isYinshen = false;
    isplayfeibiao = false;
    mFeibz = 50;
}

void resetGuards() {
    // Without this the previous level's points would still be in the list.
    pa.clear();
    movetodoor = false;
    zhuimusic = false;
    baobiaoXun = false;
    jingTimer = 5.0f;
}

void resetDeath() {
    playerLive = true;
    playerdieindex = 0;
    isfaillayer = false;
}

void resetTutorial() {
    baobiaoMove = true;
    jiaoxueER3 = false;
    point1 = point2 = point3 = point4 = false;
    modelchange = diaSuctr = diaYinctr = diaBishactr = diaHuctr = diaFeibiaoctr = true;
}

}  // namespace

void resetLevelState(const Data& data) {
    resetIntro(data);
    resetCamera();
    resetNinja();
    resetSkills();
    resetGuards();
    resetDeath();
    resetTutorial();
}
