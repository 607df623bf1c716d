// Start of the game to its first map frame, as a process: the game program
// started as a player starts it (its own settings, the content map) from a
// copy of the program folder, timed from the start of the process until it
// reports its first map frame (the frame-time log's line); then the process
// is ended. Each run reports the wall time (the benchmark's time), the
// processor time the game used until then (user and system, every thread,
// as the line gives it) and its peak memory, median of 7.
//
// - startup/first_map_frame: SDL's dummy video driver, our software path;
// - startup/window/WxH/software: a real window of that size, the software
//   path forced (no OpenGL renderer is tried);
// - startup/window/WxH/probe: a real window, the renderer chosen as a player
//   gets it (where the machine has a graphics processor device, SDL's OpenGL
//   renderer is made and asked what it draws with; without one the software
//   path is taken at once).
//
// The window runs need an X display: without DISPLAY the benchmark runs
// itself again under `xvfb-run -a`.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/MedianReporter.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// How the game is started.
struct Start {
    bool window = false;   // a real window, else SDL's dummy driver
    bool software = true;  // the software path forced, else the renderer probed
    int width = 0;         // window size; 0 keeps the program folder's settings
    int height = 0;
};

// What one start gave; wallMs < 0 when the game ended or failed first.
struct Figures {
    double wallMs = -1;
    double processorMs = -1;
    double peakMiB = -1;
};

// A copy of the program folder with its own settings: the program and
// "cfg" copied, "data" linked (the game finds its folder through the
// program's own path, so the program must be a copy).
class ProgramFolder {
public:
    explicit ProgramFolder(const Start& start)
    {
        char pattern[] = "/tmp/qvstartupXXXXXX";
        if (!mkdtemp(pattern)) return;
        path_ = pattern;
        const fs::path bin = QV_BIN_DIR;
        std::error_code error;
        fs::copy_file(bin / "quarvale", path_ / "quarvale", error);
        if (!error) fs::copy(bin / "cfg", path_ / "cfg", fs::copy_options::recursive, error);
        if (!error) fs::create_directory_symlink(fs::absolute(bin / "data"), path_ / "data", error);
        ok_ = !error && (start.width <= 0 || SetWindowSize(start.width, start.height));
    }
    ~ProgramFolder()
    {
        std::error_code error;
        if (!path_.empty()) fs::remove_all(path_, error);
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    bool ok() const { return ok_; }
    std::string program() const { return (path_ / "quarvale").string(); }

private:
    // The options file gives each value on the line after its key line.
    bool SetWindowSize(int width, int height)
    {
        const fs::path options = path_ / "cfg" / "options.cfg";
        std::ifstream in(options, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string out, line, key;
        int set = 0;
        std::istringstream lines(text.str());
        while (std::getline(lines, line)) {
            const bool cr = !line.empty() && line.back() == '\r';
            const std::string bare = cr ? line.substr(0, line.size() - 1) : line;
            if (key == "- Resolution horizontal" || key == "- Resolution vertical") {
                line = std::to_string(key == "- Resolution horizontal" ? width : height) +
                       (cr ? "\r" : "");
                ++set;
            }
            key = bare;
            out += line + "\n";
        }
        std::ofstream(options, std::ios::binary | std::ios::trunc) << out;
        return set == 2;
    }

    fs::path path_;
    bool ok_ = false;
};

// The number after `label` in the text; -1 when there is none.
double NumberAfter(const std::string& text, const std::string& label)
{
    const size_t at = text.find(label);
    if (at == std::string::npos) return -1;
    return std::strtod(text.c_str() + at + label.size(), nullptr);
}

// The peak resident memory of the process so far, in MiB.
double PeakMiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return -1;
}

Figures StartToFirstMapFrame(const Start& start, const std::string& program)
{
    Figures figures;
    int out[2];
    if (pipe(out) != 0) return figures;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("SDL_VIDEODRIVER=", 0) == 0 || entry.rfind("QUARVALE_", 0) == 0) continue;
        env.push_back(entry);
    }
    if (!start.window) env.push_back("SDL_VIDEODRIVER=dummy");
    env.push_back("SDL_AUDIODRIVER=dummy");
    if (start.software) env.push_back("QUARVALE_RENDERER=software");
    env.push_back("QUARVALE_FRAME_TIMES=1");
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};

    const auto began = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned == 0) {
        std::string seen;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
            seen.append(buffer, static_cast<size_t>(n));
            const size_t line = seen.find("first map frame");
            if (line == std::string::npos || seen.find('\n', line) == std::string::npos) continue;
            figures.wallMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began)
                    .count();
            figures.peakMiB = PeakMiB(pid);
            figures.processorMs = NumberAfter(seen.substr(line), "(processor ");
            break;
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    close(out[0]);
    return figures;
}

void BM_StartToFirstMapFrame(benchmark::State& state, Start start)
{
    if (start.window && !std::getenv("DISPLAY")) {
        state.SkipWithError("no X display for a window (xvfb-run not found)");
        return;
    }
    const ProgramFolder folder(start);
    if (!folder.ok()) {
        state.SkipWithError("the program folder cannot be copied");
        return;
    }
    for (auto _ : state) {
        const Figures figures = StartToFirstMapFrame(start, folder.program());
        if (figures.wallMs < 0) {
            state.SkipWithError("the game did not show a map frame");
            return;
        }
        if (figures.processorMs < 0) {
            state.SkipWithError("the first map frame line gives no processor time");
            return;
        }
        state.SetIterationTime(figures.wallMs / 1000.0);
        state.counters["processor_ms"] = figures.processorMs;
        state.counters["peak_MiB"] = figures.peakMiB;
    }
}

void Register(const std::string& name, const Start& start)
{
    benchmark::RegisterBenchmark(name.c_str(), BM_StartToFirstMapFrame, start)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(7)
        ->Unit(benchmark::kMillisecond);
}

// Without an X display, the benchmark runs again under xvfb-run (once: the
// variable marks the second run); when that cannot start, it goes on and the
// window runs report why they are skipped.
void RunUnderXvfbWithoutDisplay(int argc, char** argv)
{
    if (std::getenv("DISPLAY") || std::getenv("QV_STARTUP_BENCH_XVFB")) return;
    setenv("QV_STARTUP_BENCH_XVFB", "1", 1);
    std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                               const_cast<char*>("-s"),
                               const_cast<char*>("-screen 0 1920x1080x24")};
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp(args[0], args.data());
}

}  // namespace

int main(int argc, char** argv)
{
    RunUnderXvfbWithoutDisplay(argc, argv);
    Register("startup/first_map_frame", Start{});
    for (const bool software : {true, false})
        for (const auto& [w, h] : {std::pair{640, 480}, std::pair{1280, 720}})
            Register("startup/window/" + std::to_string(w) + "x" + std::to_string(h) +
                         (software ? "/software" : "/probe"),
                     Start{true, software, w, h});
    return RunMedianBenchmarks(argc, argv);
}
