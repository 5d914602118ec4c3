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

void resetProgramState() {
    mFeibz = 50;
    mapMoveTime = 0;
    jingIconCalm = true;
    jiaoxueFollowUpDue = true;
}

void resetLevelState(const Data& data) {
    playerLive = true;
    beginMove = false;
    begintouch = false;
    begingame = false;
    moveMapTo = true;
    mapCanmove = true;
    isjiguanMove = false;
    playerMoveFlag = true;
    keybackcanuse = true;
    isJisha = false;
    jinsflag = true;
    isHudun = false;
    isCanying = false;
    isLeijie = false;
    isYinshen = false;
    isplayfeibiao = false;
    killBossNum = 0;
    cszCanuse = false;
    ischuansong = false;
    movetodoor = false;
    zhuimusic = false;
    baobiaoXun = false;
    baobiaoMove = true;
    jingTimer = 5.0f;
    playerdieindex = 0;
    isfaillayer = false;
    curguan = data.curGuan;
    jiaoxueER3 = false;
    point1 = point2 = point3 = point4 = false;
    modelchange = diaSuctr = diaYinctr = diaBishactr = diaHuctr = diaFeibiaoctr = true;
    pa.clear();
    viewPoint = engine::Point();
    mapPoint = engine::Point();
    mFeibz = 50;
    mapMoveTime = 0;
}
