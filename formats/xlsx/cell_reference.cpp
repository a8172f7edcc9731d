/*
 * Converts between reference text, whose rows and columns count from 1, and positions that count
 * from 0. Column letters are read as base-26 digits worth 1 to 26, with no zero; what follows them
 * goes to parse_row_number, which refuses anything but plain digits, a fourth letter included.
 */
#include "formats/xlsx/cell_reference.h"

namespace quorvane {

std::optional<std::uint32_t> parse_row_number(std::string_view number)
{
    // Seven digits are enough for 1048576 and keep the sum below far from overflowing 32 bits.
    if (number.empty() || number.size() > 7 || number.front() == '0') {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const char digit : number) {
        if (digit < '0' || digit > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint32_t>(digit - '0');
    }
    if (value > kXlsxMaxRows) {
        return std::nullopt;
    }
    return value - 1;
}

std::optional<CellPosition> parse_cell_reference(std::string_view reference)
{
    std::size_t letters = 0;
    std::uint32_t column = 0;
    // Office suites read "a1" as "A1", and some writers put column letters in lower case.
    while (letters < reference.size() && letters < 3) {
        const char letter = reference[letters];
        const char first = letter >= 'a' && letter <= 'z' ? 'a' : 'A';
        if (letter < first || letter > first + 25) {
            break;
        }
        column = column * 26 + static_cast<std::uint32_t>(letter - first + 1);
        ++letters;
    }
    if (letters == 0 || column > kXlsxMaxColumns) {
        return std::nullopt;
    }
    const auto row = parse_row_number(reference.substr(letters));
    if (!row) {
        return std::nullopt;
    }
    return CellPosition{*row, column - 1};
}

std::string cell_reference_text(CellPosition position)
{
    std::string letters;
    // Taking 1 off first makes up for the missing zero digit: column 27 starts as 28, which gives
    // B, then 1, which gives A: "AB".
    for (std::uint32_t rest = position.column + 1; rest > 0; rest = (rest - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (rest - 1) % 26));
    }
    return letters + std::to_string(position.row + std::uint64_t{1});
}

}  // namespace quorvane
