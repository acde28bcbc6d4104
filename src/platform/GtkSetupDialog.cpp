/*
 * Builds modal dialogs from static templates given in dialog units, places each GTK widget at a
 * fixed position, and drives them through a procedure that receives messages. dialogBox makes the
 * window, sends DLG_INITDIALOG, then runs a GLib main loop until endDialog quits it. Button
 * clicks, Escape and window close reach the procedure as DLG_COMMAND through Dialog::command,
 * which stops forwarding once the dialog has ended. While the dialog runs, SIGINT and SIGTERM are
 * caught and polled every 50 ms, and either one ends the dialog with DIALOG_INTERRUPTED. The item
 * functions find controls by their template id.
 */
#include "platform/SetupDialog.h"

#include "platform/GtkSession.h"

#include <gtk/gtk.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

namespace platform {

namespace {
enum class ControlKind {
    Label,
    ComboBox,
    CheckBox,
    EdgedLabel,
    PushButton,
};

// One control of a template, in dialog units.
struct ControlTemplate {
    ControlKind kind;
    int id;
    const char* text;
    int x, y, width, height;
};

struct DialogTemplate {
    int id;
    int width, height;
    const ControlTemplate* controls;
    int controlCount;
};

// The setup dialog; the mode list's height is that of its dropped list.
const ControlTemplate setupControls[] = {
    {ControlKind::Label, -1, "Select Screen Resolution:", 5, 5, 85, 8},
    {ControlKind::ComboBox, IDC_MODELIST, "", 5, 15, 110, 90},
    {ControlKind::CheckBox, IDC_VSYNC, "VSync", 128, 17, 35, 10},
    {ControlKind::EdgedLabel, IDC_CREDITS, "", 7, 36, 108, 75},
    {ControlKind::PushButton, IDC_FULLSCREEN, "Fullscreen", 128, 67, 50, 14},
    {ControlKind::PushButton, IDC_WINDOWED, "Windowed", 128, 82, 50, 14},
    {ControlKind::PushButton, IDC_REBOOT, "Reboot", 128, 97, 50, 14},
};

// findTemplate searches this table, and dialogBox returns -1 for any id that is not listed.
const DialogTemplate templates[] = {
    {IDD_SETUP, 185, 118, setupControls, int(sizeof setupControls / sizeof setupControls[0])},
};

// Compact widgets, so that each fits the rectangle of its template.
const char* const dialogStyle =
    "* { font-family: Sans; font-size: 8pt; }\n"
    "button { padding: 0px 2px; min-height: 0px; min-width: 0px; }\n"
    "combobox button { padding: 0px 2px; min-height: 0px; }\n"
    "checkbutton { padding: 0px; min-height: 0px; }\n";

const DialogTemplate* findTemplate(int id)
{
    for (const DialogTemplate& t : templates)
        if (t.id == id)
            return &t;
    return nullptr;
}

// The CSS is added to the default screen once per process. The screen holds its own reference to
// the provider, so the local one can be released at once.
void installStyle()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, dialogStyle, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}
} // namespace

// The state of one running dialog, living on dialogBox's stack. Its address is the handle that the
// procedure and the item functions receive, so it is valid only while dialogBox runs.
struct Dialog {
    struct Control {
        int id;
        ControlKind kind;
        GtkWidget* widget;  // the button, combo box or label
        // Copies of the combo box texts, indexed in the same order as the GTK list. comboSetCurSel
        // and comboGetLBText use them for range checks and reads.
        std::vector<std::string> entries;
    };

    GtkWidget* window = nullptr;
    std::vector<Control> controls;
    DialogProc proc = nullptr;
    GMainLoop* loop = nullptr;
    bool ended = false;
    intptr_t result = 0;

    // Id -1 marks controls that nothing addresses, such as the caption label, so it never matches.
    // For other ids the first control with that id wins.
    Control* find(int id)
    {
        for (Control& c : controls)
            if (c.id == id && id != -1)
                return &c;
        return nullptr;
    }

    // After endDialog, commands from clicks or closes still queued before the loop stops are
    // dropped, so the procedure sees nothing after the end.
    void command(int id)
    {
        if (!ended)
            proc(this, DLG_COMMAND, uintptr_t(id), 0);
    }
};

namespace {
// Gives the click handler both the dialog and the button's id through the single user-data pointer
// that the signal passes.
struct ButtonTarget {
    Dialog* dialog;
    int id;
};

void onClicked(GtkButton*, gpointer data)
{
    ButtonTarget* target = static_cast<ButtonTarget*>(data);
    target->dialog->command(target->id);
}

// Escape sends the same command as the Windowed button and is consumed. Returning FALSE for any
// other key lets it reach the focused widget.
gboolean onKeyPress(GtkWidget*, GdkEventKey* event, gpointer data)
{
    if (event->keyval != GDK_KEY_Escape)
        return FALSE;
    static_cast<Dialog*>(data)->command(IDC_WINDOWED);
    return TRUE;
}

// Closing the window sends the Windowed command instead. Returning TRUE stops GTK from destroying
// the window, which dialogBox destroys itself once the loop ends.
gboolean onDelete(GtkWidget*, GdkEvent*, gpointer data)
{
    static_cast<Dialog*>(data)->command(IDC_WINDOWED);
    return TRUE;
}

// Returns the widget that the item functions act on and sets placed to the widget put into the
// fixed layout. The two are the same, except for an edged label, where the frame is placed. Each
// push button also appends its click target to targets.
GtkWidget* makeControl(const ControlTemplate& c, Dialog* dialog, std::vector<ButtonTarget>& targets, GtkWidget*& placed)
{
    GtkWidget* widget = nullptr;
    switch (c.kind) {
    case ControlKind::Label:
        widget = gtk_label_new(c.text);
        gtk_label_set_xalign(GTK_LABEL(widget), 0.0f);
        placed = widget;
        break;
    case ControlKind::ComboBox:
        widget = gtk_combo_box_text_new();
        placed = widget;
        break;
    case ControlKind::CheckBox:
        widget = gtk_check_button_new_with_label(c.text);
        placed = widget;
        break;
    case ControlKind::EdgedLabel: {
        // Plain text, no mnemonics; the frame is the edge.
        widget = gtk_label_new(c.text);
        gtk_label_set_line_wrap(GTK_LABEL(widget), TRUE);
        gtk_label_set_xalign(GTK_LABEL(widget), 0.0f);
        gtk_label_set_yalign(GTK_LABEL(widget), 0.0f);
        // The label is made 4 pixels narrower than the frame so that wrapped text stays inside its
        // border. A height of -1 lets the text decide it.
        gtk_widget_set_size_request(widget, dialogUnitsToPixelsX(c.width) - 4, -1);
        placed = gtk_frame_new(nullptr);
        gtk_frame_set_shadow_type(GTK_FRAME(placed), GTK_SHADOW_IN);
        gtk_container_add(GTK_CONTAINER(placed), widget);
        break;
    }
    case ControlKind::PushButton:
        widget = gtk_button_new_with_label(c.text);
        targets.push_back({dialog, c.id});
        placed = widget;
        break;
    }
    // -1 lets the combo box take its natural height rather than the list height from the template.
    int height = c.kind == ControlKind::ComboBox ? -1 : dialogUnitsToPixelsY(c.height);
    gtk_widget_set_size_request(placed, dialogUnitsToPixelsX(c.width), height);
    return widget;
}
// SIGINT and SIGTERM while a dialog runs: the handlers of the rest of the
// program (the window layer's) only queue a quit for a message loop that is
// not running yet, so the dialog takes the two signals itself meanwhile.
volatile std::sig_atomic_t interrupted = 0;

// Only sets the flag. pollInterrupt acts on it later from the main loop.
void onInterrupt(int)
{
    interrupted = 1;
}

// Puts onInterrupt in place for both signals on construction and restores the saved handlers on
// destruction, for the replaced signals only. Copying is disabled because a copy would restore the
// handlers twice.
class InterruptWatch {
public:
    InterruptWatch()
    {
        // Clears a flag left over from an earlier dialog, which would otherwise end this one at
        // its first poll.
        interrupted = 0;
        for (int i = 0; i < 2; ++i) {
            struct sigaction action {};
            action.sa_handler = onInterrupt;
            sigemptyset(&action.sa_mask);
            // A signal the program was started to ignore stays ignored.
            struct sigaction current {};
            sigaction(signals[i], nullptr, &current);
            // A signal counts as installed only when it was not ignored and sigaction succeeded;
            // the destructor restores only those.
            installed[i] = current.sa_handler != SIG_IGN && sigaction(signals[i], &action, &saved[i]) == 0;
        }
    }
    ~InterruptWatch()
    {
        for (int i = 0; i < 2; ++i)
            if (installed[i])
                sigaction(signals[i], &saved[i], nullptr);
    }
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

private:
    const int signals[2] = {SIGINT, SIGTERM};
    struct sigaction saved[2] {};
    bool installed[2] = {false, false};
};

// Runs every 50 ms inside the dialog's loop. endDialog ignores repeated calls, so the source can
// keep running until dialogBox removes it.
gboolean pollInterrupt(gpointer data)
{
    if (interrupted)
        endDialog(static_cast<Dialog*>(data), DIALOG_INTERRUPTED);
    return G_SOURCE_CONTINUE;
}

} // namespace

// Returns -1 for an unknown template, a null procedure or a GTK that cannot start. Otherwise it
// returns the value the procedure passed to endDialog.
intptr_t dialogBox(int templateId, Window*, DialogProc proc, intptr_t param)
{
    const DialogTemplate* t = findTemplate(templateId);
    if (!t || !proc || !ensureGtk())
        return -1;
    installStyle();

    // Signal handlers receive pointers to dialog and targets, which die on return. The window
    // holding those connections is destroyed before then.
    Dialog dialog;
    dialog.proc = proc;
    dialog.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_resizable(GTK_WINDOW(dialog.window), FALSE);
    gtk_window_set_modal(GTK_WINDOW(dialog.window), TRUE);
    gtk_window_set_position(GTK_WINDOW(dialog.window), GTK_WIN_POS_CENTER);
    GtkWidget* fixed = gtk_fixed_new();
    gtk_widget_set_size_request(fixed, dialogUnitsToPixelsX(t->width), dialogUnitsToPixelsY(t->height));
    gtk_container_add(GTK_CONTAINER(dialog.window), fixed);

    // Button targets live as long as the dialog; reserve so they never move.
    std::vector<ButtonTarget> targets;
    targets.reserve(size_t(t->controlCount));
    for (int i = 0; i < t->controlCount; ++i) {
        const ControlTemplate& c = t->controls[i];
        GtkWidget* placed = nullptr;
        // widget is stored in controls while placed goes into the layout. For an edged label these
        // differ, so setDlgItemText reaches the label inside the frame.
        GtkWidget* widget = makeControl(c, &dialog, targets, placed);
        gtk_fixed_put(GTK_FIXED(fixed), placed, dialogUnitsToPixelsX(c.x), dialogUnitsToPixelsY(c.y));
        dialog.controls.push_back({c.id, c.kind, widget, {}});
        // targets.back() is the entry that makeControl has just appended for this button.
        if (c.kind == ControlKind::PushButton)
            g_signal_connect(widget, "clicked", G_CALLBACK(onClicked), &targets.back());
    }
    g_signal_connect(dialog.window, "key-press-event", G_CALLBACK(onKeyPress), &dialog);
    g_signal_connect(dialog.window, "delete-event", G_CALLBACK(onDelete), &dialog);

    // The watch is made before DLG_INITDIALOG so that a signal arriving during it is caught. Its
    // destructor restores the handlers when dialogBox returns.
    InterruptWatch watch;
    proc(&dialog, DLG_INITDIALOG, 0, param);
    // If the procedure ends the dialog during DLG_INITDIALOG, no window is shown, no loop runs,
    // and the result is the one it passed.
    if (!dialog.ended) {
        gtk_widget_show_all(dialog.window);
        gtk_window_present(GTK_WINDOW(dialog.window));
        // loop is non-null only while running, so endDialog quits the loop only when one is
        // running.
        dialog.loop = g_main_loop_new(nullptr, FALSE);
        guint poll = g_timeout_add(50, pollInterrupt, &dialog);
        g_main_loop_run(dialog.loop);
        g_source_remove(poll);
        g_main_loop_unref(dialog.loop);
        dialog.loop = nullptr;
    }
    gtk_widget_destroy(dialog.window);
    flushGtkEvents();
    return dialog.result;
}

// The first call wins. Later calls, such as a poll after a button has ended the dialog, keep the
// first result.
void endDialog(Dialog* dialog, intptr_t result)
{
    if (!dialog || dialog->ended)
        return;
    dialog->ended = true;
    dialog->result = result;
    if (dialog->loop)
        g_main_loop_quit(dialog->loop);
}

void setDialogCaption(Dialog* dialog, const char* text)
{
    if (dialog)
        gtk_window_set_title(GTK_WINDOW(dialog->window), text ? text : "");
}

// Labels, edged labels and buttons, check boxes among them, take the text. A combo box or an
// unknown id is left unchanged.
void setDlgItemText(Dialog* dialog, int id, const char* text)
{
    Dialog::Control* c = dialog ? dialog->find(id) : nullptr;
    if (!c)
        return;
    text = text ? text : "";
    if (GTK_IS_LABEL(c->widget))
        gtk_label_set_text(GTK_LABEL(c->widget), text);
    else if (GTK_IS_BUTTON(c->widget))
        gtk_button_set_label(GTK_BUTTON(c->widget), text);
}

bool isDlgButtonChecked(Dialog* dialog, int id)
{
    Dialog::Control* c = dialog ? dialog->find(id) : nullptr;
    // Only check boxes report a state; a push button or an unknown id gives false.
    return c && c->kind == ControlKind::CheckBox && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(c->widget));
}

namespace {
Dialog::Control* findCombo(Dialog* dialog, int id)
{
    Dialog::Control* c = dialog ? dialog->find(id) : nullptr;
    return c && c->kind == ControlKind::ComboBox ? c : nullptr;
}
} // namespace

// Returns the new entry's index, the same in entries and in the GTK list, so the first string
// gives 0. A null text adds an empty entry, and an id that is not a combo box gives -1.
int comboAddString(Dialog* dialog, int id, const char* text)
{
    Dialog::Control* c = findCombo(dialog, id);
    if (!c)
        return -1;
    c->entries.push_back(text ? text : "");
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(c->widget), c->entries.back().c_str());
    return int(c->entries.size()) - 1;
}

// An index outside the entries, such as 3 when there are three, clears the selection and returns
// false.
bool comboSetCurSel(Dialog* dialog, int id, int index)
{
    Dialog::Control* c = findCombo(dialog, id);
    if (!c)
        return false;
    bool valid = index >= 0 && size_t(index) < c->entries.size();
    gtk_combo_box_set_active(GTK_COMBO_BOX(c->widget), valid ? index : -1);
    return valid;
}

// GTK gives -1 when nothing is selected; an id that is not a combo box also gives -1.
int comboGetCurSel(Dialog* dialog, int id)
{
    Dialog::Control* c = findCombo(dialog, id);
    return c ? gtk_combo_box_get_active(GTK_COMBO_BOX(c->widget)) : -1;
}

// Reads from the stored entries, not the widget. It copies at most size-1 bytes plus a NUL and
// returns the count, so "1024x768" into size 5 gives "1024" and 4.
int comboGetLBText(Dialog* dialog, int id, int index, char* buffer, int size)
{
    Dialog::Control* c = findCombo(dialog, id);
    if (!c || index < 0 || size_t(index) >= c->entries.size() || !buffer || size <= 0)
        return -1;
    const std::string& text = c->entries[size_t(index)];
    size_t length = text.size() < size_t(size - 1) ? text.size() : size_t(size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return int(length);
}

} // namespace platform
