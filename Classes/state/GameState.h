// The level-wide flags and values. They are plain file-level variables because the guards, bosses,
// darts, hazards, skills and the tutorial all read and write them; every level construction puts
// them back to their starting values (resetLevelState), except the few marked "process" below.
#pragma once

#include <vector>

#include "engine/geometry.h"

class Data;

// --- The intro and the start of play ---
extern bool beginMove;        // play has started (the first tap after the intro)
extern bool begintouch;       // the tap that starts play is awaited
extern bool begingame;        // the intro has finished and a tap is awaited
extern bool moveMapTo;        // the intro camera pan has not been shown yet
extern bool mapCanmove;       // the intro has not yet handed over to the start of play
extern bool keybackcanuse;    // the back key may open the main menu
extern int curguan;           // level number of this level

// --- The camera ---
extern engine::Point viewPoint;        // the map node's position (camera offset)
extern engine::Point mapPoint;         // map position saved before an intro pan
extern bool isjiguanMove;     // the camera is panning for a hazard introduction
// Duration of the last outward scripted pan, reused by the matching pan back.
extern float mapMoveTime;

// --- The ninja and her kills ---
extern bool playerMoveFlag;   // the ninja may move
extern bool isJisha;          // an assassination is playing
extern bool jinsflag;         // the assassination effect has not been started for this kill
extern int killBossNum;       // bosses killed in this level
extern bool cszCanuse;        // the teleport doors may be used
extern bool ischuansong;      // a teleport is in progress

// --- Skills ---
extern bool isHudun;          // shield active
extern bool isCanying;        // afterimage (speed-up) active
extern bool isLeijie;         // thunder strike active
extern bool isYinshen;        // stealth active
extern bool isplayfeibiao;    // a dart throw is in progress
// Shared with the darts: the dart's drawing-order base (50 over open ground, 0 over cover).
extern int mFeibz;

// --- Guards and the alarm ---
extern std::vector<engine::Point> pa;  // patrol points of the level
extern bool movetodoor;       // a guard has been sent to the escape door
extern bool zhuimusic;        // the chase music is playing
extern bool baobiaoXun;       // guards are searching after an alarm
extern float jingTimer;       // seconds of the alert bar
// Process: whether the alert icon shows its calm picture (true at start, kept across levels).
extern bool jingIconCalm;

// --- Death ---
extern bool playerLive;       // the ninja is alive
extern int playerdieindex;    // 0 alive, 1 dying, 2 failure screen open, 3 revive chosen
extern bool isfaillayer;      // the failure layer is open

// --- Tutorial ---
extern bool baobiaoMove;      // tutorial stage 3: the second guard has not made its scripted move
extern bool jiaoxueER3;       // tutorial stage 3 has frozen the bosses
extern bool point1, point2, point3, point4;  // tutorial stage 3 position triggers armed
extern bool modelchange, diaSuctr, diaYinctr, diaBishactr, diaHuctr, diaFeibiaoctr;  // tutorial dialogue guards
// Process: the stage-1 follow-up dialogue after the first forwarded tap is still due.
extern bool jiaoxueFollowUpDue;

// Puts every level-wide value above (not the process ones) back to its starting value;
// `curguan` comes from the record.
void resetLevelState(const Data& data);

// Puts the process values above back to their values at program start. The application calls it
// when it launches (with the other modules' own resets), so every launch, the first of a process
// or a later one in the same test process, starts like a fresh program.
void resetProgramState();
