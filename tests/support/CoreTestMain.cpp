#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The main of a test of code without widgets: a core application, and profile and data folders of
// its own so that no test touches the user's settings.
int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
