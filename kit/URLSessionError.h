#pragma once

namespace kit::URLError {

// The error domain and codes of transport errors, as the platform names them.
inline constexpr const char* domain = "NSURLErrorDomain";

enum Code : long {
    Unknown = -1,
    Cancelled = -999,
    BadURL = -1000,
    TimedOut = -1001,
    UnsupportedURL = -1002,
    CannotFindHost = -1003,
    CannotConnectToHost = -1004,
    NetworkConnectionLost = -1005,
    SecureConnectionFailed = -1200,
};

} // namespace kit::URLError
