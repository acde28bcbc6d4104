/*
 * Helpers for the GTK dialogs: a headless switch read from the environment, a one-time GTK start
 * whose outcome is remembered, and an event drain.
 */
#include "platform/GtkSession.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <cstring>

namespace platform {

bool isHeadless()
{
    const char* value = std::getenv("DEMO_HEADLESS");
    return value && std::strcmp(value, "1") == 0;
}

bool ensureGtk()
{
    static int state = 0; // 0 not tried, 1 running, -1 failed
    // A failed start is not retried, so later calls return false at once.
    if (state == 0)
        state = gtk_init_check(nullptr, nullptr) ? 1 : -1;
    return state == 1;
}

void flushGtkEvents()
{
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
}

} // namespace platform
