/*
 * Turns OpenGL error codes into time-stamped log lines. checkGLErrors polls an error query until
 * it reports GL_NO_ERROR or the per-frame limit is reached, and looks each code up in a fixed
 * table of printf formats.
 */
#include "app/CheckGLErrors.h"

#include "core/Logger.h"

namespace {
struct GLErrorText {
    GLenum error;
    const char* format;
};

const GLErrorText errorTexts[] = {
    {GL_INVALID_ENUM,
     "%f GL_INVALID_ENUM - An unacceptable value is specified for an enumerated argument. The offending function is "
     "ignored, having no side effect other than to set the error flag."},
    {GL_INVALID_VALUE,
     "%f GL_INVALID_VALUE - A numeric argument is out of range. The offending function is ignored, having no side "
     "effect other than to set the error flag."},
    {GL_INVALID_OPERATION,
     "%f GL_INVALID_OPERATION - The specified operation is not allowed in the current state. The offending function "
     "is ignored, having no side effect other than to set the error flag."},
    {GL_STACK_OVERFLOW,
     "%f GL_STACK_OVERFLOW - This function would cause a stack overflow. The offending function is ignored, having "
     "no side effect other than to set the error flag."},
    {GL_STACK_UNDERFLOW,
     "%f GL_STACK_UNDERFLOW - This function would cause a stack underflow. The offending function is ignored, having "
     "no side effect other than to set the error flag."},
    {GL_OUT_OF_MEMORY,
     "%f GL_OUT_OF_MEMORY - There is not enough memory left to execute the function. The state of OpenGL is "
     "undefined, except for the state of the error flags, after this error is recorded."},
};

const char* const unknownErrorFormat = "%f - UNKNOWN OPENGL ERROR ENUM";

// A linear search over the table; a code not in it gets the unknown format, which still takes the
// time as its one %f.
const char* errorFormat(GLenum error)
{
    for (const GLErrorText& text : errorTexts)
        if (text.error == error)
            return text.format;
    return unknownErrorFormat;
}

// Wraps glGetError as a plain function pointer so that the one-argument form can reuse the polling
// loop.
GLenum queryGLError()
{
    return glGetError();
}
} // namespace

void checkGLErrors(float time)
{
    checkGLErrors(time, queryGLError);
}

void checkGLErrors(float time, GLenum (*getError)())
{
    for (int count = 0; count < MAX_GL_ERRORS_PER_FRAME; ++count) {
        GLenum error = getError();
        if (error == GL_NO_ERROR)
            return;
        // Every format takes exactly one %f, which is filled with the time widened to double.
        Logger::instance->printf(errorFormat(error), double(time));
    }
}
