/*
 * Gives the director callbacks for delivering the texture cache's completions, purging unused
 * textures, removing all and shutting down.
 */
#include "engine/director.h"
#include "engine/texture.h"

namespace engine {

void Director::useTextureCache() {
    setCacheHooks(CacheHooks{
        [] { return TextureCache::deliverCompletions(); },
        [] { TextureCache::purgeUnused(); },
        [] { TextureCache::removeAll(); },
        [] { TextureCache::shutdown(); },
    });
}

}  // namespace engine
