// The read of each record of the lines query into the lines array.
#include "startup/LoadRecords.h"

#include "model/Formats.h"
#include "model/LineRepairs.h"
#include "model/Money.h"
#include "model/ResetLinePlacement.h"
#include "model/Trace.h"
#include "platform/Connection.h"
#include "platform/LargePages.h"

namespace startup::detail {

namespace {
using Type = platform::StatementRow::Type;

// Kept as UTF-8 so readRecord can compare a record's stored bytes with it directly, without making
// a QString for every line.
const QByteArray kZeeUtf8 = model::ZEE_STRING.toUtf8();

// What is stored in an amount field that is no number; bytes as the SQL literal that spells them.
QString storedAmountText(const platform::StatementRow& r, int f, bool isNumber)
{
    // The null text, unlike an empty one, tells the grid's rows to keep the figure they would show
    // anyway.
    if (isNumber || r.isNull(f))
        return QString();
    // The bytes 61 0F come out as X'610F'; toHex writes small letters, hence the toUpper.
    if (r.type(f) == Type::Blob)
        return QStringLiteral("X'") + QString::fromLatin1(r.value(f).toByteArray().toHex().toUpper())
               + QLatin1Char('\'');
    // a stored number beyond the largest amount: its figure, as the grid writes figures
    if (r.type(f) == Type::Float || r.type(f) == Type::Integer)
        if (const QString figure = model::beyondAmountText(r.value(f).toDouble()); !figure.isEmpty())
            return figure;
    return r.text(f);
}
} // namespace

RecordReader::RecordReader(QVector<lineRecord>& lines, const model::ClassificationModel& kinds, int count,
                           const Purpose& purpose)
    : m_lines(lines), m_count(count), m_purpose(purpose), m_cache(kinds),
      m_noColour(kinds.colorNames.isEmpty() ? QString() : kinds.colorNames.last())
{
    auto& records = m_read.records;
    records.inMemoryOrder = purpose.inMemoryOrder;
    records.secondCopyOfBadLines = purpose.secondCopyOfBadLines;
    records.records.reserve(size_t(count));
    platform::prepareLargeFill(records.records.data(), size_t(count) * sizeof(ReadRecord));
    if (purpose.inMemoryOrder)
        records.orderKeys.reserve(count);
}

void RecordReader::reportProgress(qint64 every, ProgressSink sink)
{
    // The count of kept lines is read when the sink is called, not now, so the sink gets the count
    // at that moment.
    m_progress = model::Progress(m_count, [this, sink = std::move(sink)](int percent) {
        sink(percent, m_read.records.kept);
    }, every);
}

bool RecordReader::readRecord(const platform::StatementRow& r)
{
    RecordsRead& read = m_read.records;
    // Fields 0, 1, 2, 4, 5 and 6 are id, kind, date, detail, in and out. The key is added before
    // the kind is looked at, so keys and records stay in step, unknown kinds included. On a
    // refusal the lines already filled stay in the array, and the second read overwrites them from
    // the first entry on.
    if (read.inMemoryOrder && !read.orderKeys.add(r, 0, 1, 2, 4, 5, 6)) {
        read.inMemoryOrder = false;
        return false;
    }
    ReadRecord rec;
    rec.id = r.integer(0);   // every id is a whole number (checkLineIds)
    const bool memoIsNull = r.isNull(9);
    const QString memo = memoIsNull ? QString() : m_shared.of(r, 9);
    rec.unsaved = !memoIsNull && model::hasUnsavedPrefix(memo);
    rec.date = dateOf(r);
    const bool zeeText = r.type(8) == Type::Text;
    rec.zee = zeeText && r.utf8(8) == QByteArrayView(kZeeUtf8);
    rec.coord0 = zeeText && r.utf8(8) == QByteArrayView("coord0");

    const Amounts amounts{r.storedAgorot(5), r.storedAgorot(6)};
    // Relies on dateOf having just run for this record, and stands before the test of the kind so
    // that lines of an unknown kind count too.
    if (!m_lastDateValid || !amounts.in || !amounts.out)
        m_read.lineWithoutDateOrAmount = true;

    const QString kind = r.isNull(1) ? QString() : m_shared.of(r, 1);
    if (r.isNull(1) || !m_cache.isCategory(kind)) {
        rec.unknown = int(read.unknownKinds.size());
        read.unknownKinds.push_back({r.value(0), r.value(1)});
        read.records.push_back(rec);
        return true;
    }
    fillLine(r, rec, kind, memoIsNull ? nullptr : &memo, amounts);
    read.records.push_back(rec);
    // Raised only after fillLine, which uses the old value as the index of the entry it writes.
    ++read.kept;
    m_progress.step(qint64(read.records.size()));
    return true;
}

QDate RecordReader::dateOf(const platform::StatementRow& r)
{
    // Equal date texts in a row are parsed once. A value that is not text gives emptyDate and
    // clears the remembered text, so the next text is parsed afresh.
    if (r.type(2) != Type::Text) {
        m_lastDate = emptyDate;
        m_lastDateValid = false;
        m_lastDateText.clear();
    } else if (const QByteArrayView t = r.utf8(2); t != m_lastDateText || m_lastDateText.isNull()) {
        const QDate d = r.storedDate(2);
        m_lastDateValid = d.isValid();
        m_lastDate = d.isValid() ? d : emptyDate;
        // A null m_lastDateText means that no text has been parsed yet. An empty stored text must
        // therefore be kept as empty but not null, or each further empty one would be parsed
        // again.
        m_lastDateText = t.toByteArray();
        if (m_lastDateText.isNull())
            m_lastDateText = QByteArray("");
    }
    return m_lastDate;
}

void RecordReader::fillLine(const platform::StatementRow& r, ReadRecord& rec, const QString& kind,
                            const QString* memo, const Amounts& amounts)
{
    const int kept = m_read.records.kept;
    // One new entry is enough, as kept grows by one at a time. The reference below is taken after
    // it because growing may move the array.
    if (kept >= m_lines.size())
        m_lines.emplace_back();
    lineRecord& L = m_lines[kept];
    rec.line = kept;
    L.isPainted = false;
    L.id = rec.id;
    L.kind = kind;
    L.Date = rec.date;
    // Comes before the confirm and detail calls, which are not given the id themselves.
    m_reloaded.moveTo(rec.id);
    L.confirm = m_reloaded.confirm(r, 3);
    if (L.confirm.isEmpty()) {
        // The line gets the single space at once; the flag lets writeRepairs store the same space
        // in the file.
        rec.blankReference = true;
        L.confirm = QStringLiteral(" ");
    }
    L.detail = m_reloaded.detail(r, 4);
    // An amount that could not be read as a number counts as 0 here; its stored text is kept
    // apart, and only for the second copy.
    L.In = model::reallyConvNum(model::fromAgorot(amounts.in.value_or(0)), m_purpose.convFactor);
    L.out = model::reallyConvNum(model::fromAgorot(amounts.out.value_or(0)), m_purpose.convFactor);
    // A Null amount is not marked: it has no stored text to show.
    L.inIsNoNumber = m_purpose.secondCopyOfBadLines && !amounts.in && !r.isNull(5);
    L.outIsNoNumber = m_purpose.secondCopyOfBadLines && !amounts.out && !r.isNull(6);
    if (L.inIsNoNumber || L.outIsNoNumber)
        m_read.storedAmountTexts.insert(rec.id, {storedAmountText(r, 5, amounts.in.has_value()),
                                                 storedAmountText(r, 6, amounts.out.has_value())});
    L.Type = r.isNull(7) ? QString() : m_cache.typeName(r.toInt(7));
    L.balance = 0;
    // Without the prefix here, as writeRepairs cuts the first eight characters of the stored memo.
    // A Null memo takes the last colour name instead.
    L.Memo = !memo ? m_noColour : rec.unsaved ? m_shared.of(model::stripUnsavedPrefix(*memo)) : *memo;
    // A value not stored as an integer goes through QVariant: the text "1" gives true, "abc" gives
    // false.
    L.isTzefi = r.type(11) == Type::Integer ? r.integer(11) != 0
                                            : !r.isNull(11) && r.value(11).toLongLong() != 0;
    L.relate = qint16(r.toInt(10));
}

LinesRead RecordReader::finish()
{
    m_reloaded.forget();
    m_progress.finish();
    // Moves the result out, so this is called once, after the last record.
    return std::move(m_read);
}

} // namespace startup::detail
