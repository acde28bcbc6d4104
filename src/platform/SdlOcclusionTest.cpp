// The HP occlusion test on ARB occlusion queries: one query object per
// enable, its sample count read back when the test is disabled.
#include "platform/OcclusionTest.h"

#include "platform/SdlVideo.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

namespace platform {

namespace {

// Entry points of GL_ARB_occlusion_query, looked up once. looked stays true after the first
// attempt even if some of them were not found.
struct QueryFunctions {
    PFNGLGENQUERIESARBPROC gen = nullptr;
    PFNGLDELETEQUERIESARBPROC remove = nullptr;
    PFNGLBEGINQUERYARBPROC begin = nullptr;
    PFNGLENDQUERYARBPROC end = nullptr;
    PFNGLGETQUERYOBJECTUIVARBPROC result = nullptr;
    bool looked = false;
};

QueryFunctions queries;
// The query in flight while the test is enabled, 0 otherwise. anyPassed collects results over
// enable and disable pairs until occlusionTestResult reads and clears it.
GLuint activeQuery = 0;
bool anyPassed = false;
std::string extensionString;

template <class F>
void lookUp(F& function, const char* name)
{
    function = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

// Resolves the five functions on first use and returns the kept results on every later call.
const QueryFunctions& functions()
{
    if (!queries.looked) {
        queries.looked = true;
        lookUp(queries.gen, "glGenQueriesARB");
        lookUp(queries.remove, "glDeleteQueriesARB");
        lookUp(queries.begin, "glBeginQueryARB");
        lookUp(queries.end, "glEndQueryARB");
        lookUp(queries.result, "glGetQueryObjectuivARB");
    }
    return queries;
}

} // namespace

bool occlusionTestSupported()
{
    // Without a current context this answers false before any lookup is attempted.
    if (!SDL_GL_GetCurrentContext())
        return false;
    if (!SDL_GL_ExtensionSupported("GL_ARB_occlusion_query"))
        return false;
    const QueryFunctions& f = functions();
    return f.gen && f.remove && f.begin && f.end && f.result;
}

void setOcclusionTest(bool enabled)
{
    const QueryFunctions& f = functions();
    if (!f.gen || !f.remove || !f.begin || !f.end || !f.result)
        return;
    if (enabled && !activeQuery) {
        f.gen(1, &activeQuery);
        f.begin(GL_SAMPLES_PASSED_ARB, activeQuery);
    } else if (!enabled && activeQuery) {
        f.end(GL_SAMPLES_PASSED_ARB);
        // Reading GL_QUERY_RESULT waits until the count is available, so disabling the test waits
        // for the GPU.
        GLuint samples = 0;
        f.result(activeQuery, GL_QUERY_RESULT_ARB, &samples);
        f.remove(1, &activeQuery);
        activeQuery = 0;
        // Results of several spans are ORed: one passing span is enough for a true result.
        anyPassed = anyPassed || samples > 0;
    }
}

bool occlusionTestResult()
{
    bool passed = anyPassed;
    anyPassed = false;
    return passed;
}

// Returns the driver's extension string with GL_HP_occlusion_test added when only the emulation
// provides it. The pointer stays valid until the next call rebuilds the string. Null when
// glGetString gives null.
const char* glExtensionString()
{
    const char* driver = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!driver)
        return nullptr;
    extensionString = driver;
    if (!SDL_GL_ExtensionSupported("GL_HP_occlusion_test") && occlusionTestSupported())
        extensionString += " GL_HP_occlusion_test";
    return extensionString.c_str();
}

} // namespace platform
