#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace kestra::screen {

// A pseudo-terminal whose far side plays the terminal and its user: it collects whatever the
// screen sends, types keys, and can answer the cursor position query late, as a slow terminal
// does; by default it answers nothing.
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
        stopAnswering();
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

    // The far side goes away, as a closed terminal window does: writes to the terminal side fail.
    void hangUp()
    {
        stopAnswering();
        ::close(master_);
        master_ = -1;
    }

    // Keys as the user types them.
    void type(const std::string& keys)
    {
        [[maybe_unused]] const ssize_t written = ::write(master_, keys.data(), keys.size());
    }

    // From now on a position query is answered, delay after it arrives.
    void answerQueriesAfter(std::chrono::milliseconds delay)
    {
        answerer_ = std::thread([this, delay] {
            while (!stop_) {
                if (readSome(20) && sent_.find("\x1b[6n") != std::string::npos) {
                    std::this_thread::sleep_for(delay);
                    type("\x1b[3;1R");
                    return;
                }
            }
        });
    }

    // Everything the screen has sent so far (and the terminal's echo of typed keys).
    std::string sent()
    {
        stopAnswering();
        while (readSome(50)) {
        }
        return sent_;
    }

    // What a program reading the terminal next would get: the keys typed and not yet read. A
    // line of its own typed last shows where they end; the wait only bounds a failing test.
    std::string pendingInput()
    {
        stopAnswering();
        const std::string end = "kestra-end-of-input\n";
        type(end);
        std::string input;
        while (input.size() < end.size() || input.compare(input.size() - end.size(), end.size(), end) != 0) {
            char buffer[256];
            const ssize_t got = ready(slave_, 2000) ? ::read(slave_, buffer, sizeof buffer) : 0;
            if (got <= 0) {
                return input;
            }
            input.append(buffer, static_cast<std::size_t>(got));
        }
        return input.substr(0, input.size() - end.size());
    }

private:
    static bool ready(int fd, int milliseconds)
    {
        pollfd waiting{fd, POLLIN, 0};
        return poll(&waiting, 1, milliseconds) > 0;
    }
    bool readSome(int milliseconds)
    {
        if (!ready(master_, milliseconds)) {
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
    void stopAnswering()
    {
        stop_ = true;
        if (answerer_.joinable()) {
            answerer_.join();
        }
    }

    int master_ = -1;
    int slave_ = -1;
    std::atomic<bool> stop_{false};
    std::thread answerer_;
    std::string sent_;
};

} // namespace kestra::screen
