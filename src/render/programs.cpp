// programs.cpp - the six programs, built in their order.
#include "render/programs.h"

namespace {

Shader buildOne(int index, void (*built)(int))
{
    Shader program(programFiles[index].vertex, programFiles[index].fragment);
    if (built) built(index);
    return program;
}

}  // namespace

Programs buildPrograms(void (*built)(int index))
{
    // A braced list runs its elements in order: plane first, runway last.
    return Programs{buildOne(0, built), buildOne(1, built), buildOne(2, built),
                    buildOne(3, built), buildOne(4, built), buildOne(5, built)};
}
