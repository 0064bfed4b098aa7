// Toolkit-free parts of the slide list: the column-description text and the typed cell
// comparison used when a column heading is clicked.
#pragma once

#include <string>
#include <vector>

namespace velora {

enum class ColumnAlignment { Left, Center, Right };

struct ColumnLayout {
    std::string heading;   // kept as written, leading blanks included
    int width = 100;
    ColumnAlignment alignment = ColumnAlignment::Left;
};

// "Heading, width, alignment;..." — descriptions split at ';' and fields at ',' with empty
// pieces skipped and nothing trimmed; width defaults to 100; alignment "1" centred, "2" right,
// anything else (or nothing) left.
std::vector<ColumnLayout> ParseColumnText(const std::string& text);

// Orders two cells of one column: both hexadecimal → by value; else both numbers with an
// optional single trailing '%' → by value; else both dates/times → earlier first; else byte by
// byte. Decimal integer cells are valid hexadecimal and keep their decimal order that way.
// For a descending sort the caller swaps the arguments. Negative, zero or positive.
int CompareCells(const std::string& a, const std::string& b);

}  // namespace velora
