// The node tags of a level: the one place their numbers are written. The level builds its nodes
// with them, and the hazards, skills, guards, bosses, the application object and the autoplayer
// find them by them. Children of the map unless marked "layer" (a child of the Game layer).
// The values are fixed: saves of the tutorial, dumps, tests and the autoplayer read them.
#pragma once

// A class that derives from LevelTags (Game, Skills, the guards' helpers) names them without the
// prefix, as Game::kTagPlayer.
struct LevelTags {
    enum Tag : int {
        kTagLevelScene = 1000,       // the scene the loading scene builds for a level, holding Game
        kTagGame = 1010,             // the Game layer in its scene
        kTagControlLayer = 2020,     // layer
        kTagPlayer = 666,            // the ninja
        kTagFeibiao = 888,           // her dart
        kTagDoor = 777,              // the escape steps
        kTagZhishi = 105,            // the tap marker, the tutorial's pointer hand
        kTagJiaoxueArrow = 106,
        kTagLeijieMark = 101,        // the thunder strike's dark mask
        kTagBossInKill = 999,
        kTagBossKilled = 5000,
        kTagGuard = 555,
        kTagGuardCandidate = 556,    // a guard being created, until it is placed
        kTagCsdoor1 = 1001,          // the teleport doors; door n is kTagCsdoor1 + n - 1
        kTagCsdoor2 = 1002,
        kTagBossRing = 3004,
        kTagGuardRing = 2000,
        kTagTrapArrow = 5004,        // an arrow launcher's arrow
        kTagBossXuanyun = 5007,
        kTagDeathOverlay = 5009,
        kTagCszArrow = 5011,         // the teleport hint's arrow
        kTagJiaoxueMask = 5012,
        kTagBossBlood = 5013,        // child of a boss
        kTagRocker = 44,             // layer
        kTagAlertIcon = 103,         // layer
        kTagWarningLayer = 104,      // layer
        kTagAlertBar = 222,          // layer
        kTagClock = 333,             // layer
        kTagClockFrame = 334,        // layer
        kTagFailLayer = 1240,        // layer
        kTagTipLabel = 5008,         // layer
        kTagDeathParticles = 5010,   // layer
        kTagJinengPre = 111,         // layer
        kTagPlayerRing = 3003,       // child of the player: her glow ring of the level intro
        kTagHazardRing = 3005,       // child of the hazard a level introduces
        kTagBossArrow = 3006,        // the arrow over the first boss
        kTagSkillArrow = 3007,       // layer: the arrow over the skill button being taught
    };
};
