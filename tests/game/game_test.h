// The set-up the game tests share: captured log lines (not printed, emptied), the real resources, a
// fresh store in a temporary folder named after the test, and the Data record at its defaults.
// A test class derives from GameTest and calls GameTest::SetUp() first and GameTest::TearDown()
// last (after its runtime has shut down), or lets them run as they are.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "state/Data.h"
#include "engine/files.h"
#include "engine/kvstore.h"
#include "engine/log.h"
#include "engine/random.h"

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        engine::clearCapturedLog();
        engine::Files::setResourceRoot(SP_RESOURCE_ROOT);
        dir_ = std::filesystem::temp_directory_path() /
               ("sp_game_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        openFreshStore();
    }

    void TearDown() override {
        engine::Calendar::clearFixedDate();
        engine::KeyValueStore::shared().close();
        std::filesystem::remove_all(dir_);
    }

    // An empty store in the test's folder and the Data record at its defaults, as a first start.
    void openFreshStore() {
        engine::KeyValueStore::shared().close();
        std::filesystem::remove_all(dir_);
        ASSERT_TRUE(engine::KeyValueStore::shared().open(dir_.string())) << dir_;
        Data::shareData()->init();
    }

    // TODAY is the date the game sees, and the save checked in on it already (DAYS in a row), so no
    // screen opens the daily reward.
    static void checkedInOn(const engine::Date& today, int days) {
        engine::Calendar::setFixedDate(today);
        engine::KeyValueStore& store = engine::KeyValueStore::shared();
        store.setInteger("YEAR", today.year);
        store.setInteger("MONTH", today.month);
        store.setInteger("DAY", today.day);
        store.setInteger("dd", days);
    }

    std::filesystem::path dir_;
};
