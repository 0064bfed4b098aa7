// A grey PNG of any size written row by row, so a test can have a huge picture without ever
// holding it: every row is the same left-to-right ramp from black to white.
#pragma once

#include <string>

namespace robust {

bool WriteGreyRampPng(const std::string& path, int width, int height);

}  // namespace robust
