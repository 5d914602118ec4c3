/*
 * Checks how the shared game record loads from and saves to the key-value store, and how counts
 * are kept in range. Data starts with construction values, readData replaces them with stored
 * values or load defaults, and saveData writes the fields back, while level ratings go to the
 * store directly through static functions. StockCount supplies the limit applied on loading and
 * the addition that stops there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <climits>
#include <string>

#include <unistd.h>

#include "game/game_test.h"
#include "state/Data.h"
#include "state/StockCount.h"
#include "engine/kvstore.h"
#include "engine/log.h"

namespace {

// The store and the record fresh for every test (GameTest).
class DataTest : public GameTest {};

// A record that has not been loaded is far richer than a new player's: 100000 inner force and 30
// open levels against 0 and 1. Code that wants a new game's values has to call readData first.
TEST_F(DataTest, ConstructionValuesDifferFromLoadDefaults) {
    Data* d = Data::shareData();
    EXPECT_EQ(d->neili, 100000);
    EXPECT_EQ(d->passGuan, 30);
    EXPECT_EQ(d->relive, 10);
    EXPECT_FALSE(d->isJiaoxue);
    EXPECT_EQ(d->mapName, "map_1.tmx");
    EXPECT_FLOAT_EQ(d->levelTime, 121.0f);

    d->readData();
    EXPECT_TRUE(d->isJiaoxue);
    EXPECT_EQ(d->jiaoxueStep, 1);
    EXPECT_EQ(d->passGuan, 1);
    EXPECT_EQ(d->neili, 0);
    EXPECT_EQ(d->relive, 3);
    EXPECT_EQ(d->feibNum, 3);
    EXPECT_EQ(d->bishaNum, 3);
    EXPECT_EQ(d->jiasuNum, 1);
    EXPECT_EQ(d->yinNum, 1);
    EXPECT_EQ(d->huNum, 1);
    EXPECT_EQ(d->jiasuGrade + d->yinGrade + d->huGrade, 3);
    EXPECT_EQ(d->controlModel, 1);
    EXPECT_TRUE(engine::KeyValueStore::shared().allKeys().empty()) << "reading must not write";
}

// Both directions are checked because loading and saving each turn a value other than 1 into 2.
// The out-of-range value is put back into the field before saving, so the load cannot have
// corrected it.
TEST_F(DataTest, ControlModeOtherThanOneReadsAndSavesAsTwo) {
    engine::KeyValueStore& store = engine::KeyValueStore::shared();
    for (int stored : {0, 2, 3, -1}) {
        store.setInteger("PCONTROLMODEL", stored);
        Data::shareData()->readData();
        EXPECT_EQ(Data::shareData()->controlModel, 2) << stored;
        Data::shareData()->controlModel = stored;
        Data::shareData()->saveData();
        EXPECT_EQ(store.getInteger("PCONTROLMODEL", 0), 2) << stored;
    }
}

TEST_F(DataTest, SavedFieldsRoundTripThroughAReopenedStore) {
    Data* d = Data::shareData();
    d->readData();
    d->neili = 1234;
    d->passGuan = 7;
    d->isJiaoxue = false;
    d->huGrade = 4;
    d->saveData();
    Data::saveAllStars(7, 2);

    // Closing and reopening makes the values come from the saved file. init then clears the record
    // in memory, since otherwise readData could fail unnoticed behind the old values.
    engine::KeyValueStore::shared().close();
    ASSERT_TRUE(engine::KeyValueStore::shared().open(dir_.string()));
    d->init();
    d->readData();
    EXPECT_EQ(d->neili, 1234);
    EXPECT_EQ(d->passGuan, 7);
    EXPECT_FALSE(d->isJiaoxue);
    EXPECT_EQ(d->huGrade, 4);
    EXPECT_EQ(Data::readAllStars(7), 2);
    EXPECT_EQ(Data::readAllStars(8), 0);
    // Loading and reading ratings must not cause a write to the reopened store.
    EXPECT_EQ(engine::KeyValueStore::shared().flushCount(), 0);
}

// A hand-edited or damaged save: negative counts read as 0 and counts beyond the limit as the
// limit, each with a line naming the key, so that no later addition can overflow.
TEST_F(DataTest, StoredCountsReadWithinZeroToTheLimit) {
    engine::KeyValueStore& store = engine::KeyValueStore::shared();
    const std::pair<const char*, int Data::*> counts[] = {
        {"NEILI", &Data::neili},     {"RELIVE", &Data::relive}, {"FEIBNUM", &Data::feibNum},
        {"BISHANUM", &Data::bishaNum}, {"HUNUM", &Data::huNum},   {"YINNUM", &Data::yinNum},
        {"JIASUNUM", &Data::jiasuNum},
    };
    const std::pair<int, int> cases[] = {
        {-1, 0}, {INT_MIN, 0}, {INT_MAX, StockCount::kMax}, {StockCount::kMax, StockCount::kMax}, {42, 42}, {0, 0},
    };
    for (const auto& [key, field] : counts) {
        for (const auto& [stored, read] : cases) {
            SCOPED_TRACE(std::string(key) + " " + std::to_string(stored));
            // Cleared for each pair, so a line found below was logged by this load.
            engine::clearCapturedLog();
            store.setInteger(key, stored);
            Data::shareData()->readData();
            EXPECT_EQ(Data::shareData()->*field, read);
            // A line is expected only when the value had to change. The limit itself, 42 and 0
            // load silently.
            const bool repaired = stored != read;
            EXPECT_EQ(engine::logContains(std::string("\"") + key + "\" holds " + std::to_string(stored)), repaired);
        }
    }
}

// The sum has to be formed in a type wider than int: INT_MAX plus INT_MAX is 4294967294 before it
// is cut to the limit. At the other end 3 - 10 gives -7 and becomes 0.
TEST(StockCountTest, AdditionsStayWithinZeroToTheLimit) {
    const struct {
        int count;
        long long amount;
        int sum;
    } cases[] = {
        {0, 4, 4},
        {StockCount::kMax - 1, 100, StockCount::kMax},
        {StockCount::kMax, 1, StockCount::kMax},
        {INT_MAX, INT_MAX, StockCount::kMax},
        {3, -10, 0},
        {INT_MIN, 1, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(StockCount::add(c.count, c.amount), c.sum) << c.count << " + " << c.amount;
}

}  // namespace
