/*
 * Renders an error as its one-line log description.
 */
#include "kit/Error.h"

namespace kit {

std::string Error::describe() const
{
    return "Error Domain=" + domain + " Code=" + std::to_string(code) + " \"" + description + "\"";
}

} // namespace kit
