#include "platform/pm/RuntimeFolder.h"

#include <QApplication>
#include <QStyleFactory>
#include <gtest/gtest.h>

#include <optional>

// The dialogs need a window system: offscreen unless told otherwise, in the Fusion style.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    auto runtimeFolder = std::make_optional<kestra::pm::RuntimeFolderForQt>();
    QApplication application(argc, argv);
    runtimeFolder.reset();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
