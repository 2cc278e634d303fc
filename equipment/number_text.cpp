#include "equipment/number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace bv {

namespace {

// The general form of a number from its exact significant digits (at least eight, no sign,
// the first one not zero) and the decimal exponent of the first: the seventh digit rounded
// halves away from zero, trailing zeros dropped. Built in place: the texts are short, so
// the result is the only string made.
std::string generalForm(bool negative, std::string_view exact, int exponent) {
  constexpr int kDigits = 7;
  char digits[kDigits + 1] = {};
  for (int i = 0; i < kDigits; ++i) digits[i] = exact[static_cast<size_t>(i)];
  if (exact[kDigits] >= '5') {
    int i = kDigits;
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits[0] = '1';
      ++exponent;
    } else {
      ++digits[i - 1];
    }
  }
  int count = kDigits;
  while (count > 1 && digits[count - 1] == '0') --count;

  // The longest form: a sign, "0.", four zeros and seven digits.
  char out[32];
  int n = 0;
  if (negative) out[n++] = '-';
  if (exponent >= kDigits || exponent < -4) {
    out[n++] = digits[0];
    if (count > 1) {
      out[n++] = '.';
      for (int i = 1; i < count; ++i) out[n++] = digits[i];
    }
    const int mag = exponent < 0 ? -exponent : exponent;
    out[n++] = 'E';
    out[n++] = exponent < 0 ? '-' : '+';
    if (mag < 10) out[n++] = '0';
    n = static_cast<int>(std::to_chars(out + n, out + sizeof out, mag).ptr - out);
  } else if (exponent < 0) {
    out[n++] = '0';
    out[n++] = '.';
    for (int i = 0; i < -exponent - 1; ++i) out[n++] = '0';
    for (int i = 0; i < count; ++i) out[n++] = digits[i];
  } else {
    const int intDigits = exponent + 1;
    for (int i = 0; i < std::max(count, intDigits); ++i) {
      if (i == intDigits) out[n++] = '.';
      out[n++] = i < count ? digits[i] : '0';
    }
  }
  return std::string(out, static_cast<size_t>(n));
}

// The exact decimal expansion of a finite positive float: its significant digits (at least
// eight, padded with zeros) and the decimal exponent of the first. A float is m * 2^e with a
// whole m below 2^24, so its digits are those of the whole number m * 2^e (e >= 0) or
// m * 5^-e (e < 0, the point then moved -e places): at most 112 digits, worked out here in
// base 10^9 because the phones' C++ libraries do not all print floats.
std::string exactDigits(float v, int& exponent) {
  const uint32_t bits = std::bit_cast<uint32_t>(v);
  const uint32_t biased = (bits >> 23) & 0xffu;
  const uint32_t fraction = bits & 0x7fffffu;
  int e = biased == 0 ? -149 : static_cast<int>(biased) - 150;

  constexpr uint32_t kBase = 1000000000u;
  std::array<uint32_t, 16> limbs{};  // least significant first; 10^144 is ample
  limbs[0] = biased == 0 ? fraction : (fraction | 0x800000u);  // below 2^24, so one limb
  size_t used = 1;
  const auto multiply = [&](uint32_t factor) {
    uint64_t carry = 0;
    for (size_t i = 0; i < used; ++i) {
      const uint64_t x = static_cast<uint64_t>(limbs[i]) * factor + carry;
      limbs[i] = static_cast<uint32_t>(x % kBase);
      carry = x / kBase;
    }
    while (carry) {
      limbs[used++] = static_cast<uint32_t>(carry % kBase);
      carry /= kBase;
    }
  };
  int shift = 0;  // decimal places of the point from the right
  if (e >= 0) {
    for (; e >= 16; e -= 16) multiply(1u << 16);
    if (e) multiply(1u << e);
  } else {
    shift = -e;
    for (int k = -e; k > 0; k -= 13) {  // 5^13 is the largest power of five below 2^32
      uint32_t power = 1;
      for (int i = 0; i < std::min(k, 13); ++i) power *= 5;
      multiply(power);
    }
  }

  std::string out = std::to_string(limbs[used - 1]);
  for (size_t i = used - 1; i-- > 0;) {
    const std::string part = std::to_string(limbs[i]);
    out.append(9 - part.size(), '0');
    out += part;
  }
  exponent = static_cast<int>(out.size()) - 1 - shift;
  if (out.size() < 8) out.append(8 - out.size(), '0');
  return out;
}

}  // namespace

std::string generalTextExact(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  if (v == 0.0f) return "0";
  int exponent = 0;
  const std::string digits = exactDigits(std::fabs(v), exponent);
  return generalForm(std::signbit(v), digits, exponent);
}

std::string generalText(float v) {
  const float mag = std::fabs(v);
  // A whole number of at most seven digits (every damage, heal and gold text) reads as the
  // integer it is; the exact expansion would give the same digits at far greater cost.
  if (mag < 1e7f && v == std::trunc(v)) return std::to_string(static_cast<int32_t>(v));
  // From 1E+07 every float is a whole number, and below 2^64 its exact digits are those of
  // the integer it holds (a hero's health, a late enemy's damage).
  if (mag >= 1e7f && mag < 18446744073709551616.0f) {
    char digits[24];
    const auto res = std::to_chars(digits, digits + sizeof digits, static_cast<uint64_t>(mag));
    const auto count = static_cast<size_t>(res.ptr - digits);
    return generalForm(v < 0, std::string_view(digits, count), static_cast<int>(count) - 1);
  }
  return generalTextExact(v);
}

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Float texts never carry exponents this large; the cap keeps a hostile text from asking for
// a string of millions of zeros.
constexpr int kMaxExponent = 1000;

[[noreturn]] void badNumber(std::string_view text) {
  throw std::invalid_argument("not a number text: \"" + std::string(text) + "\"");
}

}  // namespace

std::string ChangeDataToD(std::string_view strData) {
  std::string_view s = strData;
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  if (s == "NaN" || s == "Infinity" || s == "-Infinity") return std::string(s);

  const bool withExponent = s.find('E') != std::string_view::npos;
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';

  std::string digits;
  size_t intDigits = 0;
  while (i < s.size() && isDigit(s[i])) {
    digits += s[i++];
    ++intDigits;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) digits += s[i++];
  }
  if (digits.empty()) badNumber(strData);

  long exponent = 0;
  if (withExponent) {
    if (i >= s.size() || (s[i] != 'E' && s[i] != 'e')) badNumber(strData);
    ++i;
    bool expNegative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) expNegative = s[i++] == '-';
    if (i >= s.size() || !isDigit(s[i])) badNumber(strData);
    while (i < s.size() && isDigit(s[i])) {
      exponent = exponent * 10 + (s[i++] - '0');
      if (exponent > kMaxExponent) badNumber(strData);
    }
    if (expNegative) exponent = -exponent;
  }
  if (i != s.size()) badNumber(strData);

  // Drop leading zeros; they carry no digit of the number.
  long point = static_cast<long>(intDigits) + exponent;
  size_t lead = 0;
  while (lead + 1 < digits.size() && digits[lead] == '0') {
    ++lead;
    --point;
  }
  digits.erase(0, lead);

  const long n = static_cast<long>(digits.size());
  std::string intPart;
  std::string fracPart;
  if (point <= 0) {
    intPart = "0";
    fracPart = std::string(static_cast<size_t>(-point), '0') + digits;
  } else if (point >= n) {
    intPart = digits + std::string(static_cast<size_t>(point - n), '0');
  } else {
    intPart = digits.substr(0, static_cast<size_t>(point));
    fracPart = digits.substr(static_cast<size_t>(point));
  }
  size_t z = 0;
  while (z + 1 < intPart.size() && intPart[z] == '0') ++z;
  intPart.erase(0, z);

  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  std::string out = (negative && !zero) ? "-" : "";
  out += intPart;
  if (!fracPart.empty()) out += "." + fracPart;
  return out;
}

std::string CenturtTransform(std::string_view cen) {
  static constexpr std::array<std::string_view, 10> kDigit = {"零", "一", "二", "三", "四",
                                                              "五", "六", "七", "八", "九"};
  if (cen.empty()) throw std::invalid_argument("generation number is empty");
  for (char c : cen) {
    if (!isDigit(c)) {
      throw std::invalid_argument("generation number is not decimal digits: \"" + std::string(cen) +
                                  "\"");
    }
  }
  const size_t n = cen.size();
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    const int d = cen[i] - '0';
    if (i == n - 1) {
      if (d != 0) out += kDigit[d];
      continue;
    }
    if (d != 0 || cen[i + 1] != '0') out += kDigit[d];
    switch (n - i) {
      case 5:
        out += "万";
        break;
      case 4:
        if (d != 0) out += "千";
        break;
      case 3:
        if (d != 0) out += "百";
        break;
      case 2:
        if (d != 0) out += "十";
        break;
      default:
        break;
    }
  }
  return out;
}

std::vector<ItemPtr>& ItemSort(std::vector<ItemPtr>& items) {
  for (const ItemPtr& item : items) {
    if (!item) throw std::invalid_argument("ItemSort: the list holds an empty entry");
  }
  const size_t count = items.size();
  bool swapped = true;
  for (size_t p = 1; p < count && swapped; ++p) {
    swapped = false;
    for (size_t j = 0; j + p < count; ++j) {
      if (items[j]->rank < items[j + 1]->rank) {
        std::swap(items[j], items[j + 1]);
        swapped = true;
      }
    }
  }
  return items;
}

}  // namespace bv
