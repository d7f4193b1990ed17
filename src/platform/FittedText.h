#pragma once
// Texts shown on one line in a room of a given width (grid cells, list entries): what fits is
// shown whole; what does not keeps its beginning and ends with "…".
#include <QFontMetrics>
#include <QString>

namespace platform {

// The text on one line: each line break (CR LF, CR, LF, the Unicode line and paragraph
// separators) becomes one blank.
QString oneLine(const QString& text);

// What a room `room` pixels wide shows of `text` (one line) in the font of `metrics`, in a
// paragraph of direction `paragraph`: the text itself where it fits; else the longest beginning
// that fits with "…" after it. The "…" reads on in the direction the text would have gone on at
// the cut, so the kept part is drawn in the same order and places as in the whole text and the
// "…" stands where the rest would: at the left of a Hebrew text, at the right of a Latin text or
// of a number. Invisible direction marks around the "…" hold it there (see withoutMarks).
QString fittedText(const QString& text, const QFontMetrics& metrics, int room,
                   Qt::LayoutDirection paragraph);

// What shows of `text` cut after its first `kept` characters, as fittedText shows it: that
// beginning without the blanks at its end, then the "…" held in the direction the text would have
// gone on at the cut.
QString cutText(const QString& text, qsizetype kept, Qt::LayoutDirection paragraph);

// Whether the "…" of cutText(text, kept, paragraph) reads on from right to left.
bool cutReadsRightToLeft(const QString& text, qsizetype kept, Qt::LayoutDirection paragraph);

// The text without the invisible left-to-right and right-to-left marks: the letters it shows.
QString withoutMarks(QString text);

} // namespace platform
