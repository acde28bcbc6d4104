#include "app/Application.h"
#include "core/Logger.h"

#include <GL/gl.h>

namespace {
// The shell on its own until the demo itself stands on it.
class ShellApp : public Application {
public:
    ShellApp() { setSettings(AppSettings("Demo", 640, 480, 32, 32, 8, 0, false, true)); }

    bool init() override { return true; }

    bool shutdown() override
    {
        Logger::instance->printf("shutdown");
        return true;
    }

    void render() override
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    void update(float) override {}
    void resize(int, int) override {}
};
} // namespace

int main(int, char**)
{
    ShellApp app;
    int result = app.run(nullptr, nullptr, "", 1);
    // run returns 0 in every case; a window or context that could not be made fails the program.
    return app.startFailed() ? 1 : result;
}
