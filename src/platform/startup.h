// startup.h - the steps of start-up, as the browser's page sees them.
//
// Desktop: nothing; start-up runs straight through. Browser: after each step
// the game tells the page how far start-up has come (its progress through
// "Starting…") and, once start-up has held the page for a long task's
// time, gives it its turn, so that start-up never holds the page for long:
// it paints and answers in between. The order of start-up is main's; this
// only marks its steps. Cannot fail. Called by main.
#pragma once

enum class StartupStep {
    Window,         // the window and its GL context
    PlaneProgram,   // the programs, one step each: compiling one takes a
    ShadowProgram,  // few tenths of a second on a slow phone
    TowerProgram,
    DebugProgram,
    TextProgram,
    RunwayProgram,
    Models,
    Texture,
    ShadowMap,
    Sound,          // the desktop's; the browser starts it at the first press
    count
};

#ifdef __EMSCRIPTEN__
void startupStepDone(StartupStep step);
#else
inline void startupStepDone(StartupStep) {}
#endif
