// Reading the link out of a host's reply by a definition's template, in both
// spellings in use, and what a template may not do.
#include "save/ReplyTemplate.h"

#include <gtest/gtest.h>

using upload::checkTemplate;
using upload::expandTemplate;
using upload::HostReply;
using upload::TemplateInputs;
using upload::TemplatePlace;

namespace {

// The first link has its slashes written as \/, which is allowed in JSON. Reading by path must
// turn them back into plain slashes; the file links have none of these escapes.
const char* const kNested =
    R"({"status":200,"data":{"link":"https:\/\/i.example\/a.png","id":7,"ok":true,)"
    R"("files":[{"url":"https://f.example/0.png"},{"url":"https://f.example/1.png"}]}})";
const char* const kList = R"({"files":["https://z.example/u/x.png"],"error":null})";
// Two file elements, so that a path without an index shows which match wins, and a link held in an
// attribute.
const char* const kXml =
    R"(<?xml version="1.0"?><upload><files><file><url>https://x.example/1.png</url></file>)"
    R"(<file><url>https://x.example/2.png</url></file></files>)"
    R"(<links delete="https://x.example/del/2"/></upload>)";
// Here "41" is the first run of digits, and the quoted file name needs a group to be taken without
// its quotes.
const char* const kText = "server: 41\nfilename: \"image.png\"\n";

// One row of the table below. Exactly one of link and error is set, and the loop decides by link
// whether the expansion has to succeed.
struct Case {
    const char* what;
    const char* reply;
    const char* templ;
    const char* link;  // expected text; null when it must fail
    const char* error; // part of the failure
};

} // namespace

// Each row expands one template against one reply. JSON lists count from 0, so files[1] is the
// second entry, while XML paths count from 1, so file[2] is the second element. A regex without a
// group number gives the whole match, the plain response loses its final line break, and braces or
// dollar signs around an unknown name stay as text.
TEST(ReplyTemplate, ReadsTheLinkInBothSpellings) {
    const Case cases[] = {
        {"nested JSON", kNested, "{json:data.link}", "https://i.example/a.png", nullptr},
        {"nested JSON, old", kNested, "$json:data.link$", "https://i.example/a.png", nullptr},
        {"JSON from the root", kNested, "{json:$.data.link}", "https://i.example/a.png", nullptr},
        {"JSON bracket name", kNested, "{json:data['link']}", "https://i.example/a.png", nullptr},
        {"list entry", kNested, "{json:data.files[1].url}", "https://f.example/1.png", nullptr},
        {"list of texts", kList, "{json:files[0]}", "https://z.example/u/x.png", nullptr},
        {"number and literal", kNested, "https://i.example/{json:data.id}.png",
         "https://i.example/7.png", nullptr},
        {"missing field", kNested, "{json:data.url}", nullptr, "„data.url“"},
        {"list too short", kNested, "{json:data.files[2].url}", nullptr, "„data.files[2].url“"},
        {"object is no link", kNested, "{json:data}", nullptr, "„data“"},
        {"null is no link", kList, "{json:error}", nullptr, "„error“"},
        {"not JSON", "<html>502</html>", "{json:data.link}", nullptr, "kein JSON"},
        {"XML", kXml, "{xml:/upload/files/file[2]/url}", "https://x.example/2.png", nullptr},
        {"XML, first match", kXml, "$xml:/upload/files/file/url$", "https://x.example/1.png",
         nullptr},
        {"XML anywhere", kXml, "{xml://url}", "https://x.example/1.png", nullptr},
        {"XML attribute", kXml, "{xml:/upload/links/@delete}", "https://x.example/del/2", nullptr},
        {"XML missing", kXml, "{xml:/upload/link}", nullptr, "„/upload/link“"},
        {"regex group", kText, "https://e.example/{regex:filename: \"(.+)\"|1}",
         "https://e.example/image.png", nullptr},
        {"regex named group", kText, "{regex:server: (?<id>\\d+)|id}", "41", nullptr},
        {"regex whole match", kText, "{regex:\\d+}", "41", nullptr},
        {"regex finds nothing", kText, "{regex:nothing(.)|1}", nullptr, "findet nichts"},
        {"plain response", "https://t.example/abc.png\n", "{response}", "https://t.example/abc.png",
         nullptr},
        {"plain response, old", "abc", "https://t.example/$response$", "https://t.example/abc",
         nullptr},
        {"address asked", "", "$responseurl$", "https://host.example/up", nullptr},
        {"header", "", "{header:location}", "https://h.example/x.png", nullptr},
        {"missing header", "", "{header:X-Link}", nullptr, "„X-Link“"},
        {"escaped signs", "", "https://e.example/\\$5\\{x\\}", "https://e.example/$5{x}", nullptr},
        {"unknown name is text", "", "{\"a\":1} $5 {foo}", "{\"a\":1} $5 {foo}", nullptr},
        {"random", "", "https://{random:a|b|c}.example/", "https://b.example/", nullptr},
        {"file name", "", "https://e.example/$filename$", "https://e.example/Snippet.png", nullptr},
    };
    for (const Case& c : cases) {
        HostReply reply;
        reply.body = QString::fromUtf8(c.reply);
        reply.url = "https://host.example/up";
        // The table asks for "location" in lower case and must still find this header, since
        // header names do not depend on case.
        reply.headers = {{"Content-Type", "text/plain"}, {"Location", "https://h.example/x.png"}};
        TemplateInputs inputs;
        // The inputs hold only a pointer, so the reply has to live until expandTemplate has
        // returned.
        inputs.reply = &reply;
        inputs.fileName = "Snippet.png";
        // Stands in for chance. The one random row has three choices, so this gives index 1, which
        // is "b" when counting from 0. A row with a single choice would get a negative index.
        inputs.pick = [](int count) { return count - 2; };
        const upload::Expanded e = expandTemplate(QString::fromUtf8(c.templ), inputs);
        if (c.link) {
            EXPECT_TRUE(e.ok) << c.what << ": " << e.error.toStdString();
            EXPECT_EQ(e.text, QString::fromUtf8(c.link)) << c.what;
        } else {
            EXPECT_FALSE(e.ok) << c.what << " gave " << e.text.toStdString();
            // After a failure the text must be empty, so a caller cannot take a half-filled
            // address for the link.
            EXPECT_TRUE(e.text.isEmpty()) << c.what;
            // The message has to quote the path as the template spells it, which tells the author
            // of a definition which part to look at.
            EXPECT_TRUE(e.error.contains(QString::fromUtf8(c.error)))
                << c.what << ": " << e.error.toStdString();
        }
    }
}

// The older files keep their expressions in a list and name them by number.
TEST(ReplyTemplate, OldFilesNameTheirExpressionsByNumber) {
    // In this spelling the first number picks the expression and the second its group, both
    // counted from 1 and separated by a comma or a bar: "2|1" is group 1 of the second expression,
    // which gives k9.
    HostReply reply;
    reply.body = R"({"data":{"link":"https:\/\/i.example\/q.png","deletehash":"k9"}})";
    TemplateInputs inputs;
    inputs.reply = &reply;
    // The raw strings need a delimiter of their own because the patterns contain a bracket
    // followed by a quote, which would end a plain raw string.
    inputs.regexList = {R"re("link":"(.+?)")re", R"re("deletehash":"(\w+)")re"};
    // An expression works on the reply's text as it arrived, so the \/ stays, whereas
    // {json:data.link} would have turned it into a slash.
    EXPECT_EQ(expandTemplate("$regex:1,1$", inputs).text, R"(https:\/\/i.example\/q.png)");
    EXPECT_EQ(expandTemplate("https://d.example/$regex:2|1$", inputs).text, "https://d.example/k9");
    EXPECT_FALSE(expandTemplate("$regex:3,1$", inputs).ok);
    // The same gap in the list is found without any reply, so a definition can be turned down
    // before it is used.
    EXPECT_TRUE(checkTemplate("$regex:3,1$", TemplatePlace::Reply, inputs.regexList)
                    .contains("keinen Eintrag 3"));
}

// checkTemplate looks at a template before anything is sent and answers with the reason against
// it, or with an empty text. The place matters: {json:data.link} is fine for reading a reply but
// refused in a request, where there is no reply yet.
TEST(ReplyTemplate, RefusesWhatItCannotDo) {
    const struct {
        const char* templ;
        TemplatePlace place;
        const char* reason; // empty: fine
    } cases[] = {
        {"{json:data.link}", TemplatePlace::Reply, ""},
        {"Basic {base64:nutzer:geheim}", TemplatePlace::Request, ""},
        {"https://{random:a|b}.example/{filename}", TemplatePlace::Request, ""},
        {"{input}", TemplatePlace::Request, ""},
        {"{json:data.link}", TemplatePlace::Request, "liest die Antwort"},
        {"$response$", TemplatePlace::Request, "liest die Antwort"},
        {"{prompt:Subdomain|i}", TemplatePlace::Request, "nicht unterstützt"},
        {"https://{select:a.example|b.example}/", TemplatePlace::Request, "nicht unterstützt"},
        {"{outputurl}", TemplatePlace::Reply, "nicht unterstützt"},
        {"{json:data.link", TemplatePlace::Reply, "nicht geschlossen"},
        {"{json:{response}|data}", TemplatePlace::Reply, "Platzhalter in Platzhaltern"},
        {"{json:data..link}", TemplatePlace::Reply, "JSON-Pfad"},
        {"{xml:files/file}", TemplatePlace::Reply, "XML-Pfad"},
        {"{regex:(unclosed|1}", TemplatePlace::Reply, "fehlerhaft"},
        {"{header:}", TemplatePlace::Reply, "keinen Header"},
    };
    for (const auto& c : cases) {
        const QString why = checkTemplate(QString::fromUtf8(c.templ), c.place, {});
        // The fine rows need their own branch, because every text contains the empty one and the
        // check below would pass for any complaint.
        if (*c.reason == '\0')
            EXPECT_TRUE(why.isEmpty()) << c.templ << ": " << why.toStdString();
        else
            EXPECT_TRUE(why.contains(QString::fromUtf8(c.reason)))
                << c.templ << ": " << why.toStdString();
    }
    // No reply is set, as when a request is being built. Only the first colon ends the
    // placeholder's name; the second belongs to the text that is encoded, "nutzer:geheim".
    TemplateInputs request;
    request.fileName = "a.png";
    EXPECT_EQ(expandTemplate("Basic {base64:nutzer:geheim}", request).text,
              "Basic bnV0emVyOmdlaGVpbQ==");
}
