// The loading scene: reads the level's row of the level table into the state record, preloads the
// music and 47 textures, shows the progress, then opens the level scene.
#pragma once

#include "animation/ActionManager.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/progress.h"
#include "engine/scene.h"

class Loading : public engine::Layer {
public:
    static engine::Scene* scene();
    ENGINE_CREATE(Loading)
    ~Loading() override;
    bool init() override;
    void onEnterTransitionFinished() override;
    std::string className() const override { return "Loading"; }

    void getDate();
    void loadData();
    void loadMusic();
    void loadTexture();
    void loadCallBack(engine::Texture* texture);
    void toGame(float dt);

    float loadNum = 0;
    float loadTotal = 50;
    ActionManager* loadingFigure = nullptr;
    engine::ProgressNode* loadingBar = nullptr;
    engine::Label* percentLabel = nullptr;

private:
    // Counts one step and shows the new percentage; returns it.
    int countStep();
};
