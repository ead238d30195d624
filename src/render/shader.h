// shader.h - GL programs built from a vertex and a fragment source file.
//
// Nothing here stops the program: a file that cannot be read, a stage that
// does not compile and a program that does not link are printed to standard
// output and the Shader is still made (programId -1 when a file could not be
// read). Uniform locations are looked up on every set, never cached.
// Called by main at start-up and by the passes every frame, on the thread
// that holds the GL context.
#pragma once

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

// The whole text file as a NUL-terminated heap buffer the caller frees, or
// null after a message.
char* readTxtFile(const char* path);

// 0 when the shader compiled; 1 after printing its log.
int compileShader(int shader);

// Attaches both shaders and links. 0 when it linked; 1 after printing its log.
int linkProgram(int vertexShader, int fragmentShader, int program);

class Shader {
public:
    int programId;

    Shader(const char* vertexPath, const char* fragmentPath);
    void use();
    // Value first, name second; each acts on the program currently in use.
    void setInt(int value, const char* name);
    void setFloat(float value, const char* name);
    void setMat3(glm::mat3 value, const char* name);
    void setMat4(glm::mat4 value, const char* name);
};
