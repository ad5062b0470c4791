#include <QApplication>

#include <gtest/gtest.h>

// One Qt application object for every suite: settings, paths and timers need
// it, and the report and widget tests draw text. Without a display the
// offscreen platform serves.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
