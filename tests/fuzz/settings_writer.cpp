// A write of one value into any settings file: the value reads back as a
// file holding only that line gives it, on the disk's bytes too, and every
// other key keeps its value.
//
// Input: the file's bytes, then a byte choosing the key, then the value;
// the last 0xFF byte parts the file from the rest.
#include "settings/IniText.h"

#include "FuzzNames.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype cut = input.lastIndexOf('\xFF');
    if (cut < 0 || cut + 1 >= input.size())
        return 0;
    const QByteArray file = input.left(cut);
    constexpr auto kCount = std::size(fuzznames::kNames);
    const fuzznames::Name& name = fuzznames::kNames[std::uint8_t(input[cut + 1]) % kCount];
    const QString value = QString::fromUtf8(input.mid(cut + 2));
    // The program refuses a value that would break its line before writing.
    if (value.contains(u'\r') || value.contains(u'\n'))
        return 0;

    settings::IniText text = settings::IniText::parse(file);
    if (!text.writable())
        return 0;
    std::optional<QString> before[kCount];
    for (std::size_t i = 0; i < kCount; ++i)
        before[i] = text.value(fuzznames::kNames[i].section, fuzznames::kNames[i].key);

    text.setValue(name.section, name.key, value);
    const std::optional<QString> expected =
        settings::IniText::parse(("[s]\r\nk=" + value).toUtf8()).value(u"s", u"k");
    const settings::IniText reread = settings::IniText::parse(text.serialize());
    if (!reread.writable())
        std::abort();
    for (std::size_t i = 0; i < kCount; ++i) {
        const fuzznames::Name& other = fuzznames::kNames[i];
        const bool same = other.section.compare(name.section, Qt::CaseInsensitive) == 0 &&
                          other.key.compare(name.key, Qt::CaseInsensitive) == 0;
        const std::optional<QString> now = reread.value(other.section, other.key);
        if (now != text.value(other.section, other.key))
            std::abort(); // lost on the way to the disk and back
        if (same ? now != expected : now != before[i])
            std::abort();
    }
    return 0;
}
