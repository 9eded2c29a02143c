#include "platform/screen/Terminal.h"

#include "platform/screen/PositionReport.h"
#include "platform/screen/TerminfoLibrary.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace kestra::screen {
namespace {

// tputs hands its bytes to a plain function; it writes into the terminal being served.
std::string* pendingOutput = nullptr;

int putByte(int byte)
{
    pendingOutput->push_back(static_cast<char>(byte));
    return byte;
}

// The signal the terminal would have sent for key under modes, or 0.
int signalOfKey(const termios& modes, char key)
{
    if ((modes.c_lflag & ISIG) == 0 || key == static_cast<char>(_POSIX_VDISABLE)) {
        return 0;
    }
    if (key == static_cast<char>(modes.c_cc[VINTR])) {
        return SIGINT;
    }
    if (key == static_cast<char>(modes.c_cc[VQUIT])) {
        return SIGQUIT;
    }
    return 0;
}

const char* capability(const TerminfoLibrary& terminfo, const char* name)
{
    const char* sequence = terminfo.stringOf(name);
    if (sequence == nullptr || sequence == reinterpret_cast<const char*>(-1)) {
        return nullptr;
    }
    return sequence;
}

bool localeReadsUtf8()
{
    locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr)) {
        return false;
    }
    const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, user), "UTF-8") == 0;
    freelocale(user);
    return utf8;
}

// A position answer is about a dozen bytes; anything typed ahead comes before it.
constexpr std::size_t longestAnswer = 64;

} // namespace

std::unique_ptr<Terminal> Terminal::open(int fd)
{
    termios modes{};
    int status = 0;
    const TerminfoLibrary* terminfo = terminfoLibrary();
    if (terminfo == nullptr || tcgetattr(fd, &modes) != 0 || terminfo->setupTerm(nullptr, fd, &status) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::unique_ptr<Terminal> terminal(new Terminal(fd, *terminfo, *terminfo->currentTerminal));
    Terminal& t = *terminal;
    t.cursorAddress_ = capability(*terminfo, "cup");
    t.textColour_ = capability(*terminfo, "setaf");
    t.backColour_ = capability(*terminfo, "setab");
    t.bold_ = capability(*terminfo, "bold");
    t.plain_ = capability(*terminfo, "sgr0");
    t.defaultPair_ = capability(*terminfo, "op");
    t.scrollForward_ = capability(*terminfo, "ind");
    t.positionQuery_ = capability(*terminfo, "u7");
    t.colourCount_ = terminfo->numberOf("colors");
    if (t.cursorAddress_ == nullptr || t.textColour_ == nullptr || t.backColour_ == nullptr
        || t.plain_ == nullptr || t.positionQuery_ == nullptr || t.colourCount_ < 8) {
        return nullptr;
    }
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        t.height_ = size.ws_row;
        t.width_ = size.ws_col;
    } else {
        t.height_ = terminfo->numberOf("lines");
        t.width_ = terminfo->numberOf("cols");
    }
    // Without the newline glitch, a character in the last column moves the cursor on its own.
    if (terminfo->flagOf("am") > 0 && terminfo->flagOf("xenl") <= 0) {
        --t.width_;
    }
    if (t.height_ <= 0 || t.width_ <= 0) {
        return nullptr;
    }
    t.readsUtf8_ = localeReadsUtf8();
    return terminal;
}

Terminal::Terminal(int fd, const TerminfoLibrary& terminfo, term* description)
    : fd_(fd)
    , terminfo_(terminfo)
    , description_(description)
{
}

Terminal::~Terminal()
{
    flush();
    terminfo_.deleteTerminal(description_);
    ::close(fd_);
}

std::optional<rccoord> Terminal::queryCursorPosition(std::chrono::milliseconds timeout)
{
    termios saved{};
    if (tcgetattr(fd_, &saved) != 0) {
        return std::nullopt;
    }
    // Without ISIG an interrupt key cannot end the program while echo is off; it is passed on
    // once the modes are back.
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    quiet.c_cc[VMIN] = 0;
    quiet.c_cc[VTIME] = 0;
    if (tcsetattr(fd_, TCSANOW, &quiet) != 0) {
        return std::nullopt;
    }
    sendCapability(positionQuery_);
    flush();

    std::string answer;
    std::optional<rccoord> position;
    int interrupt = 0;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!position && answer.size() < longestAnswer) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{fd_, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char byte = 0;
        const ssize_t got = ::read(fd_, &byte, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        if (const int signal = signalOfKey(saved, byte); signal != 0) {
            interrupt = signal;
            break;
        }
        answer.push_back(byte);
        if (byte == 'R') {
            position = parsePositionReport(answer);
        }
    }
    tcsetattr(fd_, TCSANOW, &saved);
    if (interrupt != 0) {
        std::raise(interrupt);
    }
    return position;
}

void Terminal::moveTo(int row, int column)
{
    sendCapability(terminfo_.parameters(cursorAddress_, row - 1, column - 1));
}

void Terminal::setColours(TerminalColour text, int back)
{
    sendCapability(plain_);
    if (text.bold && bold_ != nullptr) {
        sendCapability(bold_);
    }
    sendCapability(terminfo_.parameters(textColour_, text.number));
    sendCapability(terminfo_.parameters(backColour_, back));
}

void Terminal::resetAttributes()
{
    sendCapability(plain_);
    if (defaultPair_ != nullptr) {
        sendCapability(defaultPair_);
    }
}

void Terminal::scrollAtBottom()
{
    moveTo(height_, 1);
    if (scrollForward_ != nullptr) {
        sendCapability(scrollForward_);
    } else {
        send("\n", 1);
    }
}

void Terminal::send(const char* bytes, std::size_t length)
{
    output_.append(bytes, length);
}

void Terminal::flush()
{
    std::size_t sent = 0;
    while (sent < output_.size()) {
        const ssize_t written = ::write(fd_, output_.data() + sent, output_.size() - sent);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            break;
        }
        sent += static_cast<std::size_t>(written);
    }
    output_.clear();
}

void Terminal::sendCapability(const char* sequence)
{
    if (sequence == nullptr) {
        return;
    }
    pendingOutput = &output_;
    terminfo_.putSequence(sequence, 1, putByte);
    pendingOutput = nullptr;
}

} // namespace kestra::screen
