/*
 * Keeps the test program's one QApplication in a function-local unique_ptr. A googletest global
 * environment creates it before the first test and resets it after the last, so it is destroyed
 * while main still runs. TestApplication also creates it if it is asked for earlier.
 */
#include "ui/QtTestMain_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace velora {
namespace {

std::unique_ptr<QApplication>& Application() {
    static std::unique_ptr<QApplication> application;
    return application;
}

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override { TestApplication(); }
    void TearDown() override { Application().reset(); }
};

// AddGlobalTestEnvironment takes ownership of the environment, and calling it from a static
// initializer registers it before any test main runs.
const auto* const kRegistered = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

QApplication& TestApplication() {
    static int argc = 1;
    static char name[] = "ui_widget_tests";
    static char* argv[] = {name, nullptr};
    if (!Application()) {
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        Application() = std::make_unique<QApplication>(argc, argv);
    }
    return *Application();
}

}  // namespace velora
