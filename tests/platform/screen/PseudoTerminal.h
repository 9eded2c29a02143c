#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace kestra::screen {

// A pseudo-terminal whose far side plays the terminal: it can answer the cursor position query
// and collects whatever the screen sends.
class PseudoTerminal {
public:
    PseudoTerminal(unsigned short rows, unsigned short columns)
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
            return;
        }
        const winsize size{rows, columns, 0, 0};
        ioctl(master_, TIOCSWINSZ, &size);
        slave_ = ::open(ptsname(master_), O_RDWR | O_NOCTTY);
    }
    ~PseudoTerminal()
    {
        if (answerer_.joinable()) {
            answerer_.join();
        }
        if (slave_ >= 0) {
            ::close(slave_);
        }
        if (master_ >= 0) {
            ::close(master_);
        }
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool ready() const { return slave_ >= 0; }
    // A descriptor of the terminal side for the screen to own.
    int terminalSide() const { return dup(slave_); }
    int slave() const { return slave_; }

    // Waits for the position query and answers it; an empty answer stays silent.
    void answerQuery(std::string answer)
    {
        answerer_ = std::thread([this, answer] {
            const std::string query = "\x1b[6n";
            while (sent_.find(query) == std::string::npos && readSome(2000)) {
            }
            if (!answer.empty()) {
                [[maybe_unused]] const ssize_t written = ::write(master_, answer.data(), answer.size());
            }
        });
    }
    void waitForAnswer()
    {
        if (answerer_.joinable()) {
            answerer_.join();
        }
    }

    // Everything the screen has sent so far.
    std::string sent()
    {
        waitForAnswer();
        while (readSome(50)) {
        }
        return sent_;
    }

private:
    bool readSome(int milliseconds)
    {
        pollfd ready{master_, POLLIN, 0};
        if (poll(&ready, 1, milliseconds) <= 0) {
            return false;
        }
        char buffer[4096];
        const ssize_t got = ::read(master_, buffer, sizeof buffer);
        if (got <= 0) {
            return false;
        }
        sent_.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    int master_ = -1;
    int slave_ = -1;
    std::thread answerer_;
    std::string sent_;
};

} // namespace kestra::screen
