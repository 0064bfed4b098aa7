// The program without --batch: the window, from start-up to exit. Returns the exit code.
#pragma once

namespace velora {

int RunWindowApplication(int argc, char** argv);

}  // namespace velora
