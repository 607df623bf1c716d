// A program that uses the system libraries as the game and the editor do (a
// Qt widget shown and its event loop run, SDL's timer thread, its log output
// and the C library's sort calling back into our code) and, when asked,
// loses a block of its own in one of those places. The leak checker's list
// must let it end cleanly when it loses nothing, and must report every block
// it loses: a leak in our code stays ours whichever library called it.
//
// LEAK_PROBE names where the block is lost: "main", "qt-slot", "sdl-timer",
// "sdl-log" or "sort-comparator"; unset or "none", nowhere.
#include <SDL.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <cstdlib>
#include <cstring>

namespace {

const char* LeakPlace()
{
    const char* place = std::getenv("LEAK_PROBE");
    return place ? place : "none";
}

bool LeakIn(const char* place)
{
    return std::strcmp(LeakPlace(), place) == 0;
}

// Each loses its block through a function of its own, so the report names
// the place. The pointer goes through a volatile store that is overwritten
// at once: nothing the checker scans holds it afterwards.
void* volatile lastBlock = nullptr;

__attribute__((noinline)) void LoseBlock(size_t size)
{
    lastBlock = std::malloc(size);
    lastBlock = nullptr;
}

__attribute__((noinline)) void LeakInMain()
{
    LoseBlock(1111);
}

__attribute__((noinline)) void LeakInQtSlot()
{
    LoseBlock(2222);
}

__attribute__((noinline)) void LeakInSdlTimer()
{
    LoseBlock(3333);
}

__attribute__((noinline)) void LeakInSdlLog()
{
    LoseBlock(4444);
}

__attribute__((noinline)) void LeakInSortComparator()
{
    LoseBlock(5555);
}

Uint32 OnTimer(Uint32, void* param)
{
    if (LeakIn("sdl-timer")) LeakInSdlTimer();
    SDL_SemPost(static_cast<SDL_sem*>(param));
    return 0;
}

void OnLog(void*, int, SDL_LogPriority, const char*)
{
    if (LeakIn("sdl-log")) LeakInSdlLog();
}

int Compare(const void* a, const void* b)
{
    static bool leaked = false;
    if (!leaked && LeakIn("sort-comparator")) {
        leaked = true;
        LeakInSortComparator();
    }
    return *static_cast<const int*>(a) - *static_cast<const int*>(b);
}

int RunSdl()
{
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) return 2;
    SDL_LogSetOutputFunction(OnLog, nullptr);
    SDL_Log("probe");
    SDL_sem* fired = SDL_CreateSemaphore(0);
    int result = 3;
    if (fired && SDL_AddTimer(1, OnTimer, fired) != 0 && SDL_SemWait(fired) == 0) result = 0;
    if (fired) SDL_DestroySemaphore(fired);
    // Ends the timer thread, so that only the lost block is left of it.
    SDL_Quit();
    return result;
}

int RunQt(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Probe"));
    label.show();
    QTimer::singleShot(0, &label, [&app] {
        if (LeakIn("qt-slot")) LeakInQtSlot();
        app.quit();
    });
    return app.exec();
}

}  // namespace

int main(int argc, char** argv)
{
    if (LeakIn("main")) LeakInMain();
    int numbers[] = {5, 3, 9, 1, 7};
    std::qsort(numbers, sizeof numbers / sizeof numbers[0], sizeof numbers[0], Compare);
    if (const int sdl = RunSdl(); sdl != 0) return sdl;
    return RunQt(argc, argv);
}
