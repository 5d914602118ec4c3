// Injectable random sources and the calendar date.
//
// The game draws from two seeded streams (a uniform 32-bit source and an lrand48-compatible one);
// visual effects draw from a third so that what is drawn never changes the game's outcomes.
// Tests may queue forced values and count draws.
#pragma once

#include <cstdint>
#include <deque>
#include <random>

namespace engine {

// Uniformly distributed unsigned 32-bit numbers (mt19937: the same sequence on every platform).
class UniformRandom {
public:
    explicit UniformRandom(std::uint32_t seed = 1) { setSeed(seed); }
    void setSeed(std::uint32_t seed);
    std::uint32_t next();
    void force(std::uint32_t value) { forced_.push_back(value); }
    std::uint64_t drawCount() const { return draws_; }

private:
    std::mt19937 engine_;
    std::deque<std::uint32_t> forced_;
    std::uint64_t draws_ = 0;
};

// POSIX lrand48: X(n+1) = (0x5DEECE66D * X(n) + 0xB) mod 2^48, result X >> 17 (31 bits),
// seeded like srand48 (high 32 bits = seed, low 16 bits = 0x330E).
class Lrand48 {
public:
    explicit Lrand48(long seed = 0) { setSeed(seed); }
    void setSeed(long seed);
    long next();
    void force(long value) { forced_.push_back(value); }
    std::uint64_t drawCount() const { return draws_; }

private:
    std::uint64_t state_ = 0;
    std::deque<long> forced_;
    std::uint64_t draws_ = 0;
};

struct Date {
    int year = 1970;
    int month = 1;  // 1-12
    int day = 1;    // 1-31
};

namespace Random {
UniformRandom& game();   // guards, bosses, lottery
Lrand48& gameLrand48();  // the boss's random turn
UniformRandom& visual(); // particles and other effects
// Seeds all three streams from one number (the host's --seed).
void seedAll(std::uint32_t seed);
}  // namespace Random

namespace Calendar {
// The local date, or the injected one when set.
Date today();
void setFixedDate(const Date& date);
void clearFixedDate();
// Parses "YYYY-MM-DD"; false on anything else (including impossible dates).
bool parseDate(const char* text, Date& out);
}  // namespace Calendar

}  // namespace engine
