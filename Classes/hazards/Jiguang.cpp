/*
 * Drives a laser gate with two timers that meet in the beam sprite. The firing cycle switches the
 * sprite's visibility, and the faster update reads that flag to grow, hold or reset the beam. The
 * hit test uses whatever box the last update left. A beam must exist before either timer has any
 * effect.
 */
#include "hazards/Jiguang.h"

#include <cmath>
#include <cstdint>

#include "engine/log.h"

namespace {

const char* const kBeamPicture = "jiguangx.png";

engine::Rect beamRect(int length) {
    return engine::Rect(0, 0, Jiguang::kBeamWidth, static_cast<float>(length));
}

}  // namespace

Jiguang* Jiguang::create(const char* aniFile, const engine::RefVector<engine::Texture>& textures, int firstAction) {
    return engine::createNode<Jiguang>(aniFile, textures, firstAction);
}

void Jiguang::addJiguangX() {
    engine::Node* map = parent();
    if (!map) {
        engine::log("Jiguang: the gate is not on a map yet; no beam");
        return;
    }
    if (beamSprite) return;  // one beam per gate
    beamSprite = engine::Sprite::createWithFile(kBeamPicture);
    map->addChild(beamSprite.get(), 2);
    // Bottom-centre anchor: the sprite's position is the beam's lower end, which updateJiguangX
    // probes for cover.
    beamSprite->setAnchor(engine::Point(0.5f, 0));
    beamSprite->setVisible(false);
}

void Jiguang::playJiguang(engine::TmxMapNode* map) {
    tileMap = map;
    luojiLayer = map ? map->layerNamed("luoji") : nullptr;
    if (!map) engine::log("Jiguang: no map given; the beam never fires");
    else if (!luojiLayer) engine::log("Jiguang: the map has no layer \"luoji\"; no cover stops the beam");
    schedule(ENGINE_METHOD(Jiguang, updateJiguangX), kUpdateInterval);
    schedule(ENGINE_METHOD(Jiguang, changeXian), kCycleInterval);
}

void Jiguang::changeXian(float dt) {
    (void)dt;
    if (!beamSprite) return;
    if (getActionIndex() == kRest && !getIsPlay()) playActionIndex(kCharge, 4);
    if (getActionIndex() == kCharge && !getIsPlay() && !beamSprite->isVisible()) {
        beamSprite->setVisible(true);
        // Without this return the block below would put the beam out in the call that lit it.
        return;
    }
    if (beamSprite->isVisible()) {
        playActionIndex(kRest, 1);
        beamSprite->setVisible(false);
    }
}

void Jiguang::updateJiguangX(float dt) {
    (void)dt;
    if (!beamSprite) return;
    engine::Sprite& beam = *beamSprite;
    const engine::Point end = beam.position();
    const float mapWidth = tileMap ? tileMap->mapSize().width * tileMap->tileSize().width : 0;
    const bool active = beam.isVisible() && tileMap && end.x > 0 && end.x < mapWidth && end.y > 0;
    if (active) {
        // The shown length is the one before the change, so the end probes one update behind.
        if (ispeng(changePointToMap(end))) {
            beam.setTextureRect(beamRect(beamLen));
            beamLen += kBeamStep;
        } else if (beamLen > 4) {
            // Cover makes the length swing instead of stopping it. If 100 is the first length
            // whose end is in cover, the lengths shown run 100, 105, 100, 95, 90, 95, 100.
            beam.setTextureRect(beamRect(beamLen));
            beamLen -= kBeamStep;
        }
        beam.setAnchor(engine::Point(0.5f, 0));
        beam.setPosition(position().x, position().y + kNozzleHeight - beam.contentSize().height);
        return;
    }
    // Hidden or off the map: back to the gate at length 5, so the next firing grows from the
    // nozzle again.
    beam.setAnchor(engine::Point(0.5f, 0));
    beam.setVisible(false);
    beam.setPosition(position());
    beamLen = kBeamStep;
    beam.setTextureRect(beamRect(kBeamStep));
}

bool Jiguang::ispeng(engine::Point tile) const {
    if (!tileMap || !luojiLayer) return true;
    const std::uint32_t gid = luojiLayer->tileGidAt(tile);
    if (gid == 0) return true;
    const engine::TmxProperties* properties = tileMap->propertiesForGid(gid);
    return engine::tmxValue(properties, "isZhedang") != "true";
}

engine::Point Jiguang::changePointToMap(engine::Point point) const {
    if (!tileMap) return engine::Point();
    const engine::Size tile = tileMap->tileSize();
    if (tile.width <= 0 || tile.height <= 0) return engine::Point();
    // Points count up from the bottom, rows down from the top. With 32-point tiles and 20 rows,
    // (100, 600) gives column 3 and row 1, from 40 / 32.
    const float mapHeight = tileMap->mapSize().height * tile.height;
    return engine::Point(std::trunc(point.x / tile.width), std::trunc((mapHeight - point.y) / tile.height));
}

bool Jiguang::ischufa(const engine::Node* ninja) const {
    if (!ninja || !beamSprite || !beamSprite->isVisible()) return false;
    const engine::Rect box = beamSprite->boundingBox();
    const engine::Point at = ninja->position();
    // The beam comes from above, so its end can reach her head while her own point is still below
    // it.
    return box.containsPoint(at) || box.containsPoint(engine::Point(at.x, at.y + kHeadHeight));
}
