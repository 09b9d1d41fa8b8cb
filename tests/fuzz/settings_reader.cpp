// Any bytes as a settings file: reading them never fails, and what a write
// would put on the disk reads back as the very same lines and values.
#include "settings/IniText.h"

#include "FuzzNames.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const settings::IniText text = settings::IniText::parse(bytes);
    const QByteArray written = text.serialize();
    if (!text.writable()) {
        // Text not all known is never written back.
        if (!written.isEmpty())
            std::abort();
        return 0;
    }
    const settings::IniText again = settings::IniText::parse(written);
    using Encoding = settings::IniText::Encoding;
    // An 8-bit file whose bytes are all ASCII after all reads back as UTF-8.
    const bool sameEncoding =
        again.encoding() == text.encoding() ||
        (text.encoding() == Encoding::Latin1 && again.encoding() == Encoding::Utf8);
    if (!again.writable() || !sameEncoding || again.lineCount() != text.lineCount() ||
        again.serialize() != written)
        std::abort();
    for (const fuzznames::Name& name : fuzznames::kNames)
        if (again.value(name.section, name.key) != text.value(name.section, name.key))
            std::abort();
    return 0;
}
