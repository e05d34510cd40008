// Every project that decodes, through the SVG writer and the canvas painter of
// both views: no crash, and the SVG is well-formed XML.

#include "export/svg_writer.h"
#include "model/models.h"
#include "persistence/storage.h"
#include "render/canvas_paint.h"
#include "state/app_controller.h"

#include <QGuiApplication>
#include <QXmlStreamReader>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace tamsel;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_export";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv); // lives for the whole run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Project file;
    try {
        file = Project::decode(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const DecodeError &) {
        return 0;
    }
    for (const ViewMode mode : {ViewMode::bar, ViewMode::circular}) {
        const QString svg = SvgWriter(file, Tokens::light(), mode).build();
        QXmlStreamReader xml(svg);
        while (!xml.atEnd()) xml.readNext();
        if (xml.hasError()) {
            std::fprintf(stderr, "SVG is not XML: %s\n%s\n", qPrintable(xml.errorString()), qPrintable(svg));
            std::abort();
        }

        // The controller computes the chain as the editor would; an unprepared
        // storage keeps it away from the data folder.
        Storage offline;
        AppController controller(offline);
        controller.loadProject(file.copyWith({.viewState = file.viewState.copyWith({.mode = mode})}));
        const QSizeF canvas(320, 200);
        controller.setViewSize(canvas);
        const Project &p = controller.project();
        const PaintInput input{.project = p,
                               .tokens = Tokens::dark(),
                               .criticalIds = controller.criticalIds(),
                               .criticalEdges = controller.criticalEdges(),
                               .selectedIds = QSet<QString>(p.viewState.selectedIds.begin(),
                                                            p.viewState.selectedIds.end())};
        renderCanvas(canvas, input, 1);
    }
    return 0;
}
