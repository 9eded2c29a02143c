#include "RunProgram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace kestra::testing {
namespace {

// Sets or clears one environment variable for the length of a test.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedVariable()
    {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

struct DisplayCase {
    const char* name;
    const char* display;
    const char* waylandDisplay;
};

void PrintTo(const DisplayCase& c, std::ostream* stream)
{
    *stream << c.name;
}

class WithoutDisplay : public ::testing::TestWithParam<DisplayCase> {};

// Where no window system answers, the windowed program is the text edition, options and all.
TEST_P(WithoutDisplay, KestraWritesTheTextEditionsReport)
{
    const DisplayCase& c = GetParam();
    const ScopedVariable display("DISPLAY", c.display);
    const ScopedVariable wayland("WAYLAND_DISPLAY", c.waylandDisplay);

    const ProgramRun report = runWithoutTerminal(KESTRA_PROGRAM, {"/T"});
    EXPECT_EQ(report.exitStatus, 0);
    EXPECT_EQ(report.output.rfind("\n                   Figures in ", 0), 0u) << report.output;
    EXPECT_NE(report.output.find("\n*** KESTDOS - disk space of drives C: to Z: ***\n"), std::string::npos);

    const ProgramRun usage = runWithoutTerminal(KESTRA_PROGRAM, {"/X"});
    const ProgramRun textUsage = runWithoutTerminal(KESTDOS_PROGRAM, {"/X"});
    EXPECT_EQ(usage.exitStatus, 0);
    EXPECT_EQ(usage.output, textUsage.output);
}

INSTANTIATE_TEST_SUITE_P(Environments, WithoutDisplay,
    ::testing::Values(DisplayCase{"NoneNamed", nullptr, nullptr},
                      DisplayCase{"EmptyNames", "", ""},
                      DisplayCase{"XServerThatIsNotThere", ":987", nullptr},
                      DisplayCase{"WaylandSocketThatIsNotThere", nullptr, "kestra-test-no-such-wayland"}),
    [](const auto& each) { return std::string(each.param.name); });

} // namespace
} // namespace kestra::testing
