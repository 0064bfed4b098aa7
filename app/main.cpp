// velora: the window, or with --batch the same making without a window.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/BatchMode.h"
#include "app/WindowEntry.h"

int main(int argc, char** argv) {
    const std::vector<std::string> words(argv + 1, argv + argc);
    if (!words.empty() && words.front() == "--batch") {
        velora::BatchEnvironment environment;
        // Batch mode is told whether stderr is a terminal and is asked to stop on signals; it gets
        // the words after --batch.
        environment.terminal = isatty(STDERR_FILENO) == 1;
        environment.stopOnSignals = true;
        return velora::RunBatchMode({words.begin() + 1, words.end()}, environment, std::cout, std::cerr);
    }
    // Help is recognized only as the first word; it prints the batch usage and exits with the
    // batch success code, without opening the window.
    if (!words.empty() && (words.front() == "--help" || words.front() == "-h")) {
        std::cout << velora::BatchUsage();
        return velora::kBatchSucceeded;
    }
    return velora::RunWindowApplication(argc, argv);
}
