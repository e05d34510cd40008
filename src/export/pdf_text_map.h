#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

namespace tamsel {

// The PDF's character maps tell for each glyph which text it stands for, and
// Qt names the lowest code point the font draws with that glyph. CJK fonts
// draw 工 and the radical ⼯, or ／ and ∕, with one glyph, so copying or
// searching the page found the look-alikes. The maps are rewritten after the
// page is written: a code point the chart's texts do not use, sharing its
// glyph with a character they do use, becomes that character.

// For each code point of the fonts' maps (the 16-bit range) that shares its
// glyph with a used character without being used itself: that character.
QHash<char16_t, QString> lookAlikes(const QSet<char32_t> &used);

// The PDF with every ToUnicode map giving the characters of `to` for the code
// points it names, stream lengths and the cross-reference table adjusted.
// The file is as QPdfWriter writes it: one classic cross-reference table,
// stream lengths direct or in an object of their own, maps plain or deflated.
QByteArray withTextsOwnCodePoints(const QByteArray &pdf, const QHash<char16_t, QString> &to);

} // namespace tamsel
