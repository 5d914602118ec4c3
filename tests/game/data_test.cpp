/*
 * Checks how the shared Data object and the key-value store exchange saved values. Both are shared
 * by the whole process, so each test opens a store in its own temporary folder and then resets
 * Data. The tests tell three sets of values apart: those set by init, the defaults a read gives
 * for absent keys, and those really saved.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "Data.h"
#include "engine/kvstore.h"
#include "engine/log.h"

namespace {

class DataTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        dir_ = std::filesystem::temp_directory_path() /
               ("sp_data_" + std::to_string(::getpid()) + "_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir_);
        ASSERT_TRUE(engine::KeyValueStore::shared().open(dir_.string()));
        // Wipes what an earlier test left in the shared object; without it the construction values
        // could not be checked.
        Data::shareData()->init();
    }
    void TearDown() override {
        engine::KeyValueStore::shared().close();
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
};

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
    // The defaults come from the read itself, so an empty store must still hold no keys.
    EXPECT_TRUE(engine::KeyValueStore::shared().allKeys().empty()) << "reading must not write";
}

TEST_F(DataTest, ControlModeOtherThanOneReadsAndSavesAsTwo) {
    engine::KeyValueStore& store = engine::KeyValueStore::shared();
    for (int stored : {0, 2, 3, -1}) {
        store.setInteger("PCONTROLMODEL", stored);
        Data::shareData()->readData();
        EXPECT_EQ(Data::shareData()->controlModel, 2) << stored;
        // Puts the raw value back in memory, since the read has already turned it into 2; the save
        // must convert it on its own.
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

    engine::KeyValueStore::shared().close();
    ASSERT_TRUE(engine::KeyValueStore::shared().open(dir_.string()));
    // Resets the fields in memory (neili back to 100000), so the 1234 found below can only come
    // from the reopened store.
    d->init();
    d->readData();
    EXPECT_EQ(d->neili, 1234);
    EXPECT_EQ(d->passGuan, 7);
    EXPECT_FALSE(d->isJiaoxue);
    EXPECT_EQ(d->huGrade, 4);
    EXPECT_EQ(Data::readAllStars(7), 2);
    EXPECT_EQ(Data::readAllStars(8), 0);
    EXPECT_EQ(engine::KeyValueStore::shared().flushCount(), 0);
}

}  // namespace
