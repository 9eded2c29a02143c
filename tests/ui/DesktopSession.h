#pragma once

#include "tests/support/XServer.h"

#include <map>
#include <string>
#include <vector>

namespace kestra::testing {

// An X server of the test's own (Xvfb, on a free display it picks itself) with a real window
// manager (openbox) on it, for as long as the object lives.
class DesktopSession {
public:
    DesktopSession() = default;
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // Empty when the desktop runs, else why it cannot.
    std::string start(int width, int height);
    const std::string& display() const { return server_.display(); }
    // The X resources of the screen (RESOURCE_MANAGER), as xrdb would set them: "Xft.dpi:\t144\n".
    bool setResources(const std::string& resources);

private:
    std::string startOnce(int width, int height);

    XServer server_;
    int manager_ = -1;
};

// Runs program with arguments and the environment changed by changes (a value of "" unsets);
// answers what it wrote on standard output, one "name value..." line per measure, by name.
// What it wrote on standard error goes to errors when given.
std::map<std::string, std::string> measure(const std::string& program, const std::vector<std::string>& arguments,
                                           const std::map<std::string, std::string>& changes, int& exitStatus,
                                           std::string* errors = nullptr);

// The numbers of a measure's value.
std::vector<double> numbers(const std::string& value);

} // namespace kestra::testing
