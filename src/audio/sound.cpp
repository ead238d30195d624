// sound.cpp - fire-and-forget sound requests, regular files only.
#include "audio/sound.h"

#include <sys/stat.h>

ma_result playSound(ma_engine* engine, const char* path)
{
    // stat never opens the file, so it cannot block on a FIFO.
    struct stat info;
    if (stat(path, &info) != 0) return MA_DOES_NOT_EXIST;
    if (!S_ISREG(info.st_mode)) return MA_INVALID_FILE;
    return ma_engine_play_sound(engine, path, nullptr);
}
