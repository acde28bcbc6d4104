/*
 * Shows a modal message with a single OK button through GTK, or writes it as one line to standard
 * error when the environment asks for headless running or GTK cannot start. The dialog blocks
 * until it is dismissed, then it is destroyed and pending events are run so that it leaves the
 * screen before the call returns.
 */
#include "platform/MessageBox.h"

#include "platform/GtkSession.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <string>

namespace platform {

namespace {
// One line: line breaks of the text are shown as "\n".
void writeToStandardError(const char* caption, const char* text)
{
    std::string line = "MESSAGEBOX [";
    line += caption;
    line += "] ";
    // Carriage returns are dropped and newlines are escaped, so caption "Error" and text "a\r\nb"
    // print as MESSAGEBOX [Error] a\nb.
    for (const char* c = text; *c; ++c) {
        if (*c == '\n')
            line += "\\n";
        else if (*c != '\r')
            line += *c;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

GtkMessageType messageType(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return GTK_MESSAGE_INFO;
    case MessageIcon::Warning: return GTK_MESSAGE_WARNING;
    case MessageIcon::Error: return GTK_MESSAGE_ERROR;
    default: return GTK_MESSAGE_OTHER;
    }
}
} // namespace

void messageBox(Window*, const char* text, const char* caption, MessageIcon icon)
{
    if (!caption)
        caption = "Error";
    if (!text)
        text = "";
    if (isHeadless() || !ensureGtk()) {
        writeToStandardError(caption, text);
        return;
    }
    // Passing the text through "%s" shows percent signs in it literally instead of reading them as
    // format directives.
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, messageType(icon), GTK_BUTTONS_OK, "%s", text);
    gtk_window_set_title(GTK_WINDOW(box), caption);
    gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    flushGtkEvents();
}

} // namespace platform
