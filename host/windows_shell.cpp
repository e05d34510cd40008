/*
 * Wraps Win32 console, COM and DWM calls behind platform-neutral functions, so callers need no
 * platform checks.
 */
#include "windows_shell.h"

#include <QWidget>

#ifdef Q_OS_WIN
#include <windows.h>
#include <dwmapi.h>
#include <objbase.h>

#include <io.h>

#include <cstdio>
#include <iostream>
#endif

namespace tamsel {

#ifdef Q_OS_WIN

void attachConsole() {
    // Takes the parent's console, or a new one only under a debugger, then points stdout and
    // stderr at it.
    if (AttachConsole(ATTACH_PARENT_PROCESS) || (IsDebuggerPresent() && AllocConsole())) {
        FILE *unused = nullptr;
        if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0) _dup2(_fileno(stdout), 1);
        if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0) _dup2(_fileno(stdout), 2);
        // Re-syncs C++ streams with the reopened C streams, so std::cout also reaches the console.
        std::ios::sync_with_stdio();
    }
}

void initCom() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
void uninitCom() { CoUninitialize(); }

void applyTitleBarTheme(QWidget *window) {
    DWORD light = 1;
    DWORD size = sizeof light;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size) != ERROR_SUCCESS)
        return; // the title bar keeps the system default
    // The registry holds 1 for light applications; only an explicit 0 turns the dark title bar on.
    const BOOL dark = light == 0;
    constexpr DWORD kImmersiveDarkMode = 20;
    DwmSetWindowAttribute(reinterpret_cast<HWND>(window->winId()), kImmersiveDarkMode, &dark, sizeof dark);
}

#else

void attachConsole() {}
void initCom() {}
void uninitCom() {}
void applyTitleBarTheme(QWidget *) {}

#endif

} // namespace tamsel
