#include "kit/ui/Device.h"

#include "kit/Settings.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace kit::ui {

Device& Device::currentDevice()
{
    static Device device;
    return device;
}

std::string Device::systemVersion() const
{
    return Settings::current()->systemVersion;
}

float floatValue(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    text.remove_prefix(i);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // A number starts with a digit, or a point followed by one; "inf" and
    // "nan" are no numbers here.
    bool startsNumber = !text.empty()
        && ((text[0] >= '0' && text[0] <= '9') || (text[0] == '.' && text.size() > 1 && text[1] >= '0' && text[1] <= '9'));
    if (!startsNumber)
        return 0.0f;
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for any float: the sign of the exponent tells which.
        std::string_view digits(text.data(), size_t(end - text.data()));
        size_t e = digits.find_first_of("eE");
        bool tiny = e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (error != std::errc()) {
        return 0.0f;
    }
    float result = static_cast<float>(value);
    return negative ? -result : result;
}

} // namespace kit::ui
