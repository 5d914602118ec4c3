/*
 * Plays .ani animations by switching the visibility of prebuilt child nodes. onEnter reads the
 * file, adds one hidden FrameNode per frame with its index as tag and starts a timer; a tick runs
 * updataUI, which hides the visible frame and lets showCurrentSlot find the next one by tag.
 * currentFrame is the slot to show next, not the visible one. Play requests change this state and
 * take effect on screen at the next tick.
 */
#include "animation/ActionManager.h"

#include "engine/log.h"

namespace {
// Must equal the key under which startFrameTimer schedules updataUI, or onExit and setActionSpeed
// would not find the timer.
const char* const kFrameTimer = "ActionManager::updataUI";
}  // namespace

ActionManager* ActionManager::create(const char* name, const engine::RefVector<engine::Texture>& figureTextures,
                                     int index) {
    return engine::createNode<ActionManager>(name, figureTextures, index);
}

ActionManager* ActionManager::create(const char* name, engine::Texture* texture, int index) {
    engine::RefVector<engine::Texture> list;
    list.pushBack(texture);
    return create(name, list, index);
}

bool ActionManager::init(const char* name, const engine::RefVector<engine::Texture>& figureTextures, int index) {
    if (!Sprite::init()) return false;
    fileName = name ? name : "";
    textures = figureTextures;
    actionIndex = index;
    return true;
}

void ActionManager::onEnter() {
    Sprite::onEnter();
    // Frames of an earlier entry go first; left in the tree, they would share their tags with the
    // new ones and confuse childByTag.
    removeFrameNodes();
    actionSet = ActionSet::createActionSet(fileName.c_str(), textures);
    actionSet.createAllFrame();
    loaded_ = true;
    for (std::size_t i = 0; i < actionSet.allFrame.size(); ++i) {
        FrameNode* node = actionSet.allFrame[i];
        currentNode = node;
        node->setVisible(false);
        addChild(node, 0, static_cast<int>(i));
    }
    currentNode = nullptr;
    if (!selectAction(actionIndex)) ENGINE_ASSERT(false, "没有该动画");
    showCurrentSlot();
    startFrameTimer();
}

void ActionManager::onExit() {
    Sprite::onExit();
    unschedule(kFrameTimer);
}

void ActionManager::removeFrameNodes() {
    for (FrameNode* node : actionSet.allFrame) removeChild(node);
    currentNode = nullptr;
}

bool ActionManager::selectAction(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= actionSet.actions.size()) return false;
    currentAction = actionSet.actions[static_cast<std::size_t>(index)];
    return true;
}

void ActionManager::startFrameTimer() { schedule(ENGINE_METHOD(ActionManager, updataUI), actionSpeed); }

void ActionManager::showCurrentSlot() {
    if (!currentAction || currentFrame < 0 || currentFrame >= static_cast<int>(currentAction->frameIndex.size()))
        return;
    showPlayFrameIndex = currentAction->frameIndex[static_cast<std::size_t>(currentFrame)];
    ++currentFrame;
    // A damaged file may name a frame that does not exist: keep showing nothing rather than fail.
    auto* node = static_cast<FrameNode*>(childByTag(showPlayFrameIndex));
    // Other code may hang its own children on the figure, as XHelp does with its labels, and their
    // tags could match a frame number. Such a child is turned down before it is used as a
    // FrameNode.
    if (node && !actionSet.allFrame.contains(node)) node = nullptr;
    currentNode = node;
    if (!node) {
        bodyRects.clear();
        return;
    }
    node->setScaleX(static_cast<float>(myScaleX));
    node->setVisible(true);
    bodyRects = node->frameData ? node->frameData->bodyRects : engine::RefVector<RectData>();
    if (extraRects.empty() && node->frameData) extraRects = node->frameData->extraRects;
}

// Example with 3 slots and loops 1: after playActionIndex three ticks show slots 0, 1 and 2. The
// fourth wraps currentFrame to 0, raises loopCount to 1 and stops before the hiding step, so the
// last frame stays visible. A further tick starts nextAction if one is set. With loops -1 the
// action repeats without end.
void ActionManager::updataUI(float) {
    if (!isPlay) {
        // nextAction is not cleared, so it follows whenever playing stops, including after
        // setIsPlay(false). It always starts unmirrored.
        if (nextAction != -1) playActionIndex(nextAction, nextLoops, 1);
        return;
    }
    const int slots = currentAction ? static_cast<int>(currentAction->frameIndex.size()) : 0;
    if (currentFrame >= slots) {
        currentFrame = 0;
        ++loopCount;
    }
    if (loops != -1 && loopCount >= loops) {
        isPlay = false;
        return;
    }
    if (currentNode) currentNode->setVisible(false);
    showCurrentSlot();
}

void ActionManager::playActionIndex(int index, int newLoops, int scaleX) {
    // A repeated request leaves the running action alone, and its newLoops value is ignored too.
    if (index == actionIndex && scaleX == myScaleX && isPlay) return;
    isPlay = true;
    actionIndex = index;
    myScaleX = scaleX;
    currentFrame = 0;
    loopCount = 0;
    loops = newLoops;
    // Before the file is read (not yet entered) there is nothing to check against.
    if (loaded_ && !selectAction(index)) ENGINE_ASSERT(false, "没有该动画");
}

void ActionManager::setNextAction(int index, int newLoops) {
    nextAction = index;
    nextLoops = newLoops;
}

void ActionManager::setLoops(int newLoops) {
    // Rewinds to the first slot but leaves isPlay alone, so a stopped action stays stopped.
    loops = newLoops;
    currentFrame = 0;
    loopCount = 0;
}

void ActionManager::setIsPlay(bool play) {
    isPlay = play;
    // currentFrame is kept, so a paused action resumes where it was, with its loops counted
    // afresh.
    loopCount = 0;
}

void ActionManager::setActionSpeed(float interval) {
    actionSpeed = interval;
    // The running timer keeps the interval it was scheduled with, so it is replaced. Before the
    // figure has entered, storing the value is enough, as onEnter starts the timer with it.
    if (isScheduled(kFrameTimer)) {
        unschedule(kFrameTimer);
        startFrameTimer();
    }
}

void ActionManager::setOpcity(int opacity) {
    opcity = opacity;
    if (opacityRefreshOn_) return;
    opacityRefreshOn_ = true;
    schedule(ENGINE_METHOD(ActionManager, refreshOpacity), 0);
}

void ActionManager::refreshOpacity(float) {
    if (!currentNode) return;
    // Repeated on each display frame because a frame step brings up another node with its own
    // pieces. The mask keeps the low 8 bits: 300 becomes 44.
    for (engine::Node* piece : currentNode->children()) piece->setOpacity(opcity & 0xFF);
}

// Example: position (100, 50), rectangle (-10, 0, 20, 40) and scale 0.5 give (95, 50, 10, 20).
engine::Rect ActionManager::getBodyRect(float scale) const {
    if (bodyRects.empty()) return engine::Rect(0, 0, 0, 0);
    const RectData* r = bodyRects.front();
    const engine::Point p = position();
    return engine::Rect(p.x + static_cast<float>(r->x) * scale, p.y + static_cast<float>(r->y) * scale,
                        static_cast<float>(r->width) * scale, static_cast<float>(r->height) * scale);
}
