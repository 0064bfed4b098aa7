// A build without Qt has no window; it says so and shows how to make a slideshow without one.
#include <iostream>

#include "app/BatchArguments.h"
#include "app/WindowEntry.h"

namespace velora {

int RunWindowApplication(int, char**) {
    std::cerr << "velora: the window is not available in this build; use --batch.\n\n" << BatchUsage();
    return kBatchUsageError;
}

}  // namespace velora
