#pragma once
// The templates of an upload definition: text with placeholders that take
// their value from the host's reply ("{json:data.link}"), from the file sent
// ("{filename}") or from a choice ("{random:a|b}"). Both spellings in use are
// read: the current braces and the older dollar signs ("$json:data.link$",
// "$regex:1,1$"). A backslash makes the next $ { } | or \ plain text.
//
// A placeholder whose value cannot be found makes the whole text fail with a
// German reason naming what was missing; no partial text is ever returned.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace upload {

// What the host answered.
struct HostReply {
    int status = 0;
    QString body;
    QList<QPair<QByteArray, QByteArray>> headers; // as received, in order
    QString url;                                  // the address asked (redirects are not followed)
    // The first header of that name, compared without regard to case.
    std::optional<QString> header(const QString& name) const;
};

// Where a template stands decides what it may use: the request is built
// before there is any reply.
enum class TemplatePlace { Request, Reply };

// The older files name their expressions in a list ("RegexList") and refer
// to them by number.
struct TemplateInputs {
    const HostReply* reply = nullptr; // null while building the request
    QString fileName;
    QStringList regexList;
    // Picks one of `count` choices for {random:…}.
    std::function<int(int count)> pick;
};

struct Expanded {
    bool ok = false;
    QString text;
    QString error; // German, when not ok
};

// Why a template cannot be used at `place`; empty when it can. Names the
// placeholder: an unsupported one ({prompt}, {select}, {input}, …), a reply
// placeholder in the request, an unclosed one, a broken expression or path.
QString checkTemplate(const QString& text, TemplatePlace place, const QStringList& regexList);

Expanded expandTemplate(const QString& text, const TemplateInputs& inputs);

} // namespace upload
