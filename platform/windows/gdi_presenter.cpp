#include "platform/windows/gdi_presenter.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>

#include "machine/colour_level.h"
#include "platform/shared/damage_rects.h"
#include "platform/shared/picture_area.h"

namespace tavik::platform {

using namespace machine;
namespace {

constexpr wchar_t kClass[] = L"tavik";
constexpr UINT_PTR kParentTimer = 1;
constexpr UINT kParentCheckMs = 100;
// The saver ends on a real move of the mouse away from where it was when the saver started, not
// on the pixel or two a desk's vibration gives.
constexpr int kMouseSlack = 4;
// The screen saver runs for hours while nobody looks closely: 30 pictures a second show its
// drawing as smoothly, for half the cost of a 60 Hz display's refresh rate.
constexpr long long kSaverFrameNanoseconds = 33'333'333;

// CreateWindowExW passes the presenter as its last argument, and WM_NCCREATE is where it arrives;
// from then on the window's user data holds it. A message that comes earlier, such as
// WM_GETMINMAXINFO, finds no presenter and gets the default handling.
LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* screen = reinterpret_cast<GdiPresenter*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!screen) return DefWindowProcW(window, message, wParam, lParam);
    return screen->handle(window, message, wParam, lParam);
}

bool RegisterOnce(std::string& why) {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    // A device context of each window's own, kept: no DC taken and given back at each picture.
    c.style = CS_OWNDC;
    c.lpfnWndProc = WindowProcedure;
    c.hInstance = GetModuleHandleW(nullptr);
    c.hIcon = LoadIconW(c.hInstance, MAKEINTRESOURCEW(1));  // the program's own, for the taskbar
    c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    c.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    c.lpszClassName = kClass;
    if (RegisterClassExW(&c) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS) return true;
    why = "cannot register the window class (error " + std::to_string(GetLastError()) + ")";
    return false;
}

struct Monitor {
    RECT area;
    bool primary;
};

// `list` is the vector of Monitors(). TRUE keeps the enumeration going, so a monitor that cannot
// be queried is left out without losing those after it.
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info))
        reinterpret_cast<std::vector<Monitor>*>(list)->push_back({info.rcMonitor, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
    return TRUE;
}

// The result has at least one entry: if the enumeration finds nothing, the primary screen's size
// stands in.
std::vector<Monitor> Monitors() {
    std::vector<Monitor> monitors;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    if (monitors.empty())
        monitors.push_back({{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, true});
    return monitors;
}

std::wstring DesktopName(HDESK desktop) {
    wchar_t name[256] = L"";
    DWORD needed = 0;
    if (!desktop || !GetUserObjectInformationW(desktop, UOI_NAME, name, sizeof name - sizeof(wchar_t), &needed)) return {};
    return name;
}

// Why `parent` cannot take the preview: the desktop's own window (a child of it is a window over
// the whole screen that nothing ever closes) or a window on another desktop; empty when it can.
std::string RefusedPreviewParent(HWND parent, std::uintptr_t handle) {
    RECT r{};
    if (!IsWindow(parent) || !GetClientRect(parent, &r))
        return "there is no window " + std::to_string(handle) + " to draw the preview into";
    if (parent == GetDesktopWindow() || parent == GetShellWindow())
        return "window " + std::to_string(handle) + " is the desktop, not a preview's window";
    const DWORD owner = GetWindowThreadProcessId(parent, nullptr);
    const std::wstring theirs = DesktopName(GetThreadDesktop(owner));
    const std::wstring ours = DesktopName(GetThreadDesktop(GetCurrentThreadId()));
    if (!theirs.empty() && !ours.empty() && theirs != ours)
        return "window " + std::to_string(handle) + " is on another desktop";
    return {};
}

// What one more rectangle costs, in window pixels: below it, two neighbouring changes go as one
// rectangle over both.
constexpr long long kRectangleCost = 4096;

// The first of `span` window pixels whose centre shows picture pixel `p` of `count` (nearest
// neighbour by pixel centres, as the shared scaler maps them); `span` for p == count.
int FirstShowing(int p, int count, int span) {
    const long long n = 2LL * span * p - count;
    return n <= 0 ? 0 : static_cast<int>((n + 2LL * count - 1) / (2LL * count));
}

// The time of one refresh of the current display mode, rounded down: 144 Hz gives 6,944,444 ns.
// Without a usable rate it is that of 60 Hz.
long long RefreshNanoseconds() {
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    // 0 and 1 stand for the hardware's default.
    if (EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode) && mode.dmDisplayFrequency > 1)
        return 1'000'000'000LL / mode.dmDisplayFrequency;
    return 16'666'667;
}

}  // namespace

GdiPresenter::GdiPresenter(KeyQueue& keys, GdiKind kind, std::uintptr_t parent)
    : keys_(keys),
      kind_(kind),
      parent_(parent),
      thread_(GetCurrentThreadId()),
      wakeEvent_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      bitmapInfo_(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD)) {
    // The thread's message queue, before another thread's wake() posts to it.
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
}

GdiPresenter::~GdiPresenter() {
    if (wakeEvent_) CloseHandle(static_cast<HANDLE>(wakeEvent_));
}

bool GdiPresenter::open(std::string& why) {
    // Where the pointer is before the saver's window shows: a move made as soon as it shows
    // (on a busy machine, before this line ran after it) is a move.
    POINT at{};
    if (kind_ == GdiKind::Saver && GetCursorPos(&at)) mouseAt_ = {at.x, at.y};
    if (!makeWindows(why)) return false;
    refresh_ = std::chrono::nanoseconds(RefreshNanoseconds());
    if (kind_ != GdiKind::Show) refresh_ = std::max(refresh_, std::chrono::nanoseconds(kSaverFrameNanoseconds));
    return true;
}

void GdiPresenter::wake() {
    if (wakeEvent_) {
        SetEvent(static_cast<HANDLE>(wakeEvent_));
    } else {
        PostThreadMessageW(thread_, WM_NULL, 0, 0);
    }
}

void GdiPresenter::pump(std::chrono::milliseconds timeout) {
    const HANDLE event = static_cast<HANDLE>(wakeEvent_);
    const DWORD waited = MsgWaitForMultipleObjectsEx(event ? 1 : 0, event ? &event : nullptr,
                                                     static_cast<DWORD>(std::max<long long>(timeout.count(), 0)),
                                                     QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    // A wake, or the time up: no message is waiting (the next wait returns at once for any that
    // came meanwhile).
    if (event && (waited == WAIT_OBJECT_0 || waited == WAIT_TIMEOUT)) return;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (!msg.hwnd) continue;  // a wake() without the event
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

ScreenSize GdiPresenter::size() const {
    ScreenSize size;
    if (picture_) size.width = clientWidth_, size.height = clientHeight_;
    size.refresh = refresh_;
    return size;
}

void GdiPresenter::present(const Frame& frame, const Frame* before) {
    shown_ = &frame;
    if (visible_) draw(before, false);
}

bool GdiPresenter::makeWindows(std::string& why) {
    if (picture_) {
        for (void* w : black_) ShowWindow(static_cast<HWND>(w), SW_SHOWNOACTIVATE);
        ShowWindow(static_cast<HWND>(picture_), SW_SHOW);
        SetForegroundWindow(static_cast<HWND>(picture_));
        visible_ = true;
        InvalidateRect(static_cast<HWND>(picture_), nullptr, TRUE);
        return true;
    }
    if (!RegisterOnce(why)) return false;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    if (kind_ == GdiKind::Preview) {
        const HWND parent = reinterpret_cast<HWND>(parent_);
        why = RefusedPreviewParent(parent, parent_);
        if (!why.empty()) return false;
        RECT r{};
        GetClientRect(parent, &r);
        parentWidth_ = r.right, parentHeight_ = r.bottom;
        picture_ = CreateWindowExW(0, kClass, L"tavik", WS_CHILD | WS_VISIBLE, 0, 0, r.right, r.bottom, parent,
                                   nullptr, instance, this);
        if (picture_) SetTimer(static_cast<HWND>(picture_), kParentTimer, kParentCheckMs, nullptr);
    } else {
        const DWORD extra = kind_ == GdiKind::Saver ? WS_EX_TOPMOST : WS_EX_APPWINDOW;
        for (const Monitor& m : Monitors()) {
            const HWND w = CreateWindowExW(extra, kClass, L"tavik", WS_POPUP, m.area.left, m.area.top,
                                           m.area.right - m.area.left, m.area.bottom - m.area.top, nullptr,
                                           nullptr, instance, this);
            if (!w) continue;
            if (m.primary && !picture_) {
                picture_ = w;
            } else {
                black_.push_back(w);
            }
        }
        // The other monitors first, so that the picture's window is the one on top, with the keys.
        for (void* w : black_) ShowWindow(static_cast<HWND>(w), SW_SHOWNOACTIVATE);
        if (picture_) {
            ShowWindow(static_cast<HWND>(picture_), SW_SHOW);
            SetForegroundWindow(static_cast<HWND>(picture_));
            SetFocus(static_cast<HWND>(picture_));
        }
    }
    if (!picture_) {
        why = "cannot make the window (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    RECT client{};
    GetClientRect(static_cast<HWND>(picture_), &client);
    clientWidth_ = client.right, clientHeight_ = client.bottom;
    dc_ = GetDC(static_cast<HWND>(picture_));
    SetStretchBltMode(static_cast<HDC>(dc_), COLORONCOLOR);
    visible_ = true;
    UpdateWindow(static_cast<HWND>(picture_));
    return true;
}

void GdiPresenter::close() {
    shown_ = nullptr;
    drawn_ = {};
    visible_ = false;
    translator_ = VkTranslator{};
    if (!picture_) return;
    ShowWindow(static_cast<HWND>(picture_), SW_HIDE);
    for (void* w : black_) ShowWindow(static_cast<HWND>(w), SW_HIDE);
}

void GdiPresenter::draw(const Frame* before, bool exposed) {
    if (!picture_ || !dc_ || !shown_ || shown_->width == 0) return;
    const Frame& frame = *shown_;
    const RECT client{0, 0, clientWidth_, clientHeight_};
    const PixelRect area = PictureArea(client.right, client.bottom);
    if (area.w <= 0 || area.h <= 0) return;
    const bool same = frame.serial != 0 && frame.serial == drawn_.serial;
    const bool known = same || (before && before->serial != 0 && before->serial == drawn_.serial);
    const bool whole = exposed || !known || frame.width != drawn_.width || frame.height != drawn_.height ||
                       frame.palette != drawn_.palette || client.right != drawn_.clientWidth ||
                       client.bottom != drawn_.clientHeight;
    if (same && !whole) return;
    drawn_ = {frame.serial, frame.width, frame.height, client.right, client.bottom, frame.palette};

    auto* info = reinterpret_cast<BITMAPINFO*>(bitmapInfo_.data());
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = frame.width;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = 8;
    info->bmiHeader.biCompression = BI_RGB;
    info->bmiHeader.biClrUsed = 256;
    for (int i = 0; i < 256; ++i) {
        const Rgb6 c = frame.palette[i];
        info->bmiColors[i] = RGBQUAD{Level8(c.b), Level8(c.g), Level8(c.r), 0};
    }
    // A rectangle's cost in picture pixels, at this scale.
    const long long cost = std::max<long long>(1, kRectangleCost * frame.width * frame.height /
                                                      (static_cast<long long>(area.w) * area.h));
    const std::vector<PixelRect> parts = whole ? std::vector<PixelRect>{{0, 0, frame.width, frame.height}}
                                               : DamageRects(frame.damage, frame.width, frame.height, cost);
    const HDC dc = static_cast<HDC>(dc_);
    if (whole) FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Each part's edges on whole periods of the scale (q picture pixels to p window pixels), where
    // the part's own stretch meets the whole picture's: the pixels are what stretching the whole
    // frame gives them, however the damage is cut.
    const int periodX = frame.width / std::gcd(frame.width, area.w), periodY = frame.height / std::gcd(frame.height, area.h);
    for (PixelRect part : parts) {
        const int x0 = part.x / periodX * periodX, y0 = part.y / periodY * periodY;
        const int x1 = std::min(frame.width, (part.x + part.w + periodX - 1) / periodX * periodX);
        const int y1 = std::min(frame.height, (part.y + part.h + periodY - 1) / periodY * periodY);
        part = {x0, y0, x1 - x0, y1 - y0};
        const int left = FirstShowing(part.x, frame.width, area.w), right = FirstShowing(part.x + part.w, frame.width, area.w);
        const int top = FirstShowing(part.y, frame.height, area.h), bottom = FirstShowing(part.y + part.h, frame.height, area.h);
        if (left == right || top == bottom) continue;  // picture pixels no window pixel shows
        // The part's rows alone, top row first: a source row offset into a top-down bitmap is
        // counted from its bottom by some drivers and from its top by others.
        info->bmiHeader.biHeight = -part.h;
        StretchDIBits(dc, area.x + left, area.y + top, right - left, bottom - top, part.x, 0, part.w, part.h,
                      frame.row(part.y), info, DIB_RGB_COLORS, SRCCOPY);
    }
}

void GdiPresenter::paint(void* window) {
    PAINTSTRUCT ps;
    BeginPaint(static_cast<HWND>(window), &ps);
    EndPaint(static_cast<HWND>(window), &ps);
    if (window == picture_) draw(nullptr, true);
}

// Run by the timer. A parent that is gone stops the timer, so the close is pushed once from here;
// a new size moves the child, whose WM_SIZE then asks for a repaint.
void GdiPresenter::followParent() {
    const HWND parent = reinterpret_cast<HWND>(parent_);
    RECT r{};
    if (!IsWindow(parent) || !GetClientRect(parent, &r)) {
        KillTimer(static_cast<HWND>(picture_), kParentTimer);
        return keys_.pushClose();
    }
    if (r.right == parentWidth_ && r.bottom == parentHeight_) return;
    parentWidth_ = r.right, parentHeight_ = r.bottom;
    MoveWindow(static_cast<HWND>(picture_), 0, 0, r.right, r.bottom, TRUE);
}

void GdiPresenter::keyDown(std::uintptr_t wParam, std::intptr_t lParam) {
    VkStroke stroke;
    stroke.vk = static_cast<int>(wParam);
    // Bits 16 to 23 of lParam hold the scan code, bit 24 the extended flag.
    stroke.scan = static_cast<std::uint8_t>((lParam >> 16) & 0xFF);
    stroke.extended = (lParam & (1 << 24)) != 0;
    stroke.shift = GetKeyState(VK_SHIFT) < 0;
    stroke.ctrl = GetKeyState(VK_CONTROL) < 0;
    stroke.alt = GetKeyState(VK_MENU) < 0;
    // The mask takes off the high bit that marks a dead key. A character outside ASCII becomes 0.
    const UINT base = MapVirtualKeyW(stroke.vk, MAPVK_VK_TO_CHAR) & 0x7FFF;
    stroke.base = base < 0x80 ? static_cast<char>(base) : 0;
    std::vector<std::optional<PcKey>> out;
    translator_.keyDown(stroke, out);
    for (const auto& key : out) keys_.push(key);
    // Any key ends the screen saver, Shift alone too, as Windows' own savers end.
    if (kind_ == GdiKind::Saver && out.empty()) keys_.pushClose();
}

void GdiPresenter::mouseMoved(void* window, std::intptr_t lParam) {
    POINT p{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
    ClientToScreen(static_cast<HWND>(window), &p);
    // Where the pointer was could not be told at the start: the first report stands for it.
    if (!mouseAt_) {
        mouseAt_ = {p.x, p.y};
        return;
    }
    if (std::abs(p.x - mouseAt_->first) > kMouseSlack || std::abs(p.y - mouseAt_->second) > kMouseSlack)
        keys_.pushClose();
}

std::intptr_t GdiPresenter::handle(void* window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    const HWND w = static_cast<HWND>(window);
    switch (message) {
        case WM_PAINT:
            paint(window);
            return 0;
        case WM_ERASEBKGND:
            return DefWindowProcW(w, message, wParam, lParam);
        case WM_SIZE:
            if (window == picture_) {
                clientWidth_ = LOWORD(lParam), clientHeight_ = HIWORD(lParam);
                InvalidateRect(w, nullptr, TRUE);
            }
            return 0;
        case WM_TIMER:
            if (wParam == kParentTimer) followParent();
            return 0;
        case WM_SYSKEYDOWN:
            // Alt+F4 closes the show's window as its close does.
            if (wParam == VK_F4 && kind_ == GdiKind::Show) {
                keys_.pushClose();
                return 0;
            }
            [[fallthrough]];
        case WM_KEYDOWN:
            if (kind_ != GdiKind::Preview) keyDown(wParam, lParam);
            return 0;
        case WM_CHAR:
        case WM_SYSCHAR: {
            if (kind_ == GdiKind::Preview) return 0;
            std::vector<std::optional<PcKey>> out;
            translator_.character(static_cast<char16_t>(wParam), out);
            for (const auto& key : out) keys_.push(key);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (kind_ == GdiKind::Saver) mouseMoved(window, lParam);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
            if (kind_ == GdiKind::Saver) keys_.pushClose();
            return 0;
        case WM_XBUTTONDOWN:
            if (kind_ == GdiKind::Saver) keys_.pushClose();
            return TRUE;
        case WM_ACTIVATEAPP:
            // Another program took the activation, and with it the keys: the saver ends, as
            // Windows' own do.
            if (!wParam && kind_ == GdiKind::Saver && visible_) keys_.pushClose();
            return 0;
        case WM_SETCURSOR:
            if (kind_ == GdiKind::Preview) break;
            SetCursor(nullptr);
            return TRUE;
        case WM_SYSCOMMAND:
            // No second saver over this one, and no menu for F10 or Alt.
            if ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_KEYMENU) return 0;
            break;
        case WM_CLOSE:
            keys_.pushClose();
            return 0;
        case WM_DESTROY:
            // A preview goes with the dialog's window it was drawn in.
            if (window == picture_) {
                picture_ = dc_ = nullptr;
                keys_.pushClose();
            }
            return 0;
        default:
            break;
    }
    return DefWindowProcW(w, message, wParam, lParam);
}

}  // namespace tavik::platform
