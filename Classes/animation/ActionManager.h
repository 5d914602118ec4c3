// The animated figure: a texture-less sprite whose position is the figure's reference point. It
// reads its .ani file each time it enters the running scene, builds one hidden FrameNode per frame
// and shows one frame at a time, stepping every `actionSpeed` seconds through the current action.
#pragma once

#include <string>

#include "animation/ActionSet.h"
#include "animation/FrameNode.h"
#include "engine/sprite.h"

class ActionManager : public engine::Sprite {
public:
    static ActionManager* create(const char* fileName, const engine::RefVector<engine::Texture>& textures,
                                 int actionIndex);
    static ActionManager* create(const char* fileName, engine::Texture* texture, int actionIndex);

    using engine::Sprite::init;
    bool init(const char* fileName, const engine::RefVector<engine::Texture>& textures, int actionIndex);
    void onEnter() override;
    void onExit() override;

    // Switches to an action; asking again for the running action with the same mirroring does
    // nothing. The new action's first frame shows at the next frame step.
    void playActionIndex(int index, int loops, int scaleX = 1);
    void setNextAction(int index, int loops);
    void setLoops(int loops);
    void setIsPlay(bool play);
    bool getIsPlay() const { return isPlay; }
    void setActionSpeed(float interval);
    float getActionSpeed() const { return actionSpeed; }
    // Forces the opacity on the visible frame's pieces at every display frame from now on.
    void setOpcity(int opacity);
    // The first body rectangle of the visible frame, scaled, around the figure's position;
    // (0, 0, 0, 0) when the frame has none. Mirroring does not change it.
    engine::Rect getBodyRect(float scale) const;

    int getActionIndex() const { return actionIndex; }
    int getCurrentFrame() const { return currentFrame; }
    int getShowPlayFrameIndex() const { return showPlayFrameIndex; }
    int getMyScaleX() const { return myScaleX; }
    int getLoops() const { return loops; }
    int getNextAction() const { return nextAction; }
    const std::string& getFileName() const { return fileName; }

    // The frame step, run by the figure's timer.
    void updataUI(float dt);

    std::string className() const override { return "ActionManager"; }

    float actionSpeed = 0.03f;
    ActionSet actionSet;
    int actionIndex = 0;
    engine::RefPtr<ActionData> currentAction;
    int currentFrame = 0;
    FrameNode* currentNode = nullptr;  // a child; owned by the tree
    int showPlayFrameIndex = 0;
    std::string fileName;
    engine::RefVector<engine::Texture> textures;
    int loops = 1;
    int loopCount = 0;
    bool isPlay = true;
    int myScaleX = 1;
    int opcity = 255;
    int nextAction = -1;
    int nextLoops = -1;
    engine::RefVector<RectData> bodyRects;
    engine::RefVector<RectData> extraRects;
    int blood = 100;

private:
    bool selectAction(int index);
    // Shows the slot at currentFrame and advances it.
    void showCurrentSlot();
    void refreshOpacity(float dt);
    void startFrameTimer();
    void removeFrameNodes();

    bool loaded_ = false;
    bool opacityRefreshOn_ = false;
};
