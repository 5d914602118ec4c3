/*
 * Adds the game's own values to the engine's dump through three hooks: the Data record, the
 * level-wide variables and the animation state of each figure. Registration only hands over the
 * functions; the values are read when the hooks are called. The two field lists are written by
 * hand, so a new variable or Data field shows up in the dump only after it is added here.
 */
#include "state/GameDumpHooks.h"

#include "animation/ActionManager.h"
#include "state/Data.h"
#include "state/GameState.h"
#include "engine/dump_hooks.h"

namespace {

using engine::JsonWriter;

void writePoint(JsonWriter& out, const char* name, engine::Point p) { out.field(name, p.x, p.y); }

// The dump key is the variable's name turned into text, so renaming a variable also renames its
// key in the dump.
#define SP_ENTRY(name) out.field(#name, name)

void writeLevelState(JsonWriter& out) {
    SP_ENTRY(playerLive);
    SP_ENTRY(beginMove);
    SP_ENTRY(begintouch);
    SP_ENTRY(begingame);
    SP_ENTRY(moveMapTo);
    SP_ENTRY(mapCanmove);
    SP_ENTRY(isjiguanMove);
    SP_ENTRY(playerMoveFlag);
    SP_ENTRY(keybackcanuse);
    SP_ENTRY(isJisha);
    SP_ENTRY(jinsflag);
    SP_ENTRY(isHudun);
    SP_ENTRY(isCanying);
    SP_ENTRY(isLeijie);
    SP_ENTRY(isYinshen);
    SP_ENTRY(isplayfeibiao);
    SP_ENTRY(killBossNum);
    SP_ENTRY(cszCanuse);
    SP_ENTRY(ischuansong);
    SP_ENTRY(movetodoor);
    SP_ENTRY(zhuimusic);
    SP_ENTRY(baobiaoXun);
    SP_ENTRY(baobiaoMove);
    SP_ENTRY(jingTimer);
    SP_ENTRY(playerdieindex);
    SP_ENTRY(isfaillayer);
    SP_ENTRY(curguan);
    SP_ENTRY(jiaoxueER3);
    SP_ENTRY(point1);
    SP_ENTRY(point2);
    SP_ENTRY(point3);
    SP_ENTRY(point4);
    SP_ENTRY(modelchange);
    SP_ENTRY(diaSuctr);
    SP_ENTRY(diaYinctr);
    SP_ENTRY(diaBishactr);
    SP_ENTRY(diaHuctr);
    SP_ENTRY(diaFeibiaoctr);
    out.key("pa");
    // Written as an array of pairs in the order of pa: the points (3, 4) and (5, 6) become one
    // inner array with 3 and 4, then one with 5 and 6.
    out.beginArray();
    for (const engine::Point& p : pa) {
        out.beginInlineArray();
        out.value(p.x);
        out.value(p.y);
        out.endArray();
    }
    out.endArray();
    // Points go through writePoint, which passes x and y as two numbers under one name.
    writePoint(out, "viewPoint", viewPoint);
    writePoint(out, "mapPoint", mapPoint);
    SP_ENTRY(mFeibz);
    SP_ENTRY(mapMoveTime);
    SP_ENTRY(jingIconCalm);
    SP_ENTRY(jiaoxueFollowUpDue);
}

#undef SP_ENTRY
// Expects a variable called data in scope. The key is the bare field name, without the data
// prefix.
#define SP_FIELD(name) out.field(#name, data.name)

// Covers saved and unsaved fields alike. The stars of each level are absent, because they exist
// only in the store and not in the record.
void writeDataRecord(const Data& data, JsonWriter& out) {
    SP_FIELD(jiaoxueStep);
    SP_FIELD(isJiaoxue);
    SP_FIELD(isFirst);
    SP_FIELD(isFirstBegin);
    SP_FIELD(isAwardsShow);
    SP_FIELD(isFirstShengjiJx);
    SP_FIELD(isPreShop);
    SP_FIELD(isShengjiJx);
    SP_FIELD(isStarShown);
    SP_FIELD(menuPopup);
    SP_FIELD(controlModel);
    SP_FIELD(lastControlModel);
    SP_FIELD(neili);
    SP_FIELD(xunluoNum);
    SP_FIELD(playerBlood);
    SP_FIELD(mapName);
    SP_FIELD(curGuan);
    SP_FIELD(passGuan);
    SP_FIELD(levelTime);
    SP_FIELD(baoZhuiTime);
    SP_FIELD(baobiaoSpeed);
    SP_FIELD(baoZhuiSpeed);
    SP_FIELD(tapStepTime);
    SP_FIELD(tapStepTimeJiasu);
    SP_FIELD(rockerSpeed);
    SP_FIELD(rockerSpeedJiasu);
    SP_FIELD(bossSpeed);
    SP_FIELD(jiasuCd);
    SP_FIELD(yinCd);
    SP_FIELD(huCd);
    SP_FIELD(jiasuTime);
    SP_FIELD(yinTime);
    SP_FIELD(leijieTime);
    SP_FIELD(huTime);
    SP_FIELD(yinGrade);
    SP_FIELD(huGrade);
    SP_FIELD(jiasuGrade);
    SP_FIELD(starDone);
    SP_FIELD(starUnseen);
    SP_FIELD(starInTime);
    SP_FIELD(baobiaoNum);
    SP_FIELD(bossNum);
    SP_FIELD(relive);
    SP_FIELD(feibNum);
    SP_FIELD(bishaNum);
    SP_FIELD(jiasuNum);
    SP_FIELD(yinNum);
    SP_FIELD(huNum);
    SP_FIELD(loginDays);
    SP_FIELD(isAwardsDay);
    SP_FIELD(dianliuNum);
    SP_FIELD(jiankongNum);
    SP_FIELD(mujianNum);
    SP_FIELD(chongluanNum);
    SP_FIELD(jiguangNum);
    SP_FIELD(zhuziNum);
    SP_FIELD(isTimeOut);
}

#undef SP_FIELD

void writeFigureFields(const engine::Node& node, JsonWriter& out) {
    // The cast gives null for a node that is not an ActionManager, and such a node gets no extra
    // fields.
    const auto* figure = dynamic_cast<const ActionManager*>(&node);
    if (!figure) return;
    out.field("action", figure->getActionIndex());
    out.field("frame", figure->getCurrentFrame());
    out.field("isPlay", figure->getIsPlay());
}

// The hooks are in place as soon as the library is loaded, so every dump has them.
const bool kHooksRegistered = (registerGameDumpHooks(), true);

}  // namespace

void registerGameDumpHooks() {
    // The record is fetched inside the lambda, at dump time. Registering at library load therefore
    // does not create it, and the dump shows the values of that moment.
    engine::DumpHooks::setSection("state", [](JsonWriter& out) { writeDataRecord(*Data::shareData(), out); });
    engine::DumpHooks::setSection("level", writeLevelState);
    engine::DumpHooks::setNodeFields("figure", writeFigureFields);
}
