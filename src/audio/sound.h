// sound.h - asks the audio engine to play a sound file, fire and forget.
//
// Only a regular file is handed to the engine. Nothing here prints or stops
// the game: a sound that is missing, is not a regular file or cannot be
// decoded is simply not heard. The result says which, for tests; the game
// ignores it. Called on the main thread by Bird::flap and by the frame
// (frame.cpp) for the collision events.
//
// Why only regular files: the engine opens the file on the calling thread,
// so a FIFO or a device in a sound's place would block the frame loop until
// something wrote to it.
#pragma once

#include <miniaudio.h>

ma_result playSound(ma_engine* engine, const char* path);
