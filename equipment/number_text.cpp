#include "equipment/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace bv {

std::string generalText(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  if (v == 0.0f) return "0";
  std::array<char, 48> buf{};
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::general, 7);
  std::string out(buf.data(), res.ptr);
  for (char& c : out) {
    if (c == 'e') c = 'E';
  }
  return out;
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
