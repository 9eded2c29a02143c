#pragma once

#include "report/ShownText.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace kestra::testing {

// What a shell command prints.
inline std::string outputOf(const std::string& command)
{
    std::string output;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            output.append(buffer, got);
        }
        pclose(pipe);
    }
    return output;
}

inline std::string quoted(const std::string& text)
{
    std::string result = "'";
    for (char c : text) {
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return result + "'";
}

// One cell of a captured pane: the character (empty in the second cell of a wide one) and its
// colours as terminal colour numbers, -1 for the terminal's default.
struct PaneCell {
    std::string character = " ";
    int colour = -1;
    int backColour = -1;
};

// A tmux server of our own (private socket) with one pane of the given size running a shell
// script in a directory of its own; gone when this goes. The script reaches its server as
// $KESTRA_TMUX; whileRunning acts on the pane before the script is waited for.
class TmuxPane {
public:
    TmuxPane(int rows, int columns, const std::string& script, const std::function<void(TmuxPane&)>& whileRunning = {})
    {
        char pattern[] = "/tmp/kestra-tmux-XXXXXX";
        directory_ = mkdtemp(pattern);
        // The server's socket is in the pane's directory: tmux's own folder in /tmp would stay.
        socket_ = directory_ + "/socket";
        std::ofstream(directory_ + "/tmux.conf") << "set -g default-terminal tmux-256color\n"
                                                 << "set -g status off\n";
        // The script signals when it is done and then keeps the pane open for capture.
        std::ofstream(directory_ + "/run.sh") << "cd \"$(dirname \"$0\")\"\nKESTRA_TMUX=" << quoted(tmux()) << "\n"
                                              << script << "\n"
                                              << tmux() << " wait-for -S done\nexec sleep 600\n";
        started_ = std::system((tmux() + " -f " + directory_ + "/tmux.conf new-session -d -s e2e -x "
                                + std::to_string(columns) + " -y " + std::to_string(rows) + " "
                                + quoted("LC_ALL=C.UTF-8 sh " + directory_ + "/run.sh"))
                                   .c_str())
            == 0;
        if (started_ && whileRunning) {
            whileRunning(*this);
        }
        if (started_) {
            finished_ = std::system(("timeout 30 " + tmux() + " wait-for done").c_str()) == 0;
        }
    }
    ~TmuxPane()
    {
        std::system((tmux() + " kill-server 2>/dev/null").c_str());
        std::system(("rm -rf " + quoted(directory_)).c_str());
    }
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    bool finished() const { return started_ && finished_; }
    const std::string& directory() const { return directory_; }

    // The pane's rows, from the top (or from the first row scrolled away), with their colours;
    // each row as far as something was written on it, blanks too.
    std::vector<std::vector<PaneCell>> capture(bool withHistory = false) const
    {
        return parseCapture(outputOf(tmux() + " capture-pane -p -e -N -t e2e" + (withHistory ? " -S -" : "")));
    }
    // Keys typed into the pane, each text followed by Enter.
    void typeLine(const std::string& text) const
    {
        std::system(
            (tmux() + " send-keys -t e2e -l " + quoted(text) + " && " + tmux() + " send-keys -t e2e Enter").c_str());
    }
    // Wakes the script's "$KESTRA_TMUX wait-for name".
    void signal(const std::string& name) const { std::system((tmux() + " wait-for -S " + name).c_str()); }
    // The cursor, rows and columns from 1.
    std::pair<int, int> cursor() const
    {
        int x = 0;
        int y = 0;
        std::istringstream(outputOf(tmux() + " display-message -p -t e2e '#{cursor_x} #{cursor_y}'")) >> x >> y;
        return {y + 1, x + 1};
    }

private:
    // The socket's path has no blank: the scripts split $KESTRA_TMUX into words.
    std::string tmux() const { return "tmux -S " + socket_; }

    static void applySgr(const std::vector<int>& codes, PaneCell& pen)
    {
        for (std::size_t i = 0; i < codes.size(); ++i) {
            const int code = codes[i];
            if (code == 0) {
                pen.colour = pen.backColour = -1;
            } else if (code >= 30 && code <= 37) {
                pen.colour = code - 30;
            } else if (code >= 90 && code <= 97) {
                pen.colour = code - 90 + 8;
            } else if (code == 39) {
                pen.colour = -1;
            } else if (code >= 40 && code <= 47) {
                pen.backColour = code - 40;
            } else if (code >= 100 && code <= 107) {
                pen.backColour = code - 100 + 8;
            } else if (code == 49) {
                pen.backColour = -1;
            } else if ((code == 38 || code == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
                (code == 38 ? pen.colour : pen.backColour) = codes[i + 2];
                i += 2;
            }
        }
    }

    static std::vector<std::vector<PaneCell>> parseCapture(const std::string& captured)
    {
        std::vector<std::vector<PaneCell>> rows(1);
        PaneCell pen;
        for (std::size_t at = 0; at < captured.size(); ++at) {
            const char c = captured[at];
            if (c == '\n') {
                rows.emplace_back();
            } else if (c == '\x1b' && at + 1 < captured.size() && captured[at + 1] == '[') {
                std::vector<int> codes{0};
                at += 2;
                for (; at < captured.size() && captured[at] != 'm'; ++at) {
                    if (captured[at] == ';') {
                        codes.push_back(0);
                    } else {
                        codes.back() = codes.back() * 10 + (captured[at] - '0');
                    }
                }
                applySgr(codes, pen);
            } else {
                // tmux gives its cells in UTF-8; a combining mark belongs to the cell before it.
                const ShownCharacter shown = nextShownCharacter(std::string_view(captured).substr(at));
                if (shown.columns == 0 && !rows.back().empty()) {
                    rows.back().back().character.append(captured, at, shown.consumed);
                } else {
                    rows.back().push_back({std::string(captured, at, shown.consumed), pen.colour, pen.backColour});
                }
                for (int part = 1; part < shown.columns; ++part) {
                    rows.back().push_back({std::string(), pen.colour, pen.backColour});
                }
                at += shown.consumed - 1;
            }
        }
        if (rows.back().empty()) {
            rows.pop_back();
        }
        return rows;
    }

    std::string socket_;
    std::string directory_;
    bool started_ = false;
    bool finished_ = false;
};

} // namespace kestra::testing
