// SPDX-License-Identifier: MIT
// The intro dialog, which shows the story and asks for agreement, and the
// course dialog, on the system's dialog manager. What refusing the story asks
// and in which order is the shared dialog sequence's (DialogFlow); here its
// message boxes are the system's, owned by the intro dialog. Both dialog
// procedures answer TRUE for what they handle and leave the rest to the
// dialog manager (keyboard navigation, Enter, Escape, the close box).
#include <windows.h>

#include "shell/common/dialog_logic.h"
#include "shell/win32/shell.h"

namespace {

namespace dialog = velno::dialog;

constexpr int CONTROL_COURSE_DIALUP = 1001;
constexpr int CONTROL_COURSE_ISDN = 1002;
constexpr int CONTROL_COURSE_ADSL = 1003;

// Asks the refusal's message boxes that the sequence shows, one after the
// other, until it goes back to the intro (a No) or ends (the answer's OK).
// True when the story was refused.
bool askRefusal(HWND dialog, dialog::DialogFlow& flow) {
    flow.command(dialog::CMD_CANCEL);
    while (flow.stage() == dialog::DialogFlow::Stage::Question ||
           flow.stage() == dialog::DialogFlow::Stage::Answer) {
        const dialog::Template& box = flow.layout();
        const bool question = flow.stage() == dialog::DialogFlow::Stage::Question;
        const UINT style = question ? MB_YESNO : MB_OK;
        const UINT icon = flow.icon() == dialog::Icon::Question ? MB_ICONQUESTION : MB_ICONERROR;
        // The box's text is its first control; its buttons give the
        // sequence's commands (IDOK, IDYES and IDNO are the same numbers).
        const int answer = MessageBoxW(dialog, fromShiftJis(box.controls.front().text.c_str()).c_str(),
                                       fromShiftJis(box.caption.c_str()).c_str(), style | icon);
        if (answer == 0 || !flow.command(answer)) {
            return false;  // no box could be shown: the story stays up
        }
    }
    return flow.done();
}

INT_PTR CALLBACK introDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        SetDlgItemTextW(dialog, CONTROL_STORY,
                        withCrLf(fromShiftJis(dialog::storyText(gameLanguage))).c_str());
        return TRUE;
    case WM_COMMAND: {
        auto* flow = reinterpret_cast<dialog::DialogFlow*>(GetWindowLongPtrW(dialog, DWLP_USER));
        switch (LOWORD(wParam)) {
        case IDOK:
            flow->command(dialog::CMD_OK);
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            if (askRefusal(dialog, *flow)) {
                EndDialog(dialog, IDCANCEL);
            }
            return TRUE;
        default:
            return FALSE;
        }
    }
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK courseDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        CheckDlgButton(dialog, CONTROL_COURSE_DIALUP, BST_CHECKED);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: {
            // The first checked of the first three buttons decides; with none
            // of them checked the choice is the fourth, which is never read.
            const auto checked = [dialog](int control) {
                return IsDlgButtonChecked(dialog, control) == BST_CHECKED;
            };
            EndDialog(dialog, dialog::courseFromChecks(checked(CONTROL_COURSE_DIALUP),
                                                       checked(CONTROL_COURSE_ISDN),
                                                       checked(CONTROL_COURSE_ADSL)));
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dialog, -1);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

}  // namespace

int runDialogs(HINSTANCE instance) {
    // Refusing the story or cancelling the course ends the process before
    // any window, timer, music or file of the game exists.
    dialog::DialogFlow flow(gameLanguage);
    if (dialogBoxIn(instance, DIALOG_INTRO, introDialogProc, reinterpret_cast<LPARAM>(&flow)) !=
        IDOK) {
        return -1;
    }
    const INT_PTR course = dialogBoxIn(instance, DIALOG_COURSE, courseDialogProc, 0);
    return course >= COURSE_DIALUP && course <= COURSE_HIKARI ? static_cast<int>(course) : -1;
}
