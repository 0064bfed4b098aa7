// The program's web pages, behind the Help menu and the About box.
#pragma once

namespace velora {

constexpr const char* kProductPage = "https://velora.example.org/";
constexpr const char* kSupportPage = "https://velora.example.org/support";
constexpr const char* kManualPage = "https://velora.example.org/manual";
constexpr const char* kFaqPage = "https://velora.example.org/faq";

}  // namespace velora
