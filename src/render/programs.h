// programs.h - the game's six shader programs and the source files each is
// built from, named here once for the game, skyhop-still and the bare loop.
//
// Building cannot fail outwardly: a file that cannot be read, a stage that
// does not compile and a program that does not link are printed by the
// Shader constructor, and start-up goes on with that program (as a modder
// editing the shader files expects). Called once at start-up, with the GL
// context current.
#pragma once

#include "render/shader.h"

// The programs, in the order they are built. debugShader and runway are
// built though no pass draws with them (runway still gets its projection):
// their files must exist and build, or their messages are printed.
struct Programs {
    Shader plane;
    Shader shadow;
    Shader tower;
    Shader debugShader;
    Shader textShader;
    Shader runway;
};

struct ShaderFiles {
    const char* vertex;
    const char* fragment;
};

constexpr int programCount = 6;
// In the order of Programs' fields.
constexpr ShaderFiles programFiles[programCount] = {
    {"./assets/shaders/plane.vs", "./assets/shaders/plane.fs"},
    {"./assets/shaders/shadow.vs", "./assets/shaders/shadow.fs"},
    {"./assets/shaders/tower.vs", "./assets/shaders/tower.fs"},
    {"./assets/shaders/debugShader.vs", "./assets/shaders/debugShader.fs"},
    {"./assets/shaders/textShader.vs", "./assets/shaders/textShader.fs"},
    {"./assets/shaders/runway.vs", "./assets/shaders/runway.fs"},
};

// Builds the six in order; after each, built(its index) if given (the
// browser's start-up gives the page its turn between them).
Programs buildPrograms(void (*built)(int index) = nullptr);
