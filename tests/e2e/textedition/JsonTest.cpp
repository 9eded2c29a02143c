#include "tests/support/RunProgram.h"
#include "tests/support/SurveyDocument.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace kestra::testing {
namespace {

// The figures that change from one run to the next on a machine in use: free space, and what
// follows from it, and the survey's time.
std::string masked(const std::string& document)
{
    static const std::regex moving(R"re("(free|percentInUse|surveyMilliseconds)": [0-9]+)re");
    return std::regex_replace(document, moving, "\"$1\": 0");
}

struct OptionCase {
    const char* name;
    std::vector<std::string> arguments;
};

void PrintTo(const OptionCase& c, std::ostream* stream)
{
    *stream << c.name;
}

const OptionCase optionCases[] = {
    {"Lower", {"/j"}},
    {"Word", {"/Json"}},
    {"WithText", {"/J", "/T"}},
    {"AfterText", {"/T", "/J"}},
    {"Thousands", {"/J", "/K"}},
    {"Millions", {"/M", "/J"}},
    {"All", {"/J", "/A"}},
    {"SameList", {"/S", "/J"}},
    {"Every", {"/K", "/M", "/A", "/S", "/T", "/J"}},
    {"BesidePlainArguments", {"J", "/J", "T"}},
};

class JsonOptions : public ::testing::TestWithParam<OptionCase> {};

// /J wins over every other option, and the document does not change with them; kestra with /J
// is the text edition's document under another program's name, and the same document.
TEST_P(JsonOptions, GiveTheSameDocument)
{
    const ProgramRun alone = runWithoutTerminal(KESTDOS_PROGRAM, {"/J"});
    ASSERT_EQ(alone.exitStatus, 0);
    ASSERT_EQ(alone.output.rfind("{\n", 0), 0u) << alone.output;
    ASSERT_TRUE(alone.output.ends_with("}\n")) << alone.output;
    for (const char* program : {KESTDOS_PROGRAM, KESTRA_PROGRAM}) {
        SCOPED_TRACE(program);
        const ProgramRun run = runWithoutTerminal(program, GetParam().arguments);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(masked(run.output), masked(alone.output));
    }
}

INSTANTIATE_TEST_SUITE_P(Arguments, JsonOptions, ::testing::ValuesIn(optionCases),
                         [](const auto& each) { return std::string(each.param.name); });

// Option reading stops at a bad option, so a /J after it is never read.
TEST(Json, NotReadAfterABadOption)
{
    const ProgramRun kestdos = runWithoutTerminal(KESTDOS_PROGRAM, {"/X", "/J"});
    EXPECT_EQ(kestdos.exitStatus, 0);
    EXPECT_EQ(kestdos.output.find('{'), std::string::npos) << kestdos.output;
    EXPECT_NE(kestdos.output.find("/J"), std::string::npos) << "the usage text names /J";
}

// A document that cannot be written ends the run with status 1 and says so on standard error.
TEST(Json, UnwrittenDocumentEndsWithStatusOne)
{
    const ProgramRun run = runWithoutTerminal(KESTDOS_PROGRAM, {"/J"},
                                              RunSetting().outputTo(Output::full).capturingErrors());
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.errors.find("kestdos: "), std::string::npos) << run.errors;
}

// With a display as well: kestra with /J writes the document, opens no window and ends.
TEST(Json, KestraOpensNoWindowWhereADisplayAnswers)
{
    XServer server;
    // Xvfb's own screen; the bound on its start is a guard, not a measure.
    const std::string why = server.start(1280, 1024, 20000);
    ASSERT_EQ(why, "") << "Xvfb did not start";
    const RunSetting onDisplay = RunSetting().with("DISPLAY", server.display());
    const ProgramRun run = runWithoutTerminal(KESTRA_PROGRAM, {"/J"}, onDisplay);
    const ProgramRun text = runWithoutTerminal(KESTDOS_PROGRAM, {"/J"}, onDisplay);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(masked(run.output), masked(text.output));
}

// The document read back by python3's json against the schema, and by jq.
TEST(Json, ReadByOtherParsers)
{
    const ProgramRun run = runWithoutTerminal(KESTDOS_PROGRAM, {"/J"});
    ASSERT_EQ(run.exitStatus, 0);
    EXPECT_EQ(checkWithPython(run.output, R"('d["drives"][0]["letter"] == "C:"')"), 0) << run.output;
    EXPECT_EQ(checkWithJq(run.output, ".totals.grand.drives >= 0"), 0);
}

} // namespace
} // namespace kestra::testing
