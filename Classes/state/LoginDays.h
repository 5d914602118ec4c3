// The daily-login bookkeeping shared by the level select and the loading scene: calendar day
// numbers and the once-a-day check that counts consecutive days and decides whether a reward is due.
#pragma once

namespace LoginDays {

// Rewards are paid for the first this many counted days only.
inline constexpr int kRewardedDays = 5;

// Days from the start of year 1 (proleptic Gregorian) to the date; all zeros give 0. Out-of-range
// months and days (a hand-edited save) are summed as they are, without looping over absurd years.
long long timeSum(int year, int month, int day);
// timeSum(y1, m1, d1) - timeSum(y2, m2, d2): calendar days from the second date to the first.
long long timeSumNum(int y1, int m1, int d1, int y2, int m2, int d2);

// Today's check against the stored "YEAR"/"MONTH"/"DAY"/"dd": a first check or one on the day
// after the stored date counts one more day; any other (same day, a gap, a clock set back) leaves
// the count. Stores today and the count, flushes, and sets the record's loginDays and isAwardsDay.
// Returns the count.
int check();

}  // namespace LoginDays
