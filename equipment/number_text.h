#pragma once
// Number texts shared by the item card and other statistic texts, the Chinese numeral of a
// generation number, and the rank sort of item lists.
#include <string>
#include <string_view>
#include <vector>

#include "equipment/equip_item.h"

namespace bv {

// The general form of a float: at most 7 significant digits, no trailing zeros, "." as
// decimal point; exponent form (1.234568E+07, 1E-06) from 1E+07 up and below 0.0001.
// Negative zero reads "0"; non-finite values read "NaN", "Infinity", "-Infinity".
std::string generalText(float v);
// The same text, always read from the float's exact decimal expansion: what generalText's
// quicker paths for whole numbers must agree with.
std::string generalTextExact(float v);

// The plain form: a number text rewritten without exponent and with exactly the digits it
// carries (1.234568E+07 -> 12345680, 1E-06 -> 0.000001, 12.5 -> 12.5). Texts without "E" are
// read as ordinary decimals (no exponent). "NaN", "Infinity" and "-Infinity" come back as
// they are. Throws std::invalid_argument on any other text.
std::string ChangeDataToD(std::string_view strData);

// The Chinese numeral of a generation number given as decimal digits ("105" -> 一百零五,
// "0" -> empty). Throws std::invalid_argument on an empty text or a non-digit.
std::string CenturtTransform(std::string_view cen);

// Sorts in place by rank, highest first, keeping the order of equal ranks; returns `items`.
// Throws std::invalid_argument when the list holds an empty pointer.
std::vector<ItemPtr>& ItemSort(std::vector<ItemPtr>& items);

}  // namespace bv
