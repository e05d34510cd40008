/*
 * Finds which tiles of a canvas image a frame's shapes changed. begin resets the per-tile
 * fingerprints when the frame value or image size differs. changed folds each shape's or part's
 * fingerprint into every tile it reaches, compares the result with the kept fingerprint and merges
 * changed tiles into rectangles. end then lets the next frame compare against them.
 */
#include "render/frame_tiles.h"

#include "render/shape_fill.h"

#include <algorithm>
#include <bit>

namespace tamsel {

bool FrameTiles::begin(quint64 frame, QSize pixels) {
    if (frame == _frame && pixels == _pixels) return true;
    _frame = frame;
    _pixels = pixels;
    _known = false;
    // Sizes round up, so a 100×40 image gets 4 columns and 3 rows of tiles, all zeroed.
    _columns = (pixels.width() + kColumns - 1) / kColumns;
    _tiles.assign(size_t(_columns) * size_t((pixels.height() + kRows - 1) / kRows), 0);
    return false;
}

QList<QRect> FrameTiles::changed(const ShapeRecording &recording, const QRect &area) {
    QList<QRect> out;
    const QRect image(QPoint(0, 0), _pixels);
    const QRect within = area & image;
    if (within.isEmpty()) return out;
    // Bottom and right are inclusive: an area of y 16..47 gives top 1 and rows 2.
    const int top = within.top() / kRows, rows = within.bottom() / kRows + 1 - top;
    const int left = within.left() / kColumns, right = within.right() / kColumns;
    // Each tile starts from the frame's own fingerprint, before any shape is folded in.
    std::vector<quint64> now(size_t(rows) * size_t(_columns), Fingerprint().add(_frame).value());
    const auto fold = [&](const QRect &device, quint64 fingerprint) {
        const QRect d = device & within;
        if (d.isEmpty()) return;
        for (int y = d.top() / kRows; y <= d.bottom() / kRows; ++y) {
            quint64 *row = now.data() + size_t(y - top) * size_t(_columns);
            // A shape's fingerprint is mixed already: a multiply and a
            // rotate keep the order of shapes telling, for a tile that
            // hundreds of long lines pass.
            for (int x = d.left() / kColumns; x <= d.right() / kColumns; ++x)
                row[x] = std::rotl(row[x] * 0x9e3779b97f4a7c15u, 29) ^ fingerprint;
        }
    };
    for (const ShapeRecording::Shape &shape : recording.shapes()) {
        // A shape with parts folds part by part, each reaching only its own tiles.
        if (shape.partCount == 0) fold(shape.device, shape.fingerprint);
        for (const ShapeRecording::Part &part : recording.parts(shape)) fold(part.device, part.fingerprint);
    }
    // Runs of changed tiles along each row, a lone unchanged tile taken in;
    // a run just below one of the same columns lengthens it.
    QList<QRect> open; // in tiles, reaching the row before
    std::vector<bool> dirty(size_t(_columns), false);
    for (int y = 0; y < rows; ++y) {
        for (int x = left; x <= right; ++x) {
            quint64 &kept = _tiles[size_t(top + y) * size_t(_columns) + size_t(x)];
            const quint64 fingerprint = now[size_t(y) * size_t(_columns) + size_t(x)];
            // Until end is called, every tile counts as changed, though its new fingerprint is
            // still stored.
            dirty[size_t(x)] = !_known || kept != fingerprint;
            kept = fingerprint;
        }
        QList<QRect> next;
        for (int x = left; x <= right;) {
            if (!dirty[size_t(x)]) {
                ++x;
                continue;
            }
            int end = x;
            // One clean tile between dirty ones joins the run: dirty 3 and 5 with 4 clean gives
            // 3..5, while two clean tiles end it.
            while (end + 1 <= right && (dirty[size_t(end + 1)] || (end + 2 <= right && dirty[size_t(end + 2)])))
                ++end;
            const auto same = std::find_if(open.begin(), open.end(), [&](const QRect &r) {
                return r.left() == x && r.right() == end;
            });
            // Only a run with the very columns of the previous row's rectangle extends it;
            // rectangles left unextended are finished into out.
            if (same != open.end()) {
                next.append(same->adjusted(0, 0, 0, 1));
                open.erase(same);
            } else {
                next.append(QRect(x, top + y, end - x + 1, 1));
            }
            x = end + 1;
        }
        out += open;
        open = next;
    }
    out += open;
    for (QRect &r : out)
        r = QRect(r.left() * kColumns, r.top() * kRows, r.width() * kColumns, r.height() * kRows) & within;
    return out;
}

} // namespace tamsel
