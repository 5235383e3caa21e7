#include "platform/base/FloatText.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tsuzuri {

// The browser build's library declares the floating-point <charconv>
// functions deleted.
#if defined(__EMSCRIPTEN__)
std::string ShortestText(float value) {
    return PortableShortestText(value);
}
std::string ShortestText(double value) {
    return PortableShortestText(value);
}

FloatParse ParseFloat(const char* begin, const char* end, float& value) {
    return PortableParseFloat(begin, end, value);
}
#else
template <typename Real> static std::string standardShortest(Real value) {
    char buf[48];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, end);
}

std::string ShortestText(float value) {
    return standardShortest(value);
}
std::string ShortestText(double value) {
    return standardShortest(value);
}

FloatParse ParseFloat(const char* begin, const char* end, float& value) {
    auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    return {ptr, ec};
}
#endif

template <typename Real> static bool readsBack(const char* text, Real value) {
    if constexpr (sizeof(Real) == sizeof(float))
        return std::strtof(text, nullptr) == value;
    else
        return std::strtod(text, nullptr) == value;
}

// Adds one (`step` 1) or takes one (`step` -1) from the last of `digits`,
// carrying; false when the digits would gain or lose a place.
static bool stepLastDigit(std::string& digits, int step) {
    for (size_t i = digits.size(); i-- > 0;) {
        int d = digits[i] - '0' + step;
        if (d >= 0 && d <= 9) {
            digits[i] = static_cast<char>('0' + d);
            return !(i == 0 && digits[0] == '0');
        }
        digits[i] = step > 0 ? '0' : '9';
    }
    return false;
}

template <typename Real> static std::string portableShortest(Real value) {
    if (value == 0) return std::signbit(value) ? "-0" : "0";
    std::string sign = std::signbit(value) ? "-" : "";
    const double magnitude = std::fabs(static_cast<double>(value));
    const int maxDigits = sizeof(Real) == sizeof(float) ? 9 : 17;
    std::string digits;
    int exponent = 0;
    for (int precision = 1; precision <= maxDigits; ++precision) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*e", precision - 1, magnitude);
        // buf is "d.ddde±xx": the digits without the point, and the exponent.
        std::string candidate;
        const char* p = buf;
        for (; *p != 'e'; ++p)
            if (*p != '.') candidate += *p;
        const int candidateExponent = std::atoi(p + 1);
        auto check = [&](const std::string& d) {
            std::string text = d + "e" + std::to_string(candidateExponent - precision + 1);
            return readsBack(text.c_str(), static_cast<Real>(magnitude));
        };
        if (check(candidate)) {
            digits = candidate;
            exponent = candidateExponent;
            break;
        }
        // The nearest text of this length may fall just outside the range
        // that reads back where that range is uneven (at a power of two);
        // its neighbours may not.
        bool found = false;
        for (int step : {1, -1}) {
            std::string neighbour = candidate;
            if (stepLastDigit(neighbour, step) && check(neighbour)) {
                digits = neighbour;
                exponent = candidateExponent;
                found = true;
                break;
            }
        }
        if (found) break;
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int count = static_cast<int>(digits.size());

    std::string fixed;
    if (exponent >= count - 1) {
        // A whole number: of the texts of this length that read back, the
        // exact value is the nearest one.
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", magnitude);
        fixed = whole;
    } else if (exponent >= 0) {
        fixed = digits.substr(0, static_cast<size_t>(exponent + 1)) + "." +
                digits.substr(static_cast<size_t>(exponent + 1));
    } else {
        fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    }
    std::string scientific = digits.substr(0, 1);
    if (count > 1) {
        // Appended in two steps: `"." + digits.substr(1)` makes GCC 12's
        // -Wrestrict see an overlap that cannot happen.
        scientific += '.';
        scientific.append(digits, 1);
    }
    char exponentText[16];
    std::snprintf(exponentText, sizeof exponentText, "e%c%02d", exponent < 0 ? '-' : '+',
                  exponent < 0 ? -exponent : exponent);
    scientific += exponentText;
    return sign + (scientific.size() < fixed.size() ? scientific : fixed);
}

std::string PortableShortestText(float value) {
    return portableShortest(value);
}
std::string PortableShortestText(double value) {
    return portableShortest(value);
}

static bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

FloatParse PortableParseFloat(const char* begin, const char* end, float& value) {
    // The longest prefix of the form -?(d+.?d*|.d+)([eE][+-]?d+)?
    const char* p = begin;
    if (p != end && *p == '-') ++p;
    const char* mantissa = p;
    bool anyDigit = false;
    while (p != end && isDigit(*p)) {
        ++p;
        anyDigit = true;
    }
    if (p != end && *p == '.') {
        const char* afterPoint = p + 1;
        const char* q = afterPoint;
        while (q != end && isDigit(*q))
            ++q;
        if (anyDigit || q != afterPoint) {
            anyDigit = true;
            p = q;
        }
    }
    if (!anyDigit || p == mantissa) return {begin, std::errc::invalid_argument};
    if (p != end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != end && (*q == '+' || *q == '-')) ++q;
        if (q != end && isDigit(*q)) {
            while (q != end && isDigit(*q))
                ++q;
            p = q;
        }
    }
    const std::string text(begin, p);
    errno = 0;
    const float parsed = std::strtof(text.c_str(), nullptr);
    if (errno == ERANGE && (std::isinf(parsed) || parsed == 0))
        return {p, std::errc::result_out_of_range};
    value = parsed;
    return {p, std::errc()};
}

} // namespace tsuzuri
