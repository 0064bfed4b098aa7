// The batch mode's command line, read into words and values; what the values mean is checked
// later, against the option lists of the chosen output format.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace velora {

// Exit codes of the batch mode.
constexpr int kBatchSucceeded = 0;
constexpr int kBatchMakingFailed = 1;
constexpr int kBatchUsageError = 2;

struct BatchArguments {
    std::string slidesFile;
    std::map<std::string, std::string> values;  // "--output" -> "DIR", ...
    std::set<std::string> flags;                // "--open", "--frames-only", "--help"

    bool Has(const std::string& word) const { return values.count(word) > 0; }
    const std::string& Value(const std::string& word) const { return values.at(word); }
};

struct BatchArgumentsResult {
    BatchArguments arguments;
    std::string error;  // empty when the command line could be read
};

// Reads the words after "--batch". A later repetition of an option replaces the earlier value.
BatchArgumentsResult ParseBatchArguments(const std::vector<std::string>& words);

// The program's usage text, batch mode and window.
std::string BatchUsage();

}  // namespace velora
