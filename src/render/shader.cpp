// shader.cpp - reading, compiling and linking shader sources.
#include "render/shader.h"

#include <cstdio>
#include <cstdlib>

#include "render/gl.h"

char* readTxtFile(const char* path)
{
    // Text mode: on Windows CR LF arrives as LF and fewer bytes than measured.
    FILE* file = fopen(path, "r");
    long length = -1;
    if (file && fseek(file, 0, SEEK_END) == 0) length = ftell(file);
    if (!file || length < 0) {  // an unmeasurable file cannot be loaded either
        if (file) fclose(file);
        printf("Could not load text file with name '%s'\n", path);
        return nullptr;
    }
    char* text = static_cast<char*>(malloc(static_cast<size_t>(length) + 1));
    if (!text) {
        fclose(file);
        printf("Memory allocation failed\n");
        return nullptr;
    }
    rewind(file);
    size_t got = fread(text, 1, static_cast<size_t>(length), file);
    fclose(file);
    text[got] = '\0';
    return text;
}

namespace {

// A compile or link step's result: 0 when it succeeded; 1 after printing
// its heading and its log. GL gives the log's length, then fills it; one
// byte more than GL asks for, so an empty log still prints as "".
template <typename GetParameter, typename GetLog>
int stepResult(GLuint id, GLenum statusName, GetParameter getParameter, GetLog getLog, const char* heading)
{
    GLint status = 0;
    getParameter(id, statusName, &status);
    if (status != 0) return 0;
    GLint logLength = 0;
    getParameter(id, GL_INFO_LOG_LENGTH, &logLength);
    char* log = static_cast<char*>(calloc(static_cast<size_t>(logLength) + 1, 1));
    if (log) getLog(id, logLength, nullptr, log);
    printf("%s Log is as follows:\n\n%s\n", heading, log ? log : "");
    free(log);
    return 1;
}

}  // namespace

int compileShader(int shader)
{
    const GLuint id = static_cast<GLuint>(shader);
    glCompileShader(id);
    return stepResult(id, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, "Shader compilation failed.");
}

int linkProgram(int vertexShader, int fragmentShader, int program)
{
    const GLuint id = static_cast<GLuint>(program);
    glAttachShader(id, static_cast<GLuint>(vertexShader));
    glAttachShader(id, static_cast<GLuint>(fragmentShader));
    glLinkProgram(id);
    return stepResult(id, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, "Shader program linking failed.");
}

Shader::Shader(const char* vertexPath, const char* fragmentPath)
{
    char* vertexSource = readTxtFile(vertexPath);
    if (!vertexSource) {
        printf("Could not load vertex shader");
        programId = -1;
        return;
    }
    char* fragmentSource = readTxtFile(fragmentPath);
    if (!fragmentSource) {
        printf("Could not load fragment shader");
        free(vertexSource);
        programId = -1;
        return;
    }

    const GLuint vertexShader = glCreateShader(GL_VERTEX_SHADER);
    const GLuint fragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(vertexShader, 1, &vertexSource, nullptr);
    glShaderSource(fragmentShader, 1, &fragmentSource, nullptr);
    // A failed stage is already reported; linking will fail and report too.
    compileShader(static_cast<int>(vertexShader));
    compileShader(static_cast<int>(fragmentShader));
    free(vertexSource);
    free(fragmentSource);

    programId = static_cast<int>(glCreateProgram());
    linkProgram(static_cast<int>(vertexShader), static_cast<int>(fragmentShader), programId);
}

void Shader::use()
{
    glUseProgram(static_cast<GLuint>(programId));
}

void Shader::setInt(int value, const char* name)
{
    glUniform1i(glGetUniformLocation(static_cast<GLuint>(programId), name), value);
}

void Shader::setFloat(float value, const char* name)
{
    glUniform1f(glGetUniformLocation(static_cast<GLuint>(programId), name), value);
}

void Shader::setMat3(glm::mat3 value, const char* name)
{
    glUniformMatrix3fv(glGetUniformLocation(static_cast<GLuint>(programId), name), 1, GL_FALSE, &value[0][0]);
}

void Shader::setMat4(glm::mat4 value, const char* name)
{
    glUniformMatrix4fv(glGetUniformLocation(static_cast<GLuint>(programId), name), 1, GL_FALSE, &value[0][0]);
}
