// Runs the tests inside one QApplication, on the offscreen platform unless
// another one is asked for (gtest_discover_tests runs this binary without
// the environment CTest pins).
#include <gtest/gtest.h>

#include <QApplication>
#include <cfenv>
#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("LC_ALL", "C", 0);
    setenv("TZ", "UTC", 0);
    std::fesetround(FE_TONEAREST);
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
