#pragma once

#include "platform/Window.h"

#include <cstdint>

// Modal dialogs from the program's dialog templates, driven by a dialog
// procedure in the shape of a Win32 one: DLG_INITDIALOG once the controls
// exist (lParam: the caller's parameter), then DLG_COMMAND with the control
// id in wParam for each button press. Escape and the close box send the
// cancel command, id 2. The procedure ends the dialog with endDialog.
namespace platform {

struct Dialog;

enum DialogMessage : unsigned {
    DLG_INITDIALOG = 1,
    DLG_COMMAND,
};

// The setup dialog's template and its controls.
enum SetupDialogId : int {
    IDD_SETUP = 101,
    IDC_FULLSCREEN = 1, // the OK button
    IDC_WINDOWED = 2,   // the cancel button
    IDC_MODELIST = 1000,
    IDC_VSYNC = 1003,
    IDC_REBOOT = 1005,
    IDC_CREDITS = 1007,
};

// Dialog units of the template's font to pixels: four per average character
// width across, eight per character height down.
constexpr int DIALOG_BASE_X = 6;
constexpr int DIALOG_BASE_Y = 13;
constexpr int dialogUnitsToPixelsX(int units) { return units * DIALOG_BASE_X / 4; }
constexpr int dialogUnitsToPixelsY(int units) { return units * DIALOG_BASE_Y / 8; }

typedef intptr_t (*DialogProc)(Dialog* dialog, unsigned message, uintptr_t wParam, intptr_t lParam);

// The result of a dialog ended by SIGINT or SIGTERM.
constexpr intptr_t DIALOG_INTERRUPTED = -2;

// Runs the template modally; the result passed to endDialog, -1 when the
// template is unknown or no display can be opened, DIALOG_INTERRUPTED when
// SIGINT or SIGTERM came while it ran.
intptr_t dialogBox(int templateId, Window* owner, DialogProc proc, intptr_t param);
void endDialog(Dialog* dialog, intptr_t result);

void setDialogCaption(Dialog* dialog, const char* text);
void setDlgItemText(Dialog* dialog, int id, const char* text);
bool isDlgButtonChecked(Dialog* dialog, int id);

// Combo boxes: the new entry's index; the selected index, -1 for none;
// false for an index past the entries (nothing is selected then).
int comboAddString(Dialog* dialog, int id, const char* text);
bool comboSetCurSel(Dialog* dialog, int id, int index);
int comboGetCurSel(Dialog* dialog, int id);
// Copies entry index into the buffer (cut to size - 1 characters) and gives
// its length; -1 for no such entry, the buffer left as it was.
int comboGetLBText(Dialog* dialog, int id, int index, char* buffer, int size);

} // namespace platform
