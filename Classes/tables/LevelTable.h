// The level table "GameData.csv" by name: one row per fact, one column per level (column 1 is
// level 1; the tutorial rows are read at the stage's column). The row numbers are written here
// only; the loading scene, the bosses and the success screen ask by name.
#pragma once

#include "tables/XCSVParse.h"

class LevelTable {
public:
    static constexpr const char* kFileName = "GameData.csv";

    // The table's rows (the first cell of each row in the file is its name).
    enum Row : int {
        kMapName = 0,        // mapName: the level's map, without ".tmx"
        kGuards = 1,         // guards
        kPatrolPoints = 2,   // patrolPoints
        kRewardFirst = 3,    // rewardFirst: inner force for the first clear
        kRewardAgain = 4,    // rewardAgain: inner force for a later clear
        kBossKind = 5,       // bossKind: 1..4
        kTutorialMap = 6,    // tutorialMap, at the stage's column
        kTutorialGuards = 7, // tutorialGuards
        kTutorialPatrol = 8, // tutorialPatrol
        kCameras = 9,        // cameras
        kCurrents = 10,      // current
        kSpikes = 11,        // spikes
        kLasers = 12,        // lasers
        kEggs = 13,          // eggs
        kArrows = 14,        // arrows
        kBosses = 15,        // bosses: 1 or 2
        kAlarmStep = 16,     // alarmStep: a guard's step while the alarm runs
        kStepTime = 18,      // stepTime: a guard's step on patrol
        kChaseTime = 19,     // chaseTime: how long a guard chases
    };

    // Reads the table (a missing file logs and leaves it empty: every cell reads as empty or 0).
    LevelTable();

    const XCSVParse& cells() const { return table_; }
    // A cell as a number, converted as every table cell is (csvCellToInt).
    int integer(Row row, int column) const { return csvCellToInt(table_.getData(row, column)); }

private:
    XCSVParse table_;
};
