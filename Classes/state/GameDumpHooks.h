// What the game adds to the host's --dump: the "level" section (every level-wide value of
// GameState.h), the "state" section (the Data record) and, for every animated figure, its action,
// frame and whether it plays.
#pragma once

// Registered when the library loads, and again by the application at launch (a static library,
// as in the browser build, links this file only because of that call); registering again only
// re-registers the same hooks in their places.
void registerGameDumpHooks();
