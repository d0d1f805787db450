#pragma once

namespace kit::ImageError {

// The error domain and codes of picture loading, drawing and encoding.
inline constexpr const char* domain = "WCImageErrorDomain";

enum Code : long {
    Unreadable = 1,    // the file could not be read
    NotAPicture = 2,   // neither JPEG nor PNG, or a broken header
    CutShort = 3,      // the data ends before the picture does
    TooManyPixels = 4, // more pixels than the caller allows
    Corrupt = 5,       // the compressed data cannot be decoded
    InvalidSize = 6,   // a drawing surface of no area, or too large
    EncodingFailed = 7,
};

} // namespace kit::ImageError
