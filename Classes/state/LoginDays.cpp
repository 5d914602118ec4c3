#include "state/LoginDays.h"

#include <algorithm>

#include "state/Data.h"
#include "state/StockCount.h"
#include "engine/kvstore.h"
#include "engine/log.h"
#include "engine/random.h"

namespace LoginDays {
namespace {
bool isLeap(long long year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
}  // namespace

long long timeSum(int year, int month, int day) {
    long long days = 0;
    if (year > 1) {
        // Whole years 1 .. year-1 in closed form: 365 each plus the leap days among them.
        const long long y = static_cast<long long>(year) - 1;
        days += 365 * y + y / 4 - y / 100 + y / 400;
    }
    // A damaged save may hold any month; counting in long long keeps INT_MIN from wrapping.
    const long long fullMonths = std::clamp<long long>(static_cast<long long>(month) - 1, 0, 12);
    for (int m = 0; m < fullMonths; ++m) days += kMonthDays[m] + (m == 1 && isLeap(year) ? 1 : 0);
    return days + day;
}

long long timeSumNum(int y1, int m1, int d1, int y2, int m2, int d2) {
    return timeSum(y1, m1, d1) - timeSum(y2, m2, d2);
}

int check() {
    engine::KeyValueStore& store = engine::KeyValueStore::shared();
    Data* data = Data::shareData();
    const engine::Date today = engine::Calendar::today();

    const int savedYear = store.getInteger("YEAR", 0);
    const int savedMonth = store.getInteger("MONTH", 0);
    const int savedDay = store.getInteger("DAY", 0);
    int count = store.getInteger("dd", 0);
    if (count < 0) {
        engine::log("login days: stored count %d is negative, counting from 0", count);
        count = 0;
    }

    const long long diff = timeSumNum(today.year, today.month, today.day, savedYear, savedMonth, savedDay);
    if (savedDay != 0 && diff != 1) {
        // Same day again, a gap or a clock set back: nothing counts, nothing resets.
        data->isAwardsDay = false;
    } else {
        count = StockCount::add(count, 1);
        data->isAwardsDay = count <= kRewardedDays;
    }

    store.setInteger("YEAR", today.year);
    store.setInteger("MONTH", today.month);
    store.setInteger("DAY", today.day);
    store.setInteger("dd", count);
    store.flush();

    data->loginDays = count;
    engine::log("login check %04d-%02d-%02d: day %d, reward %s", today.year, today.month, today.day, count,
                data->isAwardsDay ? "due" : "none");
    return count;
}

}  // namespace LoginDays
