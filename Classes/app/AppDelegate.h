// The application object: the launch handler, and what the game does when the app goes to the
// background and comes back.
#pragma once

#include <string>

#include "engine/application.h"

// What the host asks the game to start with instead of the logo (QA and tests): a level through
// the loading scene as the level select would, or a tutorial stage as the main menu would.
struct LaunchRequest {
    int level = 0;          // 1..30, 0 = none
    int tutorialStage = 0;  // 1..3, 0 = none
};

class AppDelegate : public engine::Application {
public:
    bool launch() override;
    void didEnterBackground() override;
    void willEnterForeground() override;

    static void setLaunchRequest(const LaunchRequest& request);
    static const LaunchRequest& launchRequest();

    // The language the platform suggests for as long as the player has chosen none ("LANGUAGE"
    // not in the store), read at launch: a web host passes the browser's language ("en-US",
    // "zh-CN"); empty or an unknown tag means Chinese.
    static void setPreferredLanguage(std::string tag);
    static const std::string& preferredLanguage();
};

// The factory the platform entry points hand to engine::startRenderer.
engine::Application* createGameApplication();
