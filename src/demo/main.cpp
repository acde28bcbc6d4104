#include "demo/DemoApp.h"
#include "platform/FreedMemory.h"

int main(int, char**)
{
    platform::keepFreedMemory();
    int result;
    bool failed;
    {
        DemoApp app;
        result = app.run(nullptr, nullptr, "", 1);
        failed = app.startFailed();
    }
    // run returns 0 in every case; a window, a context or a start-up that failed fails the program.
    return failed ? 1 : result;
}
