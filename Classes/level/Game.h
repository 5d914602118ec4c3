// The level layer: builds one level from the state record and its map, owns every figure, hazard
// and HUD element of it, runs the 0.02 s main tick and the level clock, and answers the control
// delegate. The level scene is a plain scene (tag kTagLevelScene, given by the loading scene)
// holding one Game (tag kTagGame).
//
// The class is split by concern: GameConstruction.cpp (init, HUD, clock), GameLoop.cpp (start of
// play, main tick, clock, continuations, leaving), GameMap.cpp (coordinates, walkability, camera,
// depth), GameMove.cpp (the ninja's movement in both control modes, the intro taps, the intro
// chain's first steps), GameCombat.cpp (kills, the escape, deaths, the failure screen, revive),
// GameTutorial.cpp (what opens a level, the intro chain's numbered steps, the tutorial stages and
// the one-time explanations).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "state/ControlMode.h"
#include "animation/ActionManager.h"
#include "state/GameState.h"
#include "opponents/GuardVision.h"
#include "level/LevelTags.h"
#include "level/NinjaActions.h"
#include "level/Skills.h"
#include "controls/XControlLayerDelegate.h"
#include "engine/label.h"
#include "engine/label_atlas.h"
#include "engine/layer.h"
#include "engine/progress.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/tmx_node.h"
#include "pathfinding/xAstar.h"

class HRocker;
class XControlLayer;

class Game : public engine::Layer, public XControlLayerDelegate, public LevelTags {
public:

    static engine::Scene* scene();
    ENGINE_CREATE(Game)
    Game();
    ~Game() override;
    bool init() override;
    std::string className() const override { return "Game"; }

    // --- Engine notifications ------------------------------------------------------------------
    void onEnterTransitionFinished() override;
    void onExit() override;
    void registerTouchReceivers() override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches) override;
    void keyBackClicked() override;
    // Desktop keys: confirm (Enter, Space) and start (a steering key going down) tap her while
    // the level waits for the tap that starts play; otherwise they are left to the layers above.
    bool keyConfirmClicked() override { return tapHerForKey(); }
    bool keyStartClicked() override { return tapHerForKey(); }
    void keyMenuClicked() override;

    // --- Construction (GameConstruction.cpp) ---------------------------------------------------
    void addControlLayer();
    bool addMap();
    void addTipLabel();
    void readPatrolPoints();
    void addFeibiao();
    void addPlayer();
    void addProgress();
    void addStockCounts();
    // Overlays and stock counts to the places of the control mode in force.
    void layoutHud();
    void addZhishi();
    void openLevel();
    void addJiaoxueStart();
    // Rewrites the six stock counts from the record.
    void updateStockLabels();
    void addBgMusic();

    // Builders of the level's figures, hazards and overlays.
    void addBaobiao();
    void addBoss();
    void addDianliu();
    void addShexiangtou();
    void addjian();
    void addchongluan();
    void addzhuzi();
    void addjiguang();
    void addDoor();
    void addCsdoor();
    void addJineng();
    void addWarningLayer();
    void addjiaoxueJiantou();
    void dimControlButtons();
    void gotoAwards();
    void updatejineng();
    void openDialogue(int first, int second);

    // --- Play (GameLoop.cpp) ---------------------------------------------------------------------
    // The start of play, done by the tap that starts it: main tick, trap clock, clock, patrols.
    void startPlay();
    void mUpdate(float dt);
    void everyShiji();
    void checkProgress();
    void changetime(float dt);
    void startgame();
    void callback1();
    void callback2();
    void callback3();
    void callback4(float dt);
    void deluIsshow(float dt);
    void shopCallback();
    void huifu() override;

    // Called by the tick or the timers.
    void allMove();
    void checkAttack();
    void checkBaobShiYe();
    void playerisfind();
    void checkCsdoor();
    void checkdianliu();
    void checkjiankong();
    void checkjian();
    void checkchongluan();
    void checkzhuzi();
    void checkjiguang();
    void playerjiguan(float dt);
    void playdianliu();
    void changejiankong();
    void playjian();
    void playzhuzi();
    void startJiguang();
    void chuansongPlayer();
    // The trap death sequence (every deadly trap).
    void trapDeath();
    void startBaobiaoXunluo();
    void stopBaobiao();
    void resumeBaobiao();
    // Summons the nearest free guard to a point (a camera or insect-egg alarm).
    void baobiaoxunluo(engine::Point point);
    // The end of a camera or insect-egg alarm.
    void quxiaoXunluo();
    // Tutorial: the second guard walks back to its place.
    void baobiaoresume();
    // What the guard vision needs of the level, for one pass.
    GuardLevel guardLevel();
    // What the skills need of the level, for one call.
    SkillContext skillContext();
    void movetoBoss(float dt);
    void updateplayer(float dt);
    virtual void timeOut();
    void playerDieAction(float dt);
    void popFailLayer(float dt);
    void prefuhuoAction(float dt);
    void playerfuhuoAction(float dt);
    void cancleWudi(float dt);
    void playcisha1(float dt);
    void playcisha2(float dt);
    void cszdialogue(float dt);
    // Hazard introductions: the ring on the hazard of this level, its dialogue 1 s later.
    void addGuangquan();
    void removeJiguanGuangquan(float dt);
    // The hazard this level introduces (null when the level has none or the map lacks it).
    ActionManager* introducedHazard() const;
    void paseJiguang();                 // laser gates: pause them
    void resumeJigung();                // laser gates: resume them
    void fasheFeibiao(int direction);
    void markBossDead(ActionManager* boss);
    void moveBosses();
    void jiaoxuezhezhao(int button);
    void jiaoxueCallback1(float dt);
    void changemodel(float dt);

    // --- Combat and outcomes (GameCombat.cpp) -----------------------------------------------------
    // The dart's kill of the target boss (already marked dead by its hit test).
    void dartKill();
    // Shows the escape door at the farther candidate point; true when it was hidden until now.
    bool showEscapeDoor();
    // A kill that leaves a boss alive opens the teleport doors (and the first time explains them).
    void openCsdoors();
    // The alarm that never ends once a boss is dead.
    void alarmAfterKill();
    // She touched the open door: the level stops under the success screen.
    void escape();
    // Death by guard fire.
    void playerDie();
    void failCallback(engine::Node* sender);
    void playerfuhuoCallback();
    void addXuanyun();
    void playXuanyun(float dt);
    void removeXuanyun();
    void addGboss();
    void removeGboss();

    // --- Player movement (GameMove.cpp) ----------------------------------------------------------
    void addYaogan();
    // Ends the joystick's steering (a tutorial dialogue takes over); it stays registered.
    void stopYaogan();
    // One joystick step with the joystick's angle; playerMoveAt does it for a given angle (the
    // joystick cannot produce every angle exactly, the sector boundaries among them).
    void playerMove();
    void playerMoveAt(float angle);
    void shangInside();
    void xiaIndise();
    void youInside();
    void zuoInside();
    void youshang();
    void youxia();
    void zuoshang();
    void zuoxia();
    // The next step of mPath (tap mode); calls itself at the end of each step.
    void playerMoveForPoints();
    // A tap at a screen point sends her there along a found path (tap mode).
    void walkToScreenPoint(engine::Point point);
    // Where the first boss stands: the boss itself once there is one, else its map object.
    std::optional<engine::Point> firstBossPosition() const;

    // --- Map and camera (GameMap.cpp) --------------------------------------------------------------
    engine::Point changePointToMap(engine::Point point) const;
    engine::Point positonForTileCoord(engine::Point tile) const;
    bool isCanMove(engine::Point tile) const;
    void setViewPointCenter(engine::Point point);
    void moveMapview(engine::Point point);
    void updateZ();

    // --- Control delegate -------------------------------------------------------------------------
    void prePlayFeibiao() override;
    void playFeibiao() override;
    void playCanying() override;
    void playYinshen() override;
    void playHudun() override;
    void playBisha() override;
    void gotoShaop() override;
    void paseGame() override;
    void resumeGame() override;
    void dialogueOver(int step) override;
    void zhishiPosition(engine::Point point) override;
    void dialogueJiguanOver() override;
    void openCszCallback() override;
    void relifecallback() override;
    void canyingChixu(float dt);
    void huduChixu(float dt);
    void leijieChixu(float dt);
    void yinshenChixu(float dt);
    // The timed skills' effects, at once or 0.6 s after the press at grade 5.
    void JiasuCallback(float dt);
    void yinshenCallback(float dt);
    void hudunCallback(float dt);
    // Refills: 1 afterimage, 2 stealth, 3 shield, 4 thunder strike, 5 darts, 6 revives.
    void buyJineng(int type);
    // A fresh control layer for the current mode, the level as its delegate (tag kTagControlLayer, z 10).
    void replaceControlLayer();

    // Nodes found by tag (null when absent).
    ActionManager* player() const;
    ActionManager* feibiao() const;
    engine::ProgressNode* clockNode() const;
    engine::ProgressNode* alertBar() const;
    XControlLayer* controlLayer() const;
    bool mapFailed() const { return mMapFailed; }

    // --- Members -----------------------------------------------------------------------------------
    engine::TmxMapNode* mMap = nullptr;       // child at z -1
    engine::TmxLayerNode* mLuoji = nullptr;   // the map's "luoji" layer, hidden
    int mControlModel = kJoystickMode;
    engine::RefPtr<xAstar> mAstar;            // tap mode only
    // The walls of this level's map, shared by the level's path-finder and the guards'.
    std::shared_ptr<const WalkGrid> mWalkGrid;
    std::optional<xAstar::Path> mPath;        // none: the last search found no way
    HRocker* mRocker = nullptr;               // joystick mode only (a child of this layer)
    std::vector<engine::Point> mDoorPoints;

    engine::RefVector<ActionManager> baobiaoArray;
    engine::RefVector<ActionManager> bossArray;
    engine::RefVector<ActionManager> mXuanyuns;
    engine::RefVector<ActionManager> dianliuArray;
    engine::RefVector<ActionManager> dianliuBiaoArray;
    engine::RefVector<ActionManager> jiankongArray;
    engine::RefVector<ActionManager> jiguangArray;
    engine::RefVector<ActionManager> jianArray;
    engine::RefVector<ActionManager> jianBiaoArray;
    engine::RefVector<ActionManager> zhuziArray;
    engine::RefVector<ActionManager> chongluanArray;

    float mSpeed = 0;
    int mTotalTime = 0;
    int mSecond = 0;
    int mMinute = 2;
    engine::Size size;
    bool mIsPause = false;
    bool isFind = false;
    bool mIsWudi = false;
    int chuansongDoor = 0;  // the teleport door in use: 0 none, 1 or 2

    engine::RefPtr<engine::Label> mTipLabel;
    engine::RefPtr<engine::LabelAtlas> feibiaoLabel, bishaLabel, canyingLabel, yinshenLabel, hudunLabel,
        reliveLabel;
    engine::RefPtr<engine::LabelAtlas> mSecondLabel, mMinuteLabel;
    engine::RefPtr<engine::ProgressNode> canyingCd, yinshenCd, hudunCd, bishaCd;
    engine::RefPtr<engine::ProgressNode> mYinBar;
    engine::RefPtr<engine::Sprite> mYinBarBg;
    engine::RefPtr<ActionManager> jinengPre, canyingAni, leijieAni, hudunAni, yinshenAni, cishaAni, longAni;
    engine::RefPtr<ActionManager> fuhuoAni, fsAni, reliveAni;
    // The multiplication signs beside the six stock counts.
    engine::RefPtr<engine::Sprite> feibiaoSign, bishaSign, canyingSign, yinshenSign, hudunSign, reliveSign;

    // The timed steps of the intro and the tutorial. They start through startIntroStep and
    // survive a pause: a pause stops every timer of the level, and a stage whose next step never
    // came would wait for ever.
    enum class IntroStep {
        kAwaitReward,  // deluIsshow, every 0.1 s until the daily reward closes
        kCallback1,
        kCallback2,
        kCallback3,
        kAddGuangquan,
        kRemoveJiguanGuangquan,
        kJiaoxueCallback1,
        kChangemodel,
        kCszdialogue,
    };

private:
    bool tapHerForKey();

    // The timed steps start through startIntroStep and survive a pause (holdIntroSteps).
    void startIntroStep(IntroStep step);
    void holdIntroSteps();
    void releaseIntroSteps();
    // Tutorial steps 15, 16, 19 and 20: the pointer hand shown and playing at a map point.
    void pointHandAt(engine::Point point, bool hideTapMarker);
    // The skill arrow shown and sliding to a point (steps 7, 10, 11, 12).
    void slideSkillArrow(engine::Point point, float duration);
    void openDoorsAfterKill(ActionManager* hero);
    void endSkillsAtDeath();
    void cancelTransit();
    void addDeathOverlay();
    // The opening of every move: nothing while a teleport runs (false); stealth ends; the walking
    // action starts (the assassination action during a kill).
    bool startStep(NinjaActions::Facing facing);
    void endYinshen();
    void placePlayer(engine::Point point);
    void showCanying(int action, int loops);
    // sx, sy: the signs of the direction; a blocked probe falls back to the vertical move.
    void diagonalMove(float sx, float sy, NinjaActions::Facing facing);
    // One touch of a began event in tap mode: the bands and the tutorial hint, then the walk.
    void tapMap(engine::Point location);

    bool mMapFailed = false;
    // The start tap has started play. beginMove only says whether the level runs right now (a
    // pause clears it), so a resume before the start of play must not take it for started.
    bool mPlayStarted = false;
    // The two tutorial arrows. Each slot refers to an arrow of this level only (the figure belongs
    // to the node it was added to); a step that finds its slot empty does nothing.
    std::vector<IntroStep> mHeldIntroSteps;  // the steps a pause stopped
    bool mThrowHoldsTouch = false;  // a dart throw has switched the level's taps off
    ActionManager* mBossArrow = nullptr;   // on the map
    ActionManager* mSkillArrow = nullptr;  // on this layer
};
