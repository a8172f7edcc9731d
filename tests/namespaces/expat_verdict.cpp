/*
 * Feeds the whole text to expat in one final call and turns the result into a string. The handlers
 * share a Verdict through expat's user data: each may record a reason and stop the parse, and an
 * expat error supplies the reason if no handler did.
 */
#include "namespaces/expat_verdict.h"

#include <expat.h>

#include <memory>

namespace quorvane::testing {
namespace {

struct Verdict {
    XML_Parser parser;
    std::string refusal;
};

void refuse(Verdict& verdict, std::string why)
{
    // Expat may still call a handler after it is told to stop, so the first reason stands and a
    // later one is dropped.
    if (verdict.refusal.empty()) {
        verdict.refusal = std::move(why);
    }
    XML_StopParser(verdict.parser, XML_FALSE);
}

bool is_unicode_encoding(const char* name)
{
    const std::string lowered = [name] {
        std::string text(name);
        for (char& c : text) {
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        }
        return text;
    }();
    return lowered == "utf-8" || lowered == "utf-16";
}

}  // namespace

std::string expat_refusal(std::string_view xml)
{
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreateNS(nullptr, '\n'),
                                                                              &XML_ParserFree);
    Verdict verdict{parser.get(), {}};
    XML_SetUserData(parser.get(), &verdict);
    XML_SetStartDoctypeDeclHandler(parser.get(),
                                   [](void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
                                       refuse(*static_cast<Verdict*>(data), "a document type");
                                   });
    XML_SetXmlDeclHandler(parser.get(), [](void* data, const XML_Char*, const XML_Char* encoding, int) {
        // A declaration that names no encoding passes null here and is accepted.
        if (encoding != nullptr && !is_unicode_encoding(encoding)) {
            refuse(*static_cast<Verdict*>(data), std::string("the encoding ") + encoding);
        }
    });
    const XML_Status status = XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), XML_TRUE);
    // Stopping from a handler also makes XML_Parse report an error, so a recorded reason must not
    // be overwritten by expat's abort message.
    if (status != XML_STATUS_OK && verdict.refusal.empty()) {
        verdict.refusal = XML_ErrorString(XML_GetErrorCode(parser.get()));
        verdict.refusal += " at offset " + std::to_string(XML_GetCurrentByteIndex(parser.get()));
    }
    return verdict.refusal;
}

}  // namespace quorvane::testing
