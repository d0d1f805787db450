/*
 * Wraps the kit's HMAC-SHA256 as lowercase hex, passing the key first and the data second.
 */
#include "recognition/KWCommonCryption.h"

#include "kit/Hmac.h"

std::string KWCommonCryption::hmac(std::string_view data, std::string_view withKey)
{
    return kit::lowercaseHex(kit::hmacSha256(withKey, data));
}
