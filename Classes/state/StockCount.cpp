/*
 * Keeps stored counts within 0 to kMax, both when something is added and when a value comes from
 * the save.
 */
#include "state/StockCount.h"

#include <algorithm>

#include "engine/log.h"

namespace StockCount {

int add(int count, long long amount) {
    // Widened before adding, so the sum cannot wrap: 999999990 + 20 is clamped to 999999999.
    const long long sum = static_cast<long long>(count) + amount;
    return static_cast<int>(std::clamp<long long>(sum, 0, kMax));
}

int fromStore(const char* key, int stored) {
    if (stored < 0) {
        engine::log("save: \"%s\" holds %d, a count cannot be negative; it reads as 0", key, stored);
        return 0;
    }
    if (stored > kMax) {
        engine::log("save: \"%s\" holds %d, more than a count can reach; it reads as %d", key, stored, kMax);
        return kMax;
    }
    return stored;
}

}  // namespace StockCount
