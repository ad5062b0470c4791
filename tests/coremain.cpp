#include <QCoreApplication>

#include <gtest/gtest.h>

// The library suites below the application: settings, paths and timers need
// an application object, nothing needs a display.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
