#include "platform/pm/RuntimeFolder.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <optional>

// The windowed edition needs a window system: offscreen unless told otherwise.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    auto runtimeFolder = std::make_optional<kestra::pm::RuntimeFolderForQt>();
    QApplication application(argc, argv);
    runtimeFolder.reset();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
