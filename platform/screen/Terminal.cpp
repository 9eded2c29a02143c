/*
 * Turns cursor moves and colours into terminfo sequences, gathers them with plain text in one
 * buffer, and writes that to the descriptor on flush or destruction. Opening looks up the
 * sequences once and refuses a terminal that lacks the needed ones, so the later calls can rely on
 * them.
 */
#include "platform/screen/Terminal.h"

#include "app/CheckedOutput.h"
#include "platform/screen/TerminfoLibrary.h"

#include <cerrno>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace kestra::screen {
namespace {

// tputs hands its bytes to a plain function; it writes into the terminal being served.
std::string* pendingOutput = nullptr;

// Valid only while sendCapability has pendingOutput set. That pointer is shared by the whole
// process, so two threads must not send sequences at once.
int putByte(int byte)
{
    pendingOutput->push_back(static_cast<char>(byte));
    return byte;
}

const char* capability(const TerminfoLibrary& terminfo, const char* name)
{
    const char* sequence = terminfo.stringOf(name);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): (char*)-1 is terminfo's answer for "not a string"
    if (sequence == nullptr || sequence == reinterpret_cast<const char*>(-1)) {
        return nullptr;
    }
    return sequence;
}

} // namespace

std::unique_ptr<Terminal> Terminal::open(int fd)
{
    termios modes{};
    int status = 0;
    const TerminfoLibrary* terminfo = terminfoLibrary();
    // The modes are not used: tcgetattr only tells whether fd is a terminal. No Terminal owns fd
    // yet, so it is closed by hand here; after the next statement the destructor does it on each
    // failing return.
    if (terminfo == nullptr || tcgetattr(fd, &modes) != 0 || terminfo->setupTerm(nullptr, fd, &status) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::unique_ptr<Terminal> terminal(new Terminal(fd, *terminfo, *terminfo->currentTerminal));
    Terminal& t = *terminal;
    t.up_ = capability(*terminfo, "cuu");
    t.upOne_ = capability(*terminfo, "cuu1");
    t.forward_ = capability(*terminfo, "cuf");
    t.forwardOne_ = capability(*terminfo, "cuf1");
    t.rowStart_ = capability(*terminfo, "cr");
    t.textColour_ = capability(*terminfo, "setaf");
    t.backColour_ = capability(*terminfo, "setab");
    t.bold_ = capability(*terminfo, "bold");
    t.plain_ = capability(*terminfo, "sgr0");
    t.defaultPair_ = capability(*terminfo, "op");
    t.colourCount_ = terminfo->numberOf("colors");
    // Either form of a move will do, since repeat can build many steps from one, or one step from
    // the parameterised form.
    const bool moves = (t.up_ != nullptr || t.upOne_ != nullptr) && (t.forward_ != nullptr || t.forwardOne_ != nullptr)
        && t.rowStart_ != nullptr;
    if (!moves || t.textColour_ == nullptr || t.backColour_ == nullptr || t.plain_ == nullptr || t.colourCount_ < 8) {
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
        // Gives up the last column, so 80 columns become 79 and a full line does not wrap.
        --t.width_;
    }
    if (t.height_ <= 0 || t.width_ <= 0) {
        return nullptr;
    }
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
    // Flushing comes first, while the descriptor is still open.
    flush();
    terminfo_.deleteTerminal(description_);
    // A terminal may still refuse what it was given when it is closed.
    if (::close(fd_) != 0 && errno != EINTR) {
        noteWriteFailure(errno);
    }
}

void Terminal::moveUp(int rows)
{
    repeat(up_, upOne_, rows);
}

void Terminal::moveDown(int rows)
{
    for (int i = 0; i < rows; ++i) {
        send("\n", 1);
    }
}

void Terminal::moveToColumn(int column)
{
    sendCapability(rowStart_);
    // Column 5 is the row's start and 4 steps right. Column 1 gives a count of 0, for which repeat
    // sends nothing; many terminals would take a parameter of 0 as 1.
    repeat(forward_, forwardOne_, column - 1);
}

void Terminal::setColours(TerminalColour text, int back)
{
    // Clears a bold left from the previous call. It resets the colours as well, so it must come
    // before them.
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

void Terminal::send(const char* bytes, std::size_t length)
{
    output_.append(bytes, length);
}

void Terminal::flush()
{
    std::size_t sent = 0;
    while (sent < output_.size()) {
        // A write may take only part of the buffer: if 60 of 100 bytes go out, the next turn sends
        // the 40 from offset 60. An interrupted write is tried again.
        const ssize_t written = ::write(fd_, output_.data() + sent, output_.size() - sent);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // Any other failure is noted and the rest is dropped, as the buffer is cleared below
            // either way; a write of 0 bytes counts as EIO, which also keeps the loop from
            // spinning.
            noteWriteFailure(written < 0 ? errno : EIO);
            break;
        }
        sent += static_cast<std::size_t>(written);
    }
    output_.clear();
}

void Terminal::repeat(const char* many, const char* one, int count)
{
    if (count <= 0) {
        return;
    }
    // A single step prefers the plain sequence, and several steps the parameterised one; each
    // serves for the other where it is missing.
    if (many != nullptr && (count > 1 || one == nullptr)) {
        sendCapability(terminfo_.parameters(many, count));
        return;
    }
    for (int i = 0; i < count; ++i) {
        sendCapability(one);
    }
}

void Terminal::sendCapability(const char* sequence)
{
    if (sequence == nullptr) {
        return;
    }
    // The callback takes no context argument, so the target buffer is passed through the global,
    // set just for this call.
    pendingOutput = &output_;
    terminfo_.putSequence(sequence, 1, putByte);
    pendingOutput = nullptr;
}

} // namespace kestra::screen
