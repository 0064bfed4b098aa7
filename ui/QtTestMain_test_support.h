// Widget tests need one QApplication for the whole test program (headless under the
// "offscreen" platform, which the test runner sets). It is made before the first test and
// destroyed after the last one, while main is still running: destroying it from the exit
// handlers would run after parts of Qt are already gone.
#pragma once

#include <QApplication>

namespace velora {

QApplication& TestApplication();

}  // namespace velora
