#pragma once

class QWidget;

namespace tamsel {

// What the host does only on Windows: attach to the parent's console, set up
// COM for the UI thread, and follow the system's light or dark title bar.
// Everywhere else these do nothing.
void attachConsole();
void initCom();
void uninitCom();
void applyTitleBarTheme(QWidget *window);

} // namespace tamsel
