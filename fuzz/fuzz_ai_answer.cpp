// Any service answer, and any model text inside a well-formed answer: reading it
// either fails with a message for the user or yields a project that saves and
// reads back.

#include "ai/ai_client.h"
#include "model/models.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

using namespace tamsel;

namespace {

void read(const QByteArray &body) {
    Project project;
    try {
        project = AiClient::_readAnswer(200, body);
    } catch (const std::runtime_error &) {
        return; // every refusal the client reports is a runtime_error with the user's text
    }
    const QByteArray saved = project.encode();
    try {
        Project::decode(QByteArrayView(saved));
    } catch (const DecodeError &e) {
        std::fprintf(stderr, "generated project does not read back: %s\n", qPrintable(QString::fromUtf8(e.what())));
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    read(bytes);
    // The same bytes as the model's text, where fences and prose around the JSON live.
    const std::string text(bytes.constData(), size_t(bytes.size()));
    nlohmann::json answer = {{"choices", {{{"message", {{"content", text}}}}}}};
    try {
        read(QByteArray::fromStdString(answer.dump()));
    } catch (const nlohmann::json::type_error &) {
        // Not UTF-8: the service could not have sent it as a JSON string.
    }
    (void)AiClient::_brief(QString::fromUtf8(bytes));
    return 0;
}
