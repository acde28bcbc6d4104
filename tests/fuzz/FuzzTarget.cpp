#include "FuzzTarget.h"

#include "support/GLTestContext.h"

#include <cstdlib>
#include <fstream>

namespace {
// Message boxes go to standard error instead of waiting for a click.
struct Headless {
    Headless() { setenv("DEMO_HEADLESS", "1", 0); }
} headless;
}

namespace fuzz {

bool makeGLCurrent()
{
    GLTestContext& context = GLTestContext::get();
    if (!context.ok)
        return false;
    context.makeCurrent();
    return true;
}

std::string writeFile(const std::string& name, const std::string& bytes)
{
    std::ofstream(name, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
    return name;
}

} // namespace fuzz
