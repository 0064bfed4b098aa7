// Widget tests need one QApplication for the whole test program (headless under the
// "offscreen" platform, which the test runner sets).
#pragma once

#include <QApplication>

#include <cstdlib>

namespace velora {

inline QApplication& TestApplication() {
    static int argc = 1;
    static char name[] = "ui_widget_tests";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(argc, argv);
    return app;
}

}  // namespace velora
