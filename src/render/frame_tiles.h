#pragma once

#include <QList>
#include <QRect>
#include <QSize>

#include <vector>

namespace tamsel {

class ShapeRecording;

// What a canvas keeps of its last frame to paint the next one over it: for
// each tile of device pixels, a fingerprint of the shapes that reach it in
// their order. Where a tile's fingerprint is unchanged its pixels are too,
// so only the tiles where one changed are painted again, as while the user
// drags one action across a chart of thousands.
class FrameTiles {
public:
    static constexpr int kRows = 16, kColumns = 32; // a tile's pixels

    // Starts a frame into an image of the size, whose every pixel also
    // depends on frame (the view, the background). The tiles are those of
    // one image, the one the frames are painted into: a new image needs new
    // tiles, for what it holds is not the last frame. True
    // when the tiles kept are from a frame of the same; otherwise the next
    // frame paints every tile, and this one is best painted without
    // recording, for the view is likely changing on (zooming, resizing).
    bool begin(quint64 frame, QSize pixels);
    // The areas of device pixels within area, a band of whole tile rows
    // clipped to the canvas, whose tiles the recording changed since the
    // last frame, each tile's new fingerprint kept. Bands of one frame may
    // be given at the same time from several threads.
    QList<QRect> changed(const ShapeRecording &recording, const QRect &area);
    // Ends a frame begun with true: its tiles are the ones kept.
    void end() { _known = true; }

private:
    quint64 _frame = 0;
    QSize _pixels;
    int _columns = 0; // tiles across
    bool _known = false;
    std::vector<quint64> _tiles; // by rows of tiles
};

} // namespace tamsel
