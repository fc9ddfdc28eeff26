#pragma once
// The game in a real X window: a private Xvfb server, the game binary started on it, and
// xdotool to send it real pointer and key events. Tests skip when Xvfb or xdotool is missing.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/TestEngine.h"

namespace testing_support {

// Output of a shell command.
std::string Capture(const std::string& command);
bool HaveTool(const char* tool);

class XWindowGame {
public:
    static bool Available() { return HaveTool("Xvfb") && HaveTool("xdotool"); }

    // Starts the server; the game's arguments come after the binary's name (the data and
    // screenshot folders are added, inside Work()).
    XWindowGame();
    ~XWindowGame();
    XWindowGame(const XWindowGame&) = delete;
    XWindowGame& operator=(const XWindowGame&) = delete;

    // Launches the game and waits for its window (up to 30 s on a busy machine).
    bool Launch(const std::vector<std::string>& arguments);
    // xdotool with the given arguments; "%w" stands for the game's window.
    void Xdotool(const std::string& arguments) const;
    // Moves the real pointer, pressed, along the path (window pixels, origin top-left).
    void Drag(const std::vector<std::pair<int, int>>& path, int millisecondsPerStep = 40) const;
    // Terminates the game as a closed window does (it saves) and waits for it.
    bool Quit();
    // Waits until the file exists and has been written (up to 20 s).
    static bool WaitForFile(const std::filesystem::path& file);

    std::string Log() const;
    const std::filesystem::path& Work() const { return work_.Path(); }
    std::filesystem::path Screenshots() const { return work_.Path() / "screenshots"; }
    const std::string& Window() const { return window_; }

private:
    TempDir work_;
    std::string display_;
    pid_t server_ = -1;
    pid_t game_ = -1;
    std::string window_;
};

}  // namespace testing_support
