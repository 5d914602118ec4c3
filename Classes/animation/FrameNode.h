// One frame of an animation file: a texture-less sprite whose children are the frame's pieces.
#pragma once

#include <vector>

#include "animation/ActionSet.h"
#include "engine/sprite.h"

class FrameNode : public engine::Sprite {
public:
    static FrameNode* create(FrameData* frameData, int index, const engine::RefVector<engine::Texture>& textures,
                             const std::vector<engine::RefVector<Rectangle>>& clipRects);

    using engine::Sprite::init;
    bool init(FrameData* frameData, int index, const engine::RefVector<engine::Texture>& textures,
              const std::vector<engine::RefVector<Rectangle>>& clipRects);
    // Builds the piece sprites the first time the node enters the running scene.
    void onEnter() override;

    int index = 0;
    engine::RefVector<engine::Texture> textures;
    std::vector<engine::RefVector<Rectangle>> clipRects;
    engine::RefPtr<FrameData> frameData;

private:
    void buildPieces();
    bool built_ = false;
};
