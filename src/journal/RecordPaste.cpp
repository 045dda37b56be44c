#include "journal/RecordPaste.h"

#include "platform/db/DbError.h"
#include "platform/db/DbQuery.h"
#include "platform/db/ValueText.h"

#include <QLocale>

namespace {

QString Counted(int n, const char* one, const char* few, const char* many)
{
    const int tens = n % 100;
    const int units = n % 10;
    const char* word = many;
    if (units == 1 && tens != 11)
        word = one;
    else if (units >= 2 && units <= 4 && (tens < 12 || tens > 14))
        word = few;
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(word));
}

// A pasted value can be a whole page; the message shows its beginning.
QString Quoted(const QString& value)
{
    constexpr int kShown = 60;
    return value.size() <= kShown ? value : value.left(kShown) + QStringLiteral("…");
}

QString LeftOutMessage(int rows, int cols)
{
    QStringList parts;
    if (rows > 0)
        parts << Counted(rows, "строка", "строки", "строк");
    if (cols > 0)
        parts << Counted(cols, "столбец", "столбца", "столбцов");
    return QStringLiteral("Не поместились в запись и не вставлены: %1 скопированной таблицы.")
        .arg(parts.join(QStringLiteral(" и ")));
}

} // namespace

TPasteBlock ReadPasteBlock(const QByteArray& html, const QString& text)
{
    // A spreadsheet's own bounds; a row span that wide must not make the reader's bookkeeping
    // grow past what any sheet could hold.
    constexpr qint32 kMaxCols = 16384;
    constexpr qint32 kMaxRows = 1 << 24;
    TPasteBlock block;
    block.Cells = ReadPastedCells(html, text, 0, 0, true, kMaxCols, kMaxRows);
    for (const TPastedCell& cell : block.Cells) {
        block.RowCount = std::max(block.RowCount, cell.Row + 1);
        block.ColCount = std::max(block.ColCount, cell.Col + 1);
    }
    return block;
}

TPastePlan SpreadPaste(const TPasteBlock& block, TPasteDirection direction, int targetCount)
{
    TPastePlan plan;
    // Lines counted once each, however many of their cells were left out.
    std::vector<bool> leftLine(size_t(direction == pdDown ? block.RowCount : block.ColCount));
    std::vector<bool> leftCross(size_t(direction == pdDown ? block.ColCount : block.RowCount));
    for (const TPastedCell& cell : block.Cells) {
        const int along = direction == pdDown ? cell.Row : cell.Col;
        const int across = direction == pdDown ? cell.Col : cell.Row;
        if (along >= targetCount && !leftLine[size_t(along)]) {
            leftLine[size_t(along)] = true;
            ++plan.LeftLines;
        }
        if (across > 0 && !leftCross[size_t(across)]) {
            leftCross[size_t(across)] = true;
            ++plan.LeftCross;
        }
        if (along < targetCount && across == 0)
            plan.Values.emplace_back(along, cell.Text);
    }
    return plan;
}

TRecordPasteResult PasteIntoRecord(TDbQuery& query, const std::vector<int>& fields,
    const TPasteBlock& block, TPasteDirection direction)
{
    TRecordPasteResult result;
    if (!query.Active() || fields.empty())
        return result;
    const TPastePlan plan = SpreadPaste(block, direction, int(fields.size()));
    // Every value is read as its field will read it before any is written, so that a refused
    // one leaves the record as the user had it.
    for (const auto& [target, text] : plan.Values) {
        const TDbField& field = query.Field(fields[size_t(target)]);
        QVariant value;
        QString error;
        if (!ValueText::Parse(text, field.DataType(), QLocale(), &value, &error)) {
            // The field's own words name the value; a long one is shown by its beginning.
            error.replace(
                QStringLiteral("«%1»").arg(text), QStringLiteral("«%1»").arg(Quoted(text)));
            result.Message = QStringLiteral("Вставка не выполнена. Поле «%1»: %2")
                                 .arg(field.DisplayLabel(), error);
            return result;
        }
    }
    if (!plan.Values.empty()) {
        const bool wasBrowsing = query.State() == dsBrowse;
        query.Edit();
        try {
            for (const auto& [target, text] : plan.Values)
                query.Field(fields[size_t(target)]).SetAsWideString(text);
        } catch (const EDatabaseError&) {
            // Half a paste is worse than none.
            if (wasBrowsing)
                query.Cancel();
            throw;
        }
        result.Written = true;
    }
    const int leftRows = direction == pdDown ? plan.LeftLines : plan.LeftCross;
    const int leftCols = direction == pdDown ? plan.LeftCross : plan.LeftLines;
    if (leftRows > 0 || leftCols > 0)
        result.Message = LeftOutMessage(leftRows, leftCols);
    return result;
}
