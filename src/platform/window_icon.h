// window_icon.h - the aircraft's icon on the game's window, where the
// window itself carries it: X11, where docks, panels and alt-tab read it
// from the window (_NET_WM_ICON). Elsewhere the desktop already has it:
// Wayland from the desktop entry, Windows from the program's resources, the
// browser from the page.
//
// The pixels are built into the program at build time by skyhop-icon, from
// the aircraft model, as the package's icons are: nothing is read at run
// time, and nothing can fail. Called by openGameWindow once the window is
// made; prints nothing.
#pragma once

struct GLFWwindow;

#ifdef SKYHOP_WINDOW_ICON
void showWindowIcon(GLFWwindow* window);
#else
inline void showWindowIcon(GLFWwindow*) {}
#endif
