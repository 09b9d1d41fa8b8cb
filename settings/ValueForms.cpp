/*
 * Reads integers and Booleans from settings text, the Booleans by way of the integers.
 */
#include "settings/ValueForms.h"

namespace settings {

std::optional<std::int32_t> parseProfileInteger(const QString& text) {
    // The colour form's "$" is not an integer spelling here.
    if (text.contains(u'$'))
        return std::nullopt;
    const std::optional<std::int64_t> value = gfx::parseInteger(text);
    if (!value || *value < INT32_MIN || *value > UINT32_MAX)
        return std::nullopt;
    // Values above INT32_MAX wrap to the same 32 bits: 4294967295 becomes -1, and 2147483648
    // becomes INT32_MIN.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value));
}

bool parseProfileBool(const QString& text, bool fallback) {
    const std::optional<std::int32_t> value = parseProfileInteger(text);
    return value ? *value != 0 : fallback;
}

} // namespace settings
