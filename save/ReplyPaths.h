#pragma once
// Finding one value in a reply by a path: a JSON path as image hosts write it
// ("data.link", "files[0].url", "$.data['link']") read with Qt's JSON parser,
// and a plain XPath ("/files/file[1]/url", "//url", "/upload/@href") read
// with Qt's XML reader. Never by searching the text.
#include <QString>

#include <optional>

namespace upload {

struct PathValue {
    std::optional<QString> value;
    QString error; // German, when there is no value
};

// Whether the path can be read at all; empty when it can.
QString checkJsonPath(const QString& path);
QString checkXmlPath(const QString& path);

// Strings as they are, numbers and true/false as text; an object, a list or
// null is no value.
PathValue jsonValue(const QString& document, const QString& path);
// The text inside the first element the path reaches, or the attribute.
PathValue xmlValue(const QString& document, const QString& path);

} // namespace upload
