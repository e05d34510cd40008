// Any bytes through decode → encode → decode: the decoder either refuses them
// with a DecodeError or yields a project whose canonical form is stable.

#include "model/models.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace tamsel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Project first;
    try {
        first = Project::decode(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const DecodeError &) {
        return 0;
    }
    const QByteArray once = first.encode();
    Project second;
    try {
        second = Project::decode(QByteArrayView(once));
    } catch (const DecodeError &e) {
        std::fprintf(stderr, "own output refused: %s\n%s\n", qPrintable(QString::fromUtf8(e.what())), once.constData());
        std::abort();
    }
    const QByteArray twice = second.encode();
    if (once != twice) {
        std::fprintf(stderr, "canonical form unstable:\n%s\n%s\n", once.constData(), twice.constData());
        std::abort();
    }
    return 0;
}
