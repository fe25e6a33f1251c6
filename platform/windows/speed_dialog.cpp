/*
 * Shows a small modal window with a trackbar and returns the text of the step chosen in it.
 * AskSpeed keeps a Dialog on its stack and hands its address to the window at creation; the window
 * procedure records there the step and how the dialog ended. AskSpeed's message loop runs until
 * done is set, then it destroys the window and reads the result.
 */
#include "platform/windows/speed_dialog.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>

namespace tavik::platform {
namespace {

constexpr wchar_t kClass[] = L"tavik-settings";
constexpr int kTrackbarId = 100, kValueId = 101;

struct Dialog {
    int step = 2;
    bool done = false, chosen = false;
    HWND trackbar = nullptr, value = nullptr;
};

// The step indexes kSpeedSteps unchecked, so it must be 0 to 7; widening byte by byte works
// because the steps are ASCII.
std::wstring StepText(int step) {
    if (kSpeedSteps[step] == "max") return L"as fast as the machine can";
    const std::string_view s = kSpeedSteps[step];
    return std::wstring(s.begin(), s.end()) + L" \u00d7 the pace of the old display adapter";
}

HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, int id) {
    const HWND child = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    return child;
}

LRESULT CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE comes before WM_CREATE, so the pointer is in place when the controls are made;
    // messages that arrive earlier find null and get the default handling.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* dialog = reinterpret_cast<Dialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!dialog) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_CREATE: {
            Child(window, L"STATIC", L"Speed of the drawing:", 0, 12, 12, 336, 18, -1);
            dialog->trackbar = Child(window, TRACKBAR_CLASSW, L"", WS_TABSTOP | TBS_AUTOTICKS | TBS_HORZ, 12, 34, 336, 32,
                                     kTrackbarId);
            SendMessageW(dialog->trackbar, TBM_SETRANGE, TRUE, MAKELPARAM(0, kSpeedSteps.size() - 1));
            SendMessageW(dialog->trackbar, TBM_SETPOS, TRUE, dialog->step);
            dialog->value = Child(window, L"STATIC", StepText(dialog->step).c_str(), 0, 12, 72, 336, 18, kValueId);
            Child(window, L"BUTTON", L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 186, 102, 75, 24, IDOK);
            Child(window, L"BUTTON", L"Cancel", WS_TABSTOP | BS_PUSHBUTTON, 273, 102, 75, 24, IDCANCEL);
            return 0;
        }
        case WM_HSCROLL:
            if (reinterpret_cast<HWND>(lParam) == dialog->trackbar) {
                dialog->step = static_cast<int>(SendMessageW(dialog->trackbar, TBM_GETPOS, 0, 0));
                SetWindowTextW(dialog->value, StepText(dialog->step).c_str());
            }
            return 0;
        // IsDialogMessageW asks this when Enter is pressed; the window class is not a dialog's, so
        // the procedure must name OK as the default itself.
        case DM_GETDEFID:
            return MAKELRESULT(IDOK, DC_HASDEFID);
        case WM_COMMAND:
            // IsDialogMessageW turns Esc into IDCANCEL, so it ends here like the Cancel button.
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                dialog->chosen = LOWORD(wParam) == IDOK;
                dialog->done = true;
            }
            return 0;
        case WM_CLOSE:
            // Only marks the end: the default handling would destroy the window before AskSpeed
            // has enabled the owner again.
            dialog->done = true;
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

std::optional<std::string> AskSpeed(std::uintptr_t ownerHandle, std::string_view current) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = DialogProcedure;
    c.hInstance = GetModuleHandleW(nullptr);
    c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    c.lpszClassName = kClass;
    // The class stays registered, so on a later call this fails and the result is ignored; the
    // window then uses the first registration.
    RegisterClassExW(&c);

    Dialog dialog;
    const auto at = std::find(kSpeedSteps.begin(), kSpeedSteps.end(), current);
    dialog.step = at == kSpeedSteps.end() ? 2 : static_cast<int>(at - kSpeedSteps.begin());
    const HWND owner = IsWindow(reinterpret_cast<HWND>(ownerHandle)) ? reinterpret_cast<HWND>(ownerHandle) : nullptr;
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    // The client area: the Cancel button ends at 273 + 75 = 348, which leaves the left side's
    // margin of 12.
    RECT frame{0, 0, 360, 138};
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT);
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    const HWND window = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kClass, L"tavik settings", style,
                                        (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2,
                                        w, h, owner, nullptr, GetModuleHandleW(nullptr), &dialog);
    if (!window) return std::nullopt;
    if (owner) EnableWindow(owner, FALSE);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(dialog.trackbar);
    MSG msg;
    // GetMessageW gives 0 on WM_QUIT and -1 on an error; either ends the loop with chosen still
    // false, as a cancel does.
    while (!dialog.done && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(window, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // Enabled before the window goes: Windows does not activate a disabled owner, and another
    // program's window could come to the front.
    if (owner) EnableWindow(owner, TRUE);
    DestroyWindow(window);
    if (!dialog.chosen) return std::nullopt;
    return std::string(kSpeedSteps[dialog.step]);
}

}  // namespace tavik::platform
