/*
 * Supplies random streams and the current date, both of which can be fixed to make a run
 * repeatable. The generators hand out queued forced values first, without advancing their own
 * state, and count those draws too. The shared streams are separate objects, so drawing from
 * visual() does not shift game().
 */
#include "engine/random.h"

#include <cstdio>
#include <ctime>
#include <optional>

namespace engine {

void UniformRandom::setSeed(std::uint32_t seed) {
    engine_.seed(seed);
    forced_.clear();
    draws_ = 0;
}

std::uint32_t UniformRandom::next() {
    ++draws_;
    if (!forced_.empty()) {
        const std::uint32_t value = forced_.front();
        forced_.pop_front();
        return value;
    }
    return static_cast<std::uint32_t>(engine_());
}

void Lrand48::setSeed(long seed) {
    // The seed fills the upper 32 of the 48 state bits above a constant, as in POSIX srand48.
    state_ = ((static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed)) << 16) | 0x330Eu) &
             0xFFFFFFFFFFFFull;
    forced_.clear();
    draws_ = 0;
}

long Lrand48::next() {
    ++draws_;
    if (!forced_.empty()) {
        const long value = forced_.front();
        forced_.pop_front();
        return value;
    }
    state_ = (0x5DEECE66Dull * state_ + 0xBull) & 0xFFFFFFFFFFFFull;
    // Keeps the top 31 of 48 bits, giving 0..2147483647.
    return static_cast<long>(state_ >> 17);
}

namespace Random {

UniformRandom& game() {
    static UniformRandom source(1);
    return source;
}
Lrand48& gameLrand48() {
    static Lrand48 source(0);
    return source;
}
UniformRandom& visual() {
    static UniformRandom source(7);
    return source;
}

// Also drops queued forced values and zeroes the draw counts, since each setSeed() does so.
void seedAll(std::uint32_t seed) {
    game().setSeed(seed);
    gameLrand48().setSeed(static_cast<long>(seed));
    visual().setSeed(seed ^ 0x9E3779B9u);
}

}  // namespace Random

namespace Calendar {
namespace {
std::optional<Date>& fixedDate() {
    static std::optional<Date> value;
    return value;
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}
}  // namespace

Date today() {
    if (fixedDate()) return *fixedDate();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0.
    return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void setFixedDate(const Date& date) { fixedDate() = date; }
void clearFixedDate() { fixedDate().reset(); }

bool parseDate(const char* text, Date& out) {
    if (!text) return false;
    // Exactly YYYY-MM-DD: ten characters, digits and two dashes.
    for (int i = 0; i < 10; ++i) {
        const bool dash = i == 4 || i == 7;
        if (dash ? text[i] != '-' : (text[i] < '0' || text[i] > '9')) return false;
    }
    if (text[10] != '\0') return false;
    int y = 0, m = 0, d = 0;
    if (std::sscanf(text, "%4d-%2d-%2d", &y, &m, &d) != 3) return false;
    // The month is checked before daysInMonth() uses it as an index. 2024-02-29 passes and
    // 2023-02-29 fails, leaving `out` untouched.
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) return false;
    out = Date{y, m, d};
    return true;
}

}  // namespace Calendar
}  // namespace engine
