#include "render/canvas_paint.h"

#include "render/bar_painter.h"
#include "render/circular_painter.h"

#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <future>
#include <memory>
#include <vector>

namespace tamsel {

namespace {

// Painting threads besides the caller's. Every strip repeats the layout and
// the shapes' geometry; beyond a few cores that outweighs the pixels saved.
constexpr int maxHelpers = 3;
// Strips per thread: the threads take them in turn, so that a strip busier
// than the rest does not leave the other threads waiting.
constexpr int stripsPerThread = 2;

// Rows painted beyond a strip's own, above and below.
constexpr int stripMargin = 16;

// Threads that stay: a painting thread keeps the shaped text, glyph outlines
// and text masks it has made, and these are most of the work of a first paint.
QThreadPool &helpers() {
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setExpiryTimeout(-1);
        p->setMaxThreadCount(maxHelpers);
        return p;
    }();
    return *pool;
}

} // namespace

void paintCanvas(QPainter &painter, QSizeF size, const PaintInput &input) {
    const ViewState &view = input.project.viewState;
    painter.save();
    painter.setClipRect(QRectF(QPointF(0, 0), size));
    painter.fillRect(QRectF(QPointF(0, 0), size), color(input.tokens.canvasBg));
    painter.translate(view.panX, view.panY);
    painter.scale(view.zoom, view.zoom);
    if (view.mode == ViewMode::circular) CircularPainter(input).paint(painter, size);
    else BarPainter(input).paint(painter, size);
    painter.restore();
}

void paintCanvas(QImage &image, QSizeF size, const PaintInput &input) {
    if (image.isNull()) return;
    uchar *const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const double ratio = image.devicePixelRatio();
    const int rows = image.height();
    const int threads = std::clamp(QThread::idealThreadCount(), 1, maxHelpers + 1);
    const int strips = std::min(threads == 1 ? 1 : threads * stripsPerThread, rows);
    std::atomic<int> next = 0;
    const auto paintStrips = [&] {
        static thread_local QImage scratch;
        for (int k; (k = next++) < strips;) {
            const int top = rows * k / strips, bottom = rows * (k + 1) / strips;
            // Painted with margins and copied: lines Qt draws pixel by pixel
            // start afresh where the device ends, a pixel off now and then.
            const int from = std::max(top - stripMargin, 0), to = std::min(bottom + stripMargin, rows);
            const bool whole = from == 0 && to == rows;
            if (!whole && (scratch.width() != image.width() || scratch.height() < to - from
                           || scratch.format() != image.format()))
                scratch = QImage(image.width(), to - from, image.format());
            QImage strip = whole ? QImage(bits, image.width(), rows, stride, image.format())
                                 : QImage(scratch.bits(), image.width(), to - from, scratch.bytesPerLine(), image.format());
            strip.fill(Qt::transparent);
            strip.setDevicePixelRatio(ratio);
            QPainter painter(&strip);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(0, -from / ratio);
            paintCanvas(painter, size, input);
            painter.end();
            if (whole) continue;
            for (int y = top; y < bottom; ++y) std::memcpy(bits + y * stride, strip.constScanLine(y - from), size_t(stride));
        }
    };
    std::vector<std::future<void>> others;
    for (int k = 1; k < std::min(threads, strips); ++k) {
        auto task = std::make_shared<std::packaged_task<void()>>(paintStrips);
        others.push_back(task->get_future());
        helpers().start([task] { (*task)(); });
    }
    paintStrips();
    for (std::future<void> &f : others) f.get();
}

QImage renderCanvas(QSizeF size, const PaintInput &input, double pixelRatio) {
    QImage image(int(std::ceil(size.width() * pixelRatio)), int(std::ceil(size.height() * pixelRatio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    paintCanvas(image, size, input);
    return image;
}

} // namespace tamsel
