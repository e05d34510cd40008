/*
 * Rewrites the ToUnicode character maps inside a finished PDF so that copied or searched text
 * gives the characters the chart used, not code points that share their glyphs. lookAlikes lays
 * out the used characters in the theme's font families and collects each raw font the layout
 * picks. In each font it maps every unused 16-bit code point that shares a used character's glyph
 * to that character. withTextsOwnCodePoints reads the classic cross-reference table and finds each
 * stream holding a type 2 CMap, inflating it where it is deflated. It rewrites the map's bfchar
 * and bfrange entries through remappedCMap and splices the new streams in, then corrects their
 * stated lengths, every table offset and the startxref value.
 */
#include "export/pdf_text_map.h"

#include "theme/tokens.h"

#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace tamsel {

namespace {

// A hex string token's bytes.
QByteArray hexValue(QByteArrayView token) { return QByteArray::fromHex(token.sliced(1, token.size() - 2).toByteArray()); }

// Upper-case hex between angle brackets, so the bytes 0x4E 0x01 become <4E01>.
QByteArray hexToken(const QByteArray &bytes) { return '<' + bytes.toHex().toUpper() + '>'; }

// A CMap's 16-bit code, or -1 when the bytes are not one.
int code16(const QByteArray &bytes) { return bytes.size() == 2 ? uchar(bytes[0]) << 8 | uchar(bytes[1]) : -1; }

// Each UTF-16 unit becomes two bytes, high byte first, the byte order ToUnicode targets use; a
// character beyond 16 bits arrives as its two surrogate units.
QByteArray utf16be(const QString &text) {
    QByteArray out;
    for (const QChar c : text) out += char(c.unicode() >> 8), out += char(c.unicode() & 0xFF);
    return out;
}

// The ToUnicode map with each single-unit target found in `to` replaced.
// Ranges that change become arrays of their targets.
QByteArray remappedCMap(const QByteArray &cmap, const QHash<char16_t, QString> &to) {
    // A negative target (source bytes that were not two long) or one absent from `to` keeps its
    // mapping; a hit gives the replacement's UTF-16BE bytes.
    const auto replaced = [&](int target) -> std::optional<QByteArray> {
        const auto it = target < 0 ? to.cend() : to.constFind(char16_t(target));
        if (it == to.cend()) return std::nullopt;
        return utf16be(*it);
    };
    QByteArray out;
    // Read position in cmap; between helper calls, everything before it has been copied to `out`,
    // verbatim or rewritten.
    qsizetype at = 0;
    // The next <…> or [ ] token from `at`, the white space before it copied.
    const auto token = [&]() -> QByteArrayView {
        while (at < cmap.size() && QChar::isSpace(uchar(cmap[at]))) out += cmap[at++];
        const qsizetype from = at;
        // A hex token runs to its closing '>'; with none left, indexOf gives -1 and the max still
        // advances one byte, so reading cannot stall. Any other byte, such as '[' or ']', is a
        // token of its own.
        if (at < cmap.size() && cmap[at] == '<') at = std::max(cmap.indexOf('>', at) + 1, from + 1);
        else if (at < cmap.size()) ++at;
        return QByteArrayView(cmap).sliced(from, at - from);
    };
    // A destination is rewritten only when it is exactly two bytes; a longer one such as
    // <00410042> gets -1 from code16 and passes through unchanged.
    const auto mapped = [&](QByteArrayView t) {
        const std::optional<QByteArray> r = replaced(code16(hexValue(t)));
        return r ? hexToken(*r) : t.toByteArray();
    };
    // Each pass takes whichever of the next bfrange and bfchar blocks comes first, copies the text
    // up to the end of its keyword verbatim, then rewrites its entries.
    while (true) {
        const qsizetype range = cmap.indexOf("beginbfrange", at), single = cmap.indexOf("beginbfchar", at);
        const bool isRange = range >= 0 && (single < 0 || range < single);
        const qsizetype begin = isRange ? range : single;
        if (begin < 0) break;
        const QByteArray end = isRange ? "endbfrange" : "endbfchar";
        const qsizetype blockEnd = cmap.indexOf(end, begin);
        // A block without its end keyword stops the rewriting, and everything from `at` on is kept
        // as it stands.
        if (blockEnd < 0) break;
        // 12 and 11 are the lengths of beginbfrange and beginbfchar, so body points just past the
        // keyword.
        const qsizetype body = begin + (isRange ? 12 : 11);
        out += cmap.mid(at, body - at);
        at = body;
        while (true) {
            // Each entry starts with a hex source token. Reaching the end keyword instead drops
            // the white space just copied and restores the position, so the next search copies
            // that text verbatim.
            const qsizetype mark = at;
            const qsizetype before = out.size();
            const QByteArrayView first = token();
            if (at > blockEnd || !first.startsWith('<')) {
                out.truncate(before);
                at = mark;
                break;
            }
            out += first;
            // In a bfchar block each source is followed by exactly one destination.
            if (!isRange) {
                out += mapped(token());
                continue;
            }
            const QByteArrayView last = token();
            out += last;
            const QByteArrayView dst = token();
            // An array destination already lists one target per code, so each is mapped in place;
            // the loop consumes the closing ']', which is written back.
            if (dst == "[") {
                out += dst;
                for (QByteArrayView t = token(); t.startsWith('<'); t = token()) out += mapped(t);
                out += ']';
                continue;
            }
            // One target for the first code, counting up along the range.
            const int lo = code16(hexValue(first)), hi = code16(hexValue(last)), start = code16(hexValue(dst));
            // Example: <0010> <0012> <4E00> gives targets 4E00, 4E01 and 4E02. If 4E01 is in `to`,
            // the entry becomes an array with its replacement in the middle and the other two
            // spelled out.
            QList<QByteArray> targets;
            bool changes = false;
            // Without two-byte bounds and start, or with hi below lo, no targets are built and the
            // entry stays as written.
            for (int i = 0; lo >= 0 && start >= 0 && i <= hi - lo; ++i) {
                const std::optional<QByteArray> r = replaced(start + i);
                changes |= bool(r);
                targets << (r ? *r : utf16be(QString(QChar(char16_t(start + i)))));
            }
            if (!changes) {
                out += dst;
                continue;
            }
            out += '[';
            for (const QByteArray &t : targets) out += hexToken(t) + ' ';
            out += ']';
        }
    }
    out += cmap.mid(at);
    return out;
}

} // namespace

QHash<char16_t, QString> lookAlikes(const QSet<char32_t> &used) {
    // Only printable characters go into the sample, since only they are drawn with glyphs from the
    // fonts.
    QString sample;
    for (const char32_t c : used)
        if (QChar::isPrint(c)) sample += QString::fromUcs4(&c, 1);
    QFont font;
    font.setFamilies(fontFamilies());
    QTextLayout layout(sample, font);
    // Laying the sample out as one line makes Qt choose a font for every character, falling back
    // where needed; the line's glyph runs name those fonts.
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    // Without a valid line there is no font to consult, and the map stays empty.
    if (!line.isValid()) return {};
    // A family gives its weights one character-to-glyph map, so one weight tells for all.
    std::vector<QRawFont> fonts;
    // Each distinct raw font is checked once, though several runs may use it.
    for (const QGlyphRun &run : line.glyphRuns())
        if (std::find(fonts.begin(), fonts.end(), run.rawFont()) == fonts.end()) fonts.push_back(run.rawFont());

    // Every 16-bit code point except the surrogates, which ToUnicode names as one unit each.
    std::vector<QChar> all;
    for (char32_t u = 0; u < 0x10000; ++u)
        if (!QChar::isSurrogate(u)) all.push_back(QChar(char16_t(u)));
    QHash<char16_t, QString> out;
    for (const QRawFont &f : fonts) {
        std::vector<quint32> glyphs(all.size());
        int count = int(all.size());
        // One glyph index per code point, 0 where the font has none; a font whose lookup fails is
        // skipped.
        if (!f.glyphIndexesForChars(all.data(), int(all.size()), glyphs.data(), &count)) continue;
        // Groups code points by the glyph that draws them, so each glyph's list holds all its
        // look-alikes.
        QHash<quint32, QList<char16_t>> sharing;
        for (size_t i = 0; i < all.size(); ++i)
            if (glyphs[i]) sharing[glyphs[i]].append(all[i].unicode());
        // A used character drawn by a single nonzero glyph lends itself to every unused code point
        // with that glyph. Characters needing several glyphs, or none, are passed over. An
        // existing key is never overwritten, so a code point keeps the first character that claims
        // it.
        for (const char32_t c : used) {
            const QList<quint32> g = f.glyphIndexesForString(QString::fromUcs4(&c, 1));
            if (g.size() != 1 || !g[0]) continue;
            for (const char16_t other : sharing.value(g[0]))
                if (!used.contains(other) && !out.contains(other)) out.insert(other, QString::fromUcs4(&c, 1));
        }
    }
    return out;
}

QByteArray withTextsOwnCodePoints(const QByteArray &pdf, const QHash<char16_t, QString> &to) {
    // The last startxref gives the table's offset; without one, or with nothing to replace, the
    // file is returned as it came.
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    if (to.isEmpty() || startxref < 0) return pdf;
    // 9 is the length of startxref, so its number starts here.
    const qsizetype xrefValue = startxref + 9;
    const qsizetype eof = pdf.indexOf("%%EOF", xrefValue);
    const qsizetype xref = pdf.mid(xrefValue, eof - xrefValue).trimmed().toLongLong();
    // The offset must point at a table beginning with xref; otherwise nothing is changed.
    if (eof < 0 || xref <= 0 || !pdf.mid(xref).startsWith("xref")) return pdf;

    // Where each in-use entry of the table says its object starts.
    struct Entry {
        qsizetype at; // of the entry's offset digits
        int object;
        qsizetype offset;
    };
    QList<Entry> entries;
    // Subsections follow the xref line: a header of first object number and count (e.g. "0 12" for
    // objects 0 to 11), then count entries of 20 bytes, with the flag at byte 17, where 'n' marks
    // an object in use.
    qsizetype at = pdf.indexOf('\n', xref) + 1;
    while (at > 0 && !pdf.mid(at).startsWith("trailer")) {
        const qsizetype eol = pdf.indexOf('\n', at);
        const QList<QByteArray> head = pdf.mid(at, eol - at).trimmed().split(' ');
        // A header that is not exactly two numbers leaves the file unchanged.
        if (head.size() != 2) return pdf;
        const int first = head[0].toInt(), count = head[1].toInt();
        at = eol + 1;
        for (int i = 0; i < count; ++i, at += 20)
            if (pdf.at(at + 17) == 'n') entries.append({at, first + i, qsizetype(pdf.mid(at, 10).toLongLong())});
    }
    QHash<int, qsizetype> objectAt;
    for (const Entry &e : entries) objectAt.insert(e.object, e.offset);

    // Bytes from `from` up to `to` in the old file, replaced by `with`.
    struct Edit {
        qsizetype from, to;
        QByteArray with;
    };
    QList<Edit> edits;
    // The integer of an object holding only a length, as an edit target.
    const auto lengthObject = [&](int object) -> std::optional<Edit> {
        const qsizetype o = objectAt.value(object, -1);
        if (o < 0) return std::nullopt;
        // The number follows the object's obj keyword after any white space; without digits there,
        // no edit is made.
        qsizetype from = pdf.indexOf("obj", o) + 3;
        while (from < pdf.size() && QChar::isSpace(uchar(pdf[from]))) ++from;
        qsizetype end = from;
        while (end < pdf.size() && std::isdigit(uchar(pdf[end]))) ++end;
        if (end == from) return std::nullopt;
        return Edit{from, end, {}};
    };
    for (const Entry &e : entries) {
        const qsizetype objEnd = pdf.indexOf("endobj", e.offset);
        const qsizetype stream = pdf.indexOf("stream", e.offset);
        if (stream < 0 || objEnd < 0 || stream > objEnd) continue;
        const QByteArray dict = pdf.mid(e.offset, stream - e.offset);
        const qsizetype lengthKey = dict.indexOf("/Length ");
        // A dictionary carrying /Length1, as embedded font programs do, is passed over, as is one
        // whose /Length is not followed by a space.
        if (lengthKey < 0 || dict.contains("/Length1")) continue;
        qsizetype digits = lengthKey + 8, digitsEnd = digits;
        while (digitsEnd < dict.size() && std::isdigit(uchar(dict[digitsEnd]))) ++digitsEnd;
        const QByteArray rest = dict.mid(digitsEnd, 6);
        std::optional<Edit> length;
        qsizetype size = 0;
        // An indirect length such as /Length 12 0 R is read from, and later written into, object
        // 12; a direct one is edited where it stands.
        if (rest.startsWith(" 0 R")) {
            length = lengthObject(dict.mid(digits, digitsEnd - digits).toInt());
            if (!length) continue;
            size = pdf.mid(length->from, length->to - length->from).toLongLong();
        } else {
            length = Edit{e.offset + digits, e.offset + digitsEnd, {}};
            size = dict.mid(digits, digitsEnd - digits).toLongLong();
        }
        // 6 is the length of stream; the keyword's line ending, CRLF or a lone LF or CR, is not
        // part of the data.
        qsizetype data = stream + 6;
        if (pdf.mid(data, 2) == "\r\n") data += 2;
        else if (pdf.at(data) == '\n' || pdf.at(data) == '\r') data += 1;
        const bool deflated = dict.contains("/FlateDecode");
        // Only unfiltered or Flate streams are read, and a stream whose stated length would pass
        // endobj is skipped.
        if ((!deflated && dict.contains("/Filter")) || data + size > objEnd) continue;
        QByteArray text = pdf.mid(data, size);
        if (deflated) {
            // qUncompress takes the zlib stream after the expected size; a short guess only costs a retry.
            QByteArray sized(4, '\0');
            // Eight times the stored size, capped at 2^28, is written big-endian as the four-byte
            // prefix; a 1000-byte stream gives 8000.
            const quint32 guess = quint32(std::min<qsizetype>(size * 8, 1 << 28));
            for (int i = 0; i < 4; ++i) sized[i] = char(guess >> (24 - 8 * i));
            text = qUncompress(sized + text);
        }
        // Only type 2 CMaps, the form ToUnicode maps take, are rewritten.
        if (!text.contains("begincmap") || !text.contains("/CMapType 2")) continue;
        const QByteArray remapped = remappedCMap(text, to);
        if (remapped == text) continue;
        // qCompress puts the uncompressed size in four leading bytes; dropping them leaves the
        // zlib stream a Flate filter reads.
        const QByteArray written = deflated ? qCompress(remapped).mid(4) : remapped;
        // The length edit and the data edit are queued together, so each stream and its stated
        // length change as one.
        length->with = QByteArray::number(written.size());
        edits << *length << Edit{data, data + size, written};
    }
    if (edits.isEmpty()) return pdf;
    // Splicing copies the file once from front to back, so the edits must be in file order; an
    // indirect length object can lie anywhere.
    std::sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.from < b.from; });

    // The edited file, and how far each old position moved.
    QByteArray out;
    out.reserve(pdf.size() + 4096);
    // Old positions at or after a pair's first value move by its accumulated total.
    std::vector<std::pair<qsizetype, qsizetype>> shifts; // old position from which, total shift
    qsizetype copied = 0, shift = 0;
    for (const Edit &e : edits) {
        out += pdf.mid(copied, e.from - copied);
        out += e.with;
        copied = e.to;
        // Example: a 300-byte stream rewritten to 320 bytes, its length digits going from 300 to
        // 320, moves everything after it by 20.
        shift += e.with.size() - (e.to - e.from);
        shifts.emplace_back(e.to, shift);
    }
    out += pdf.mid(copied);
    // An old position moves by the total of the last edit ending at or before it.
    const auto moved = [&](qsizetype old) {
        qsizetype by = 0;
        for (const auto &[from, total] : shifts)
            if (old >= from) by = total;
        return old + by;
    };
    // The ten offset digits of each entry are rewritten zero-padded in place, so every entry stays
    // 20 bytes long.
    for (const Entry &e : entries)
        out.replace(moved(e.at), 10, QByteArray::number(moved(e.offset)).rightJustified(10, '0'));
    // The startxref number, up to %%EOF, becomes the table's new offset between line breaks.
    out.replace(moved(xrefValue), eof - xrefValue, '\n' + QByteArray::number(moved(xref)) + '\n');
    return out;
}

} // namespace tamsel
