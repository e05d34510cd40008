// Measures process start to the first top-level window being mapped, for a
// command, on the X display in $DISPLAY: tamsel_startup_probe RUNS COMMAND...
// Prints the median and the fastest run in milliseconds.

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fputs("usage: tamsel_startup_probe RUNS COMMAND [ARGS...]\n", stderr);
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("tamsel_startup_probe: no X display\n", stderr);
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    const int runs = std::max(1, std::atoi(argv[1]));
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        XSync(display, True); // drop events of earlier runs
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child == 0) {
            execvp(argv[2], argv + 2);
            _exit(127);
        }
        XEvent event;
        do XNextEvent(display, &event);
        while (event.type != MapNotify);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("median %.1f ms, fastest %.1f ms (%d runs)\n", ms[ms.size() / 2], ms.front(), runs);
    XCloseDisplay(display);
    return 0;
}
