// The one channel through which the control layer, the dialogue layer and the pause layer call
// back into the screen that owns them. Every operation has an empty body so a screen overrides
// only what it needs. The order of the operations is fixed (slot 0 first).
//
// A delegate is held as a plain non-owning pointer; the owning screen outlives the layers. There
// is no virtual destructor: nobody deletes a screen through this interface, so the destructor is
// protected instead.
#pragma once

#include "engine/geometry.h"

class XControlLayerDelegate {
public:
    virtual void prePlayFeibiao() {}                 // 0  dart button: aim
    virtual void playFeibiao() {}                    // 1  throw the dart
    virtual void playCanying() {}                    // 2  afterimage button
    virtual void playYinshen() {}                    // 3  stealth button
    virtual void playHudun() {}                      // 4  shield button
    virtual void playBisha() {}                      // 5  thunder-strike button
    virtual void huifu() {}                          // 6  any release off the dart button
    virtual void gotoShaop() {}                      // 7  shop button
    virtual void paseGame() {}                       // 8  pause button, before the pause layer opens
    virtual void resumeGame() {}                     // 9  pause layer's continue
    virtual void dialogueOver(int step) { (void)step; }        // 10 tutorial dialogue step
    virtual void showGuangquan(int which) { (void)which; }     // 11 unused
    virtual void zhishiPosition(engine::Point point) { (void)point; }  // 12 tap forwarded by a dialogue
    virtual void dialogueJiguanOver() {}             // 13 hazard introduction over
    virtual void openCszCallback() {}                // 14 teleport door opened by a dialogue
    virtual void shengjiJineng() {}                  // 15 unused
    virtual void gotoshengji(int type) { (void)type; }         // 16 shop tutorial: chosen skill
    virtual void relifecallback() {}                 // 17 revive-pack button

protected:
    XControlLayerDelegate() = default;
    ~XControlLayerDelegate() = default;
    XControlLayerDelegate(const XControlLayerDelegate&) = default;
    XControlLayerDelegate& operator=(const XControlLayerDelegate&) = default;
};
