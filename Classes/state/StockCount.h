// Counts the save keeps (inner force, darts, skill uses, revives, login days): every addition to
// one goes through here, so a hand-edited or very old save can never overflow an int.
#pragma once

namespace StockCount {

// Far below INT_MAX, so no single prize, reward or pack can step over the int limit, and still
// more than any player collects.
constexpr int kMax = 999999999;

// count + amount, kept within 0 .. kMax.
int add(int count, long long amount);

// A stored count as the game may use it: a negative one reads as 0 and one above kMax as kMax,
// each with a log line naming the key.
int fromStore(const char* key, int stored);

}  // namespace StockCount
