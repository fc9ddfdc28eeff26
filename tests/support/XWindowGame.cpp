/*
 * Plays the real game binary in a private X server, as a user at a desktop would. The constructor
 * forks the server, Launch forks the game and waits for its window id, and the pointer and key
 * calls then address that window through xdotool. Both child process ids are kept so that Quit and
 * the destructor can end and collect them.
 */
#include "support/XWindowGame.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace testing_support {

namespace {
void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Children write to a file or to nowhere: the test runner waits for its own output to close.
void Redirect(const char* path) {
    const int fd =
        path ? open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644) : open("/dev/null", O_RDWR);
    dup2(fd, STDOUT_FILENO);
    dup2(fd, STDERR_FILENO);
}

// Polls every 100 ms without blocking, so 100 tenths means about ten seconds. True means the child
// has ended and been collected, so its id must not be used again.
bool Reap(pid_t pid, int tenths) {
    for (int i = 0; i < tenths; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
        Sleep(100);
    }
    return false;
}
}  // namespace

std::string Capture(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 256> buffer{};
    while (pipe && std::fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
    if (pipe) pclose(pipe);
    return out;
}

bool HaveTool(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The process id picks a display from :90 to :589, so test runs side by side rarely collide: 1234
// % 500 = 234 gives :324.
XWindowGame::XWindowGame() : display_(":" + std::to_string(90 + getpid() % 500)) {
    server_ = fork();
    if (server_ == 0) {
        Redirect(nullptr);
        execlp("Xvfb", "Xvfb", display_.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
               nullptr);
        // Reached only if exec fails. _exit ends the child without running the test runner's exit
        // handlers a second time.
        _exit(127);
    }
    Sleep(800);
}

XWindowGame::~XWindowGame() {
    // After a successful Quit the id is -1 and this is skipped. The server is stopped last, since
    // the game is its client.
    if (game_ > 0 && !Reap(game_, 1)) {
        kill(game_, SIGKILL);
        waitpid(game_, nullptr, 0);
    }
    if (server_ > 0) {
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
    }
}

bool XWindowGame::Launch(const std::vector<std::string>& arguments) {
    const std::string log = (Work() / "game.log").string();
    std::vector<std::string> args{"makeover-battle"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    args.insert(args.end(), {"--data-dir", (Work() / "data").string(), "--screenshots",
                             Screenshots().string()});
    game_ = fork();
    if (game_ == 0) {
        Redirect(log.c_str());
        setenv("DISPLAY", display_.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);  // the test runner's dummy driver must not reach it
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::vector<char*> argv;
        // The pointers lead into the strings of args, which must stay unchanged until execv; the
        // list has to end in a null.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(MB_GAME_BINARY, argv.data());
        _exit(127);
    }
    // 150 tries of 200 ms make up the 30 seconds, plus the time the searches take.
    for (int i = 0; i < 150 && window_.empty(); ++i) {
        Sleep(200);
        window_ = Capture("DISPLAY=" + display_ +
                          " xdotool search --name 'Makeover Battle' 2>/dev/null | head -1");
        while (!window_.empty() && (window_.back() == '\n' || window_.back() == ' '))
            window_.pop_back();
    }
    if (!window_.empty()) Sleep(1500);  // its first frames
    return !window_.empty();
}

void XWindowGame::Xdotool(const std::string& arguments) const {
    std::string a = arguments;
    for (std::size_t at; (at = a.find("%w")) != std::string::npos;) a.replace(at, 2, window_);
    std::system(("DISPLAY=" + display_ + " xdotool " + a).c_str());
}

void XWindowGame::Drag(const std::vector<std::pair<int, int>>& path,
                       int millisecondsPerStep) const {
    if (path.empty()) return;
    auto at = [](std::pair<int, int> p) {
        return std::to_string(p.first) + " " + std::to_string(p.second);
    };
    // Move and press go in one command, so the button goes down exactly at the first point.
    Xdotool("mousemove --window %w " + at(path.front()) + " mousedown 1");
    for (std::size_t i = 1; i < path.size(); ++i) {
        Sleep(millisecondsPerStep);
        Xdotool("mousemove --window %w " + at(path[i]));
    }
    Sleep(millisecondsPerStep);
    Xdotool("mouseup 1");
}

bool XWindowGame::Quit() {
    if (game_ <= 0) return false;
    kill(game_, SIGTERM);
    const bool ended = Reap(game_, 100);
    // If the game has not ended, its id is kept and the destructor kills it.
    if (ended) game_ = -1;
    return ended;
}

bool XWindowGame::WaitForFile(const std::filesystem::path& file) {
    std::error_code ec;
    for (int i = 0; i < 200; ++i) {
        if (std::filesystem::exists(file, ec)) {
            const auto size = std::filesystem::file_size(file, ec);
            Sleep(200);  // and finished
            // A file counts as finished when it is not empty and its size has stood still for 200
            // ms.
            if (!ec && size > 0 && std::filesystem::file_size(file, ec) == size) return true;
        }
        Sleep(100);
    }
    return false;
}

std::string XWindowGame::Log() const {
    return Capture("cat '" + (Work() / "game.log").string() + "'");
}

}  // namespace testing_support
