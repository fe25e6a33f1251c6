/*
 * Builds a modal window from plain Win32 calls and returns the speed picked in it. AskSpeed keeps
 * a Dialog on its stack and hands its address to CreateWindowExW; the window procedure gets it
 * back from GWLP_USERDATA and records the step and the end of the dialog there. AskSpeed's own
 * message loop runs until done is set, then reads chosen and step. Font, DPI, step and note must
 * be filled in before the window is created, because WM_CREATE builds the controls from them.
 */
#include "platform/windows/speed_dialog.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>

namespace tavik::platform {
namespace {

constexpr wchar_t kClass[] = L"tavik-settings";
constexpr int kTrackbarId = 100, kValueId = 101;
// The layout in pixels at 96 DPI.
constexpr int kWidth = 360, kHeight = 156;

struct Dialog {
    // An index into kSpeedSteps, which is also the trackbar's position.
    int step = kSpeedStepOne;
    std::wstring note;  // about the stored value, until the trackbar moves
    int dpi = 96;
    HFONT font = nullptr;
    bool done = false, chosen = false;
    HWND trackbar = nullptr, value = nullptr;

    // At 144 DPI, 12 becomes 18; MulDiv rounds to the nearest pixel.
    int scaled(int pixels) const { return MulDiv(pixels, dpi, 96); }
};

std::wstring Wide(std::string_view s) { return std::wstring(s.begin(), s.end()); }

std::wstring StepText(int step) {
    // The last step is no factor, so it gets wording of its own; step 3 reads "2 × the pace…".
    if (kSpeedSteps[step] == "max") return L"as fast as the machine can";
    return Wide(kSpeedSteps[step]) + L" \u00d7 the pace of the old display adapter";
}

std::wstring NoteText(SpeedStart start, std::string_view stored) {
    switch (start.note) {
        case StoredSpeedNote::Nearest:
            return L"(the stored speed " + Wide(stored) + L" is not a step: shown as the nearest)";
        case StoredSpeedNote::NotUnderstood:
            return L"(the stored value was not understood)";
        case StoredSpeedNote::None:
            break;
    }
    return {};
}

// Takes the 96 DPI layout and scales it here, so callers pass unscaled numbers. For a child window
// the menu parameter carries the control's id, which comes back in WM_COMMAND.
HWND Child(const Dialog& d, HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w,
           int h, int id) {
    const HWND child = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, d.scaled(x), d.scaled(y), d.scaled(w),
                                       d.scaled(h), parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                       GetModuleHandleW(nullptr), nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(d.font), TRUE);
    return child;
}

void ShowValue(const Dialog& d) {
    std::wstring text = StepText(d.step);
    // The note takes a second line, for which the value control's height of 36 leaves room.
    if (!d.note.empty()) text += L"\n" + d.note;
    SetWindowTextW(d.value, text.c_str());
}

LRESULT CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The first message to carry the Dialog pointer. Messages sent before it find null below and
    // get the default handling. WM_NCCREATE itself goes on to DefWindowProcW, whose result lets
    // the creation continue.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* dialog = reinterpret_cast<Dialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!dialog) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_CREATE: {
            Child(*dialog, window, L"STATIC", L"Speed of the drawing:", 0, 12, 12, 336, 18, -1);
            dialog->trackbar = Child(*dialog, window, TRACKBAR_CLASSW, L"", WS_TABSTOP | TBS_AUTOTICKS | TBS_HORZ, 12, 34,
                                     336, 32, kTrackbarId);
            // With eight steps the range is 0 to 7, so a position needs no conversion.
            SendMessageW(dialog->trackbar, TBM_SETRANGE, TRUE, MAKELPARAM(0, kSpeedSteps.size() - 1));
            SendMessageW(dialog->trackbar, TBM_SETPOS, TRUE, dialog->step);
            dialog->value = Child(*dialog, window, L"STATIC", L"", 0, 12, 72, 336, 36, kValueId);
            ShowValue(*dialog);
            Child(*dialog, window, L"BUTTON", L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 186, 120, 75, 24, IDOK);
            Child(*dialog, window, L"BUTTON", L"Cancel", WS_TABSTOP | BS_PUSHBUTTON, 273, 120, 75, 24, IDCANCEL);
            return 0;
        }
        // A horizontal trackbar reports to its parent with WM_HSCROLL, its own handle in lParam.
        case WM_HSCROLL:
            if (reinterpret_cast<HWND>(lParam) == dialog->trackbar) {
                const int step = static_cast<int>(SendMessageW(dialog->trackbar, TBM_GETPOS, 0, 0));
                // Notifications also come when the position has not changed, as at the end of a
                // drag; the note goes only on a real move.
                if (step != dialog->step) dialog->note.clear();
                dialog->step = step;
                ShowValue(*dialog);
            }
            return 0;
        // IsDialogMessageW asks this to find the button that Enter presses; a window class of our
        // own has to answer it.
        case DM_GETDEFID:
            return MAKELRESULT(IDOK, DC_HASDEFID);
        case WM_COMMAND:
            // Esc arrives here too, as IDCANCEL from IsDialogMessageW.
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                dialog->chosen = LOWORD(wParam) == IDOK;
                dialog->done = true;
            }
            return 0;
        // Only marks the end, leaving chosen false. The default handling would destroy the window
        // before AskSpeed has enabled the owner again.
        case WM_CLOSE:
            dialog->done = true;
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

int ScreenDpi() {
    const HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

// The dialog's top left: centred on its owner, or on the screen, and wholly on the owner's monitor.
POINT Placement(HWND owner, int w, int h) {
    RECT centre{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (owner) GetWindowRect(owner, &centre);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // Without monitor data, the rectangle centred on also serves as the limit.
    RECT work = centre;
    if (GetMonitorInfoW(MonitorFromRect(&centre, MONITOR_DEFAULTTONEAREST), &monitor)) work = monitor.rcWork;
    const LONG x = (centre.left + centre.right - w) / 2, y = (centre.top + centre.bottom - h) / 2;
    // The inner max keeps the upper bound from falling below the lower, which std::clamp requires;
    // a window wider than the work area starts at its left edge. For an owner from -400 to 200 and
    // a width of 366, x is -283 and becomes 0 on a work area starting at 0.
    return {std::clamp<LONG>(x, work.left, std::max<LONG>(work.left, work.right - w)),
            std::clamp<LONG>(y, work.top, std::max<LONG>(work.top, work.bottom - h))};
}

}  // namespace

std::optional<std::string> AskSpeed(std::uintptr_t ownerHandle, SpeedStart start, std::string_view stored) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = DialogProcedure;
    c.hInstance = GetModuleHandleW(nullptr);
    c.hIcon = LoadIconW(c.hInstance, MAKEINTRESOURCEW(1));
    c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    c.lpszClassName = kClass;
    // On a later call the class already exists; that failure is ignored and the existing class
    // serves.
    RegisterClassExW(&c);

    Dialog dialog;
    dialog.step = start.step;
    dialog.note = NoteText(start, stored);
    dialog.dpi = ScreenDpi();
    // The system's message font, which follows the display's scale; the old GUI font does not.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        dialog.font = CreateFontIndirectW(&metrics.lfMessageFont);
    if (!dialog.font) dialog.font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));

    // A handle that no longer names a window counts as no owner.
    const HWND owner = IsWindow(reinterpret_cast<HWND>(ownerHandle)) ? reinterpret_cast<HWND>(ownerHandle) : nullptr;
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    // The layout is the client area; the caption and borders are added around it.
    RECT frame{0, 0, dialog.scaled(kWidth), dialog.scaled(kHeight)};
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT);
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    const POINT at = Placement(owner, w, h);
    // WM_CREATE runs inside this call, so dialog.trackbar is set when it returns.
    const HWND window = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kClass, L"tavik settings", style, at.x,
                                        at.y, w, h, owner, nullptr, GetModuleHandleW(nullptr), &dialog);
    if (!window) return std::nullopt;
    if (owner) EnableWindow(owner, FALSE);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(dialog.trackbar);
    MSG msg;
    // GetMessageW returns 0 for WM_QUIT and -1 on an error; both end the loop with nothing chosen.
    while (!dialog.done && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(window, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // Enabled before the window goes, or Windows would activate some other window instead of the
    // disabled owner.
    if (owner) EnableWindow(owner, TRUE);
    DestroyWindow(window);
    // After the controls that used the font are gone; the stock font is not ours to delete.
    if (dialog.font != GetStockObject(DEFAULT_GUI_FONT)) DeleteObject(dialog.font);
    if (!dialog.chosen) return std::nullopt;
    return std::string(kSpeedSteps[dialog.step]);
}

}  // namespace tavik::platform
