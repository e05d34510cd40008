#include "render/canvas_paint.h"

#include "layout/layout.h"
#include "render/bar_painter.h"
#include "render/circular_painter.h"
#include "render/frame_tiles.h"
#include "render/link_ends.h"
#include "render/shape_fill.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QThread>
#include <QRunnable>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <numeric>
#include <variant>
#include <vector>

namespace tamsel {

namespace {

// Painting threads besides the caller's. Every strip repeats the layout and
// the shapes' geometry; beyond a few cores that outweighs the pixels saved.
constexpr int maxHelpers = 3;

// Threads that stay: a painting thread keeps the shaped text and glyph
// outlines it has made, and these are much of the work of a first paint.
// Jobs reach them through a queue of ours, under a mutex a thread sanitizer
// sees: the pool hands its runnables over by means it does not, and its
// runnable here is one that never changes.
class Helpers {
public:
    static Helpers &instance() {
        static Helpers *helpers = new Helpers; // never ends: its threads run to the process's end
        return *helpers;
    }

    void start(std::function<void()> job) {
        {
            const std::lock_guard lock(_mutex);
            _jobs.push_back(std::move(job));
        }
        _pool.start(&_runner);
    }

private:
    struct Runner : QRunnable {
        Helpers *helpers;
        explicit Runner(Helpers *h) : helpers(h) { setAutoDelete(false); }
        void run() override { helpers->_runOne(); }
    };

    Helpers() {
        _pool.setExpiryTimeout(-1);
        _pool.setMaxThreadCount(maxHelpers);
    }

    // One start, one job.
    void _runOne() {
        std::function<void()> job;
        {
            const std::lock_guard lock(_mutex);
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        job();
    }

    std::mutex _mutex;
    std::deque<std::function<void()>> _jobs;
    Runner _runner{this};
    QThreadPool _pool;
};

// Where the strips part, as fractions of the image's height. A chart is
// seldom as busy at the top as at the bottom, so after each paint the cuts
// move towards where the strips would have taken equally long, taking the
// work as even within each strip. One strip per thread: smaller strips are
// not worth the layout and geometry each repeats.
class StripCuts {
public:
    std::vector<double> get(int strips) {
        const std::lock_guard lock(_mutex);
        if (int(_cuts.size()) != strips + 1) {
            _cuts.resize(size_t(strips) + 1);
            for (int k = 0; k <= strips; ++k) _cuts[size_t(k)] = double(k) / strips;
        }
        return _cuts;
    }

    void took(const std::vector<double> &cuts, const std::vector<double> &seconds) {
        const double total = std::accumulate(seconds.begin(), seconds.end(), 0.0);
        const size_t strips = seconds.size();
        if (!(total > 0)) return;
        std::vector<double> even(strips + 1, 1.0);
        even[0] = 0;
        double done = 0; // time up to the start of strip k
        size_t k = 0;
        for (size_t j = 1; j < strips; ++j) {
            const double due = total * double(j) / double(strips);
            while (k + 1 < strips && done + seconds[k] < due) done += seconds[k++];
            const double part = seconds[k] > 0 ? (due - done) / seconds[k] : 0;
            even[j] = cuts[k] + std::clamp(part, 0.0, 1.0) * (cuts[k + 1] - cuts[k]);
        }
        const std::lock_guard lock(_mutex);
        if (_cuts.size() != cuts.size()) return;
        // Halfway there: the work is not even within a strip, and frames differ.
        for (size_t j = 1; j < strips; ++j) _cuts[j] = (_cuts[j] + even[j]) / 2;
    }

private:
    std::mutex _mutex;
    std::vector<double> _cuts;
};

// A helper thread's own number, from 1 on: the strip it takes first.
int helperIndex() {
    static std::atomic<int> count = 0;
    static thread_local const int own = ++count;
    return own;
}

// The first pixel row of the strip starting at the fraction cut of the
// image's rows: on a boundary of the frame's tiles.
int tileRow(int rows, double cut) {
    if (cut >= 1) return rows;
    return std::min(rows, int(std::lround(rows * cut / FrameTiles::kRows)) * FrameTiles::kRows);
}

StripCuts &stripCuts() {
    static StripCuts cuts;
    return cuts;
}

// What a strip keeps from one paint to the next: what it filled, to blend
// it again where the strip's shapes are where they were, and the links' ends.
struct StripMemory {
    RasterCache raster;
    LinkEnds links;
};

// The strips' memories. Strip k's is used by the thread that paints strip
// k, one at a time; paints take turns at them.
class StripMemories {
public:
    std::unique_lock<std::mutex> take() { return std::unique_lock(_mutex); }
    StripMemory &of(int strip) { return _strips[size_t(strip)]; }

private:
    std::mutex _mutex;
    std::array<StripMemory, maxHelpers + 1> _strips;
};

StripMemories &stripMemories() {
    static StripMemories memories;
    return memories;
}

// The current view's layout, built once for a frame: every strip reads it.
using ViewLayout = std::variant<BarLayout, CircularLayout>;

ViewLayout layoutFor(QSizeF size, const PaintInput &input) {
    if (input.project.viewState.mode == ViewMode::circular)
        return ViewLayout(std::in_place_type<CircularLayout>, input.project, size);
    return ViewLayout(std::in_place_type<BarLayout>, input.project, size);
}

// The current view's painter through the view state's zoom and pan, with
// what cache and links kept, or recording into recording.
void paintView(QPainter &painter, const PaintInput &input, const ViewLayout &layout, RasterCache &cache,
               LinkEnds &links, ShapeRecording *recording = nullptr) {
    const ViewState &view = input.project.viewState;
    painter.translate(view.panX, view.panY);
    painter.scale(view.zoom, view.zoom);
    const ShapeFill fill(painter, cache, recording);
    if (const auto *circular = std::get_if<CircularLayout>(&layout)) CircularPainter(input).paint(fill, *circular, links);
    else BarPainter(input).paint(fill, std::get<BarLayout>(layout), links);
}

} // namespace

void paintCanvas(QPainter &painter, QSizeF size, const PaintInput &input, RasterCache *kept) {
    StripMemory own;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(QRectF(QPointF(0, 0), size), Qt::IntersectClip);
    painter.fillRect(QRectF(QPointF(0, 0), size), color(input.tokens.canvasBg));
    paintView(painter, input, layoutFor(size, input), kept ? *kept : own.raster, own.links);
    painter.restore();
}

QList<QRect> paintCanvas(QImage &image, QSizeF size, const PaintInput &input, FrameTiles *tiles) {
    if (image.isNull()) return {};
    uchar *const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const double ratio = image.devicePixelRatio();
    const int rows = image.height();
    // Strips meet seamlessly only where the painters compute every pixel
    // themselves; Qt's own lines start afresh where a device ends.
    const QImage::Format format = image.format();
    const bool direct = format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_RGB32;
    const int threads = direct ? std::clamp(QThread::idealThreadCount(), 1, maxHelpers + 1) : 1;
    const int strips = std::min(threads, rows);
    // The canvas in whole pixels: where it ends part way through a pixel it
    // fills that pixel, so that no clip or fill ends inside one.
    const int columns = std::min(image.width(), int(std::ceil(size.width() * ratio)));
    const int canvasRows = std::min(rows, int(std::ceil(size.height() * ratio)));
    // An opaque background over every pixel leaves nothing of what was there.
    const bool covered = qAlpha(input.tokens.canvasBg) == 255 && columns == image.width() && canvasRows == rows;
    // Painting over the last frame: the shapes are recorded first, and
    // only the tiles they changed are painted.
    const ViewState &view = input.project.viewState;
    const quint64 frame = (Fingerprint() << QColor::fromRgba(input.tokens.canvasBg) << size.width() << size.height()
                           << ratio << double(format) << view.zoom << view.panX << view.panY)
                              .value();
    const bool over = tiles && covered && tiles->begin(frame, image.size());
    const ViewLayout layout = layoutFor(size, input);
    const std::vector<double> cuts = stripCuts().get(strips);
    std::vector<double> seconds(size_t(strips), 0.0);
    std::vector<QList<QRect>> painted(static_cast<size_t>(strips));
    // Each thread keeps the text it has shaped for the next paint, so it
    // takes the same strip each time. The caller paints the first
    // strip only, so that a helper slow to start does not lose its strip to
    // it; a helper goes on with any strip left over.
    const auto claimed = std::make_unique<std::atomic_flag[]>(size_t(strips));
    StripMemories &memories = stripMemories();
    const auto taken = memories.take();
    const auto paintStrips = [&](int own, int count) {
        for (int i = 0; i < count; ++i) {
            const int k = (own + i) % strips;
            if (claimed[size_t(k)].test_and_set()) continue;
            QElapsedTimer clock;
            clock.start();
            StripMemory &memory = memories.of(k);
            const int top = tileRow(rows, cuts[size_t(k)]);
            const int bottom = tileRow(rows, cuts[size_t(k) + 1]);
            if (!covered) QImage(bits + top * stride, image.width(), bottom - top, stride, format).fill(Qt::transparent);
            if (!over && bottom > top) painted[size_t(k)] = {QRect(0, top, image.width(), bottom - top)};
            // The whole image, clipped to the strip's rows: shapes keep their
            // place in device pixels from strip to strip and paint to paint.
            // The clip and the background are set in device pixels, the
            // view scaled to them after.
            if (const int end = std::min(bottom, canvasRows); end > top && columns > 0) {
                QImage whole(bits, image.width(), rows, stride, format);
                QPainter painter(&whole);
                painter.setRenderHint(QPainter::Antialiasing);
                const QRect area(0, top, columns, end - top);
                const auto view = [&](ShapeRecording *recording) {
                    painter.save();
                    painter.setClipRect(area);
                    painter.scale(ratio, ratio);
                    paintView(painter, input, layout, memory.raster, memory.links, recording);
                    painter.restore();
                };
                if (!over) {
                    painter.fillRect(area, color(input.tokens.canvasBg));
                    view(nullptr);
                } else {
                    ShapeRecording shapes;
                    view(&shapes);
                    painted[size_t(k)] = tiles->changed(shapes, area);
                    for (const QRect &changed : painted[size_t(k)]) {
                        painter.fillRect(changed, color(input.tokens.canvasBg));
                        shapes.replay(painter, changed, memory.raster);
                    }
                }
            }
            seconds[size_t(k)] = double(clock.nsecsElapsed()) * 1e-9;
        }
    };
    std::vector<std::future<void>> others;
    for (int k = 1; k < std::min(threads, strips); ++k) {
        auto task = std::make_shared<std::packaged_task<void()>>([&] { paintStrips(helperIndex(), strips); });
        others.push_back(task->get_future());
        Helpers::instance().start([task] { (*task)(); });
    }
    paintStrips(0, others.empty() ? strips : 1);
    for (std::future<void> &f : others) f.get();
    if (over) tiles->end();
    // Strips painted in part tell nothing of where the work lies.
    else if (strips > 1) stripCuts().took(cuts, seconds);
    QList<QRect> out;
    for (const QList<QRect> &p : painted) out += p;
    return out;
}

QImage renderCanvas(QSizeF size, const PaintInput &input, double pixelRatio) {
    QImage image(int(std::ceil(size.width() * pixelRatio)), int(std::ceil(size.height() * pixelRatio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    paintCanvas(image, size, input);
    return image;
}

} // namespace tamsel
