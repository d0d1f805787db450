#pragma once

#include <string>
#include <string_view>

namespace kit::ui {

// The device the application runs on.
class Device {
public:
    static Device& currentDevice();

    // The system version text, from the settings (system_version); read anew
    // on every call.
    std::string systemVersion() const;

private:
    Device() = default;
};

// The leading decimal number of a text, as the platform's text-to-number
// reading gives it: leading white space is skipped, then an optional sign,
// digits with an optional decimal point and exponent; the rest is ignored.
// "10.1.1" reads as 10.1; a text without a leading number reads as 0.
float floatValue(std::string_view text);

} // namespace kit::ui
