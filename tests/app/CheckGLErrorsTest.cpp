/*
 * Tests checkGLErrors, which asks an error query for errors, logs one line per error and stops
 * either on GL_NO_ERROR or after MAX_GL_ERRORS_PER_FRAME queries. Each line starts with the given
 * time printed to six decimals, then the error's name and a fixed description. The first three
 * tests pass fake queries that share a pending list, a cursor and a call counter in the anonymous
 * namespace. setPending resets all three, so each of these tests calls it before anything else.
 * The last test uses a real context and the one-argument call, which reads the driver's own error
 * flag.
 */
#include "app/CheckGLErrors.h"

#include "support/GLTestContext.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {
// An error query that hands out a fixed list of errors, then GL_NO_ERROR.
std::vector<GLenum> pending;
// Index of the next error listedErrors hands out; once it reaches pending.size() the query answers
// GL_NO_ERROR.
size_t nextPending = 0;
// Counts every call of either fake query, so a test can check how many times checkGLErrors asked.
int queries = 0;

GLenum listedErrors()
{
    ++queries;
    // The cursor only advances while errors remain, so after the list is drained every further
    // call yields GL_NO_ERROR.
    return nextPending < pending.size() ? pending[nextPending++] : GLenum(GL_NO_ERROR);
}

// A lost context: the query never runs dry.
GLenum endlessErrors()
{
    ++queries;
    // Every call returns an error, so the loop in checkGLErrors can end only at its own bound.
    return GL_INVALID_OPERATION;
}

void setPending(std::vector<GLenum> errors)
{
    pending = std::move(errors);
    nextPending = 0;
    // Zeroing the counter here makes each test's query count start from its own setup.
    queries = 0;
}
} // namespace

TEST(CheckGLErrors, LogsOneLineOfTheTablePerError)
{
    struct Case {
        GLenum error;
        const char* line;
    };
    // Lines longer than the log's 255 characters are cut there.
    const Case cases[] = {
        {GL_INVALID_ENUM,
         "1.500000 GL_INVALID_ENUM - An unacceptable value is specified for an enumerated argument. The offending "
         "function is ignored, having no side effect other than to set the error flag."},
        {GL_INVALID_VALUE,
         "1.500000 GL_INVALID_VALUE - A numeric argument is out of range. The offending function is ignored, having "
         "no side effect other than to set the error flag."},
        {GL_INVALID_OPERATION,
         "1.500000 GL_INVALID_OPERATION - The specified operation is not allowed in the current state. The offending "
         "function is ignored, having no side effect other than to set the error flag."},
        {GL_STACK_OVERFLOW,
         "1.500000 GL_STACK_OVERFLOW - This function would cause a stack overflow. The offending function is "
         "ignored, having no side effect other than to set the error flag."},
        {GL_STACK_UNDERFLOW,
         "1.500000 GL_STACK_UNDERFLOW - This function would cause a stack underflow. The offending function is "
         "ignored, having no side effect other than to set the error flag."},
        {GL_OUT_OF_MEMORY,
         "1.500000 GL_OUT_OF_MEMORY - There is not enough memory left to execute the function. The state of OpenGL "
         "is undefined, except for the state of the error flags, after this error is recorded."},
        {0x1234, "1.500000 - UNKNOWN OPENGL ERROR ENUM"},
    };
    std::vector<GLenum> errors;
    for (const Case& c : cases)
        errors.push_back(c.error);
    // Errors are queued in the same order as cases, so logged line i must match cases[i].
    setPending(errors);

    LogCapture capture;
    // 1.5f prints as 1.500000, the prefix every expected line starts with.
    checkGLErrors(1.5f, listedErrors);
    std::vector<std::string> logged = splitLines(capture.text());

    // The bound is per call: seven errors take one frame at most.
    ASSERT_LE(std::size(cases), size_t(MAX_GL_ERRORS_PER_FRAME));
    ASSERT_EQ(logged.size(), std::size(cases));
    for (size_t i = 0; i < logged.size(); ++i) {
        // substr(0, 255) returns a shorter line unchanged, so only the descriptions past 255
        // characters are compared cut.
        std::string expected = std::string(cases[i].line).substr(0, 255);
        EXPECT_EQ(logged[i], expected);
    }
    // Seven error queries plus one GL_NO_ERROR query that ends the loop gives eight.
    EXPECT_EQ(queries, int(std::size(cases)) + 1);
}

TEST(CheckGLErrors, StopsAfterTheBoundWhenErrorsNeverEnd)
{
    // Only the counter matters here, because endlessErrors ignores the pending list.
    setPending({});
    LogCapture capture;
    checkGLErrors(0.25f, endlessErrors);
    std::vector<std::string> logged = splitLines(capture.text());
    // Queries equal the bound and each one logged a line, so no extra query follows the last
    // logged error.
    EXPECT_EQ(queries, MAX_GL_ERRORS_PER_FRAME);
    ASSERT_EQ(logged.size(), size_t(MAX_GL_ERRORS_PER_FRAME));
    // rfind with position 0 is a starts-with test; 0.25f prints as 0.250000.
    EXPECT_EQ(logged[0].rfind("0.250000 GL_INVALID_OPERATION - ", 0), 0u) << logged[0];
}

TEST(CheckGLErrors, NoErrorLogsNothing)
{
    setPending({});
    LogCapture capture;
    checkGLErrors(3.0f, listedErrors);
    EXPECT_TRUE(splitLines(capture.text()).empty());
    // The single query answers GL_NO_ERROR, which is enough to stop.
    EXPECT_EQ(queries, 1);
}

using CheckGLErrorsGL = GLTest;

TEST_F(CheckGLErrorsGL, LogsAndClearsTheDriversError)
{
    glEnable(GLenum(0x7fff)); // not a capability
    LogCapture capture;
    checkGLErrors(2.0f);
    std::vector<std::string> logged = splitLines(capture.text());
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].rfind("2.000000 GL_INVALID_ENUM - ", 0), 0u) << logged[0];
    // The driver's flag is clear afterwards, showing that checkGLErrors consumed the error instead
    // of only reading it.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
