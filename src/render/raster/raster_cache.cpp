/*
 * Builds and empties the raster store behind RasterCache and keeps coverage masks under its byte
 * budget. The budget goes three fifths to shape runs and the rest to masks. seenBefore only tells
 * whether a key came round before, while keep stores a mask at a cost of its coverage bytes and
 * returns what the store then holds under that key.
 */
#include "render/raster/store.h"

#include <memory>

namespace tamsel {

namespace raster {

// Most of the budget goes to shapes: a frame has far more of them than labels.
Store::Store(qsizetype bytes) : budget(bytes), runs(bytes / 5 * 3), masks(bytes - bytes / 5 * 3) {}

// Drops every kept run, mask and seen hash, and resets the reusable working state.
void Store::clear() {
    runs.clear();
    seen.clear();
    masks.clear();
    seenMasks.clear();
    zones = {};
    rings = {};
    rows = {};
    scratch = {};
    device = {};
    maskRows = {};
    mask = {};
}

} // namespace raster

// A negative budget becomes zero.
RasterCache::RasterCache(qsizetype budget) : _store(std::make_unique<raster::Store>(std::max<qsizetype>(budget, 0))) {}

RasterCache::~RasterCache() = default;

qsizetype RasterCache::budget() const { return _store->budget; }

void RasterCache::clear() { _store->clear(); }

const CoverageMask *RasterCache::mask(const QByteArray &key) const { return _store->masks.object(key); }

bool RasterCache::seenBefore(const QByteArray &key) {
    QSet<size_t> &seen = _store->seenMasks;
    const size_t hash = qHash(key);
    // Only hashes are kept, so two keys with one hash count as the same. Once kSeenShapes are held
    // the set starts afresh.
    if (seen.contains(hash)) return true;
    if (seen.size() >= raster::Store::kSeenShapes) seen.clear();
    seen.insert(hash);
    return false;
}

const CoverageMask *RasterCache::keep(const QByteArray &key, CoverageMask mask) {
    // At least 1, so an empty mask still counts against the budget.
    const qsizetype cost = std::max<qsizetype>(mask.coverage.size(), 1);
    _store->masks.insert(key, new CoverageMask(std::move(mask)), cost);
    return _store->masks.object(key);
}

} // namespace tamsel
