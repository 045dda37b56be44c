#include "journal/JournalQuery.h"

#include "journal/Journal.h"
#include "platform/db/DbError.h"
#include "platform/db/SearchFold.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/db/ValueText.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

namespace {

// The locale's short date as a PostgreSQL to_char picture, so the server shows a date the
// way the table does.
QString PostgresDatePicture()
{
    const QString f = QLocale().dateFormat(QLocale::ShortFormat);
    QString out;
    for (int i = 0; i < f.size();) {
        const QChar c = f[i];
        int n = 1;
        while (i + n < f.size() && f[i + n] == c)
            ++n;
        if (c == u'd')
            out += n == 1 ? QStringLiteral("FMDD") : QStringLiteral("DD");
        else if (c == u'M')
            out += n == 1 ? QStringLiteral("FMMM") : QStringLiteral("MM");
        else if (c == u'y')
            out += n <= 2 ? QStringLiteral("YY") : QStringLiteral("YYYY");
        else
            out += QStringLiteral("\"%1\"").arg(QString(n, c));
        i += n;
    }
    return out;
}

// The server's matcher costs each record time in proportion to the expression, so a long
// search is preceded by a short one that the long one implies: a piece of its longest run of
// characters between wildcards. Most records fail the short one and never meet the long.
// Empty when the search is short enough as it is.
QString LeadingPiece(const QString& search)
{
    constexpr int kPiece = 16;
    if (search.size() <= kPiece)
        return QString();
    qsizetype bestFrom = 0, bestLength = 0, from = 0;
    for (qsizetype i = 0; i <= search.size(); ++i) {
        if (i < search.size() && search[i] != u'%' && search[i] != u'_')
            continue;
        if (i - from > bestLength)
            bestFrom = from, bestLength = i - from;
        from = i + 1;
    }
    return search.mid(bestFrom, std::min<qsizetype>(bestLength, kPiece));
}

// The server reads the expression a pattern becomes in time that grows with the square of
// its length when its letters are classes of characters, and refuses one of tens of
// thousands of characters as too complex. Up to the first limit the classes are kept, as
// they need no change of the records' text; up to the second the text is translated to the
// pattern's letters and matched by like (linear for the server, but the translation costs
// each record it reaches); a longer text is not sent at all.
constexpr qsizetype kClassPatternLimit = 1000;
constexpr qsizetype kServerPatternLimit = 100000;
// Each "%" of the expression costs the server's matcher about as much again for every
// record, so a pattern of many of them goes the way of a long one.
constexpr qsizetype kClassRunLimit = 16;

enum TServerPattern { spClasses, spTranslated, spTooLong };

TServerPattern ServerPatternOf(const QString& likeValue)
{
    const QString normalized = NormalizedLikeWildcards(likeValue);
    // Less the "%" at either end of the user's text.
    const qsizetype n = normalized.toUcs4().size() - 2;
    return n > kServerPatternLimit ? spTooLong
        : n <= kClassPatternLimit && normalized.count(u'%') <= kClassRunLimit ? spClasses
                                                                           : spTranslated;
}

// The parameters of one pattern on the server are named after it, with these endings.
const QLatin1String kPieceSuffix("piece");
const QLatin1String kFromSuffix("from");
const QLatin1String kToSuffix("to");

} // namespace

QStringList TJournalQueryBuilder::SortItems()
{
    return { QStringLiteral("Сортировать ..."), QStringLiteral("по номеру истории"),
             QStringLiteral("по дате анализа"), QStringLiteral("по дате поступления"),
             QStringLiteral("по дате отбора") };
}

void TJournalQueryBuilder::SetSortItem(int index, bool reverse)
{
    const QString d = reverse ? QStringLiteral("DESC") : QString();
    static const char* const columns[] = { nullptr, "OBJ_NUM", "AN_DATE", "OBJ_DELIVD", "OBJ_GETD" };
    fOrderTerms.clear();
    if (index < 1 || index > 4) {
        fOrderClause.clear();
        return;
    }
    const QString column = QLatin1String(columns[index]);
    fOrderTerms.push_back({ column, reverse });
    if (index == 1) {
        fOrderClause = QStringLiteral("order by OBJ_NUM ") + d;
        return;
    }
    fOrderTerms.push_back({ QStringLiteral("OBJ_NUM"), false });
    fOrderClause = QStringLiteral("order by ") + column + u' ' + d + QStringLiteral(",OBJ_NUM");
}

void TJournalQueryBuilder::SetTitleSort(const QString& fieldName, bool reverse)
{
    fOrderTerms = { { fieldName, reverse } };
    fOrderClause = QStringLiteral(" order by ") + Identifier(fieldName)
        + (reverse ? QStringLiteral(" DESC") : QString());
}

// The embedded database sorts empty values before all others and the server after them;
// the server is told to sort them as the embedded journal does, so that a sort shows the
// same order on both.
QString TJournalQueryBuilder::OrderText() const
{
    if (fDialect != sdPostgres || fOrderTerms.empty())
        return fOrderClause;
    QStringList terms;
    for (const TOrderTerm& t : fOrderTerms)
        terms << Identifier(t.Name)
                + (t.Descending ? QStringLiteral(" DESC nulls last") : QStringLiteral(" nulls first"));
    return QStringLiteral("order by ") + terms.join(u',');
}

QString TJournalQueryBuilder::Identifier(const QString& name) const
{
    return SqlIdentifier(name, fDialect);
}

QString TJournalQueryBuilder::Joiner() const
{
    return fDialect == sdAccess ? QStringLiteral("&' '&") : QStringLiteral("||' '||");
}

// "text like pattern" as the embedded journal matches it. The server gets the pattern as
// a regular expression in which each letter stands for all the characters that fold into
// it (see BindParams): lowering and translating every record's text cost more than half a
// search, and lower() folds only what the database's locale knows, nothing beyond ASCII
// under "C".
QString TJournalQueryBuilder::Matches(const QString& text, const QString& pattern) const
{
    if (fDialect != sdPostgres)
        return text + QStringLiteral(" like ") + pattern;
    return text + QStringLiteral(" ~ ") + pattern;
}

// The condition that text matches the like value bound to the parameter. On the server a long
// search is preceded by a short one it implies, a piece of its longest literal run: most
// records fail the short one and never meet the long. A pattern too long for the server is
// refused before it is sent, in words the user can act on.
QString TJournalQueryBuilder::ServerMatches(
    const QString& text, const QString& param, const QString& likeValue) const
{
    QString condition;
    switch (ServerPatternOf(likeValue)) {
    case spClasses:
        condition = Matches(text, param);
        break;
    case spTranslated:
        condition = QStringLiteral(
            "char_length(%1)>=%2 and translate(%1,%3%4,%3%5) like %3 escape ''")
                        .arg(text)
                        .arg(LikeMinimumLength(likeValue))
                        .arg(param, kFromSuffix, kToSuffix);
        break;
    case spTooLong:
        throw EDatabaseError(
            QStringLiteral("Текст поиска длиннее %1 знаков: это слишком длинный текст для "
                           "поиска на сервере журнала. Сократите его.")
                .arg(QLocale().toString(kServerPatternLimit)));
    }
    const QString inner = likeValue.mid(1, likeValue.size() - 2);
    if (LeadingPiece(inner).isEmpty())
        return condition;
    return QStringLiteral("(%1 and %2)").arg(Matches(text, param + kPieceSuffix), condition);
}

// The field as the user reads it, for matching with like.
QString TJournalQueryBuilder::MatchTerm(const TQueryField& field) const
{
    const QString f = Identifier(field.Name);
    switch (fDialect) {
    case sdSqlite:
        return field.Date ? QStringLiteral("vsk_datetext(%1)").arg(f) : f;
    case sdPostgres:
        // A plain date is formatted as a timestamp without a zone: to_char of a date makes
        // a timestamp in the session's zone, looked up for every value, for the same day.
        if (!field.Date)
            return f + QStringLiteral("::text");
        return QStringLiteral("to_char(%1%2,'%3')")
            .arg(f, field.DayOnly ? QStringLiteral("::timestamp") : QString(),
                PostgresDatePicture());
    default:
        return f;
    }
}

// One link of the search chain: "&" of the original treats null as empty, "||" does not, so
// every link is made null-safe or one empty field would hide the whole record.
QString TJournalQueryBuilder::SearchTerm(const TQueryField& field) const
{
    if (fDialect == sdAccess)
        return Identifier(field.Name);
    QString term = MatchTerm(field);
    // A number is searched for as the table shows it, with the locale's decimal separator,
    // as a date is; the database writes a point. Filters keep the database's own text.
    const QString point = QLocale().decimalPoint();
    if (field.Numeric && !field.Date && point != u"." && point != u"'"
        && (fDialect == sdPostgres || fDialect == sdSqliteOdbc))
        term = QStringLiteral("replace(%1,'.','%2')").arg(term, point);
    return QStringLiteral("coalesce(%1,'')").arg(term);
}

std::vector<TQueryField> TJournalQueryBuilder::FieldsOf(const TDbQuery& query)
{
    std::vector<TQueryField> fields;
    if (!query.Active())
        return fields;
    for (int i = 0; i < query.FieldCount(); ++i) {
        const TDbField& f = query.Field(i);
        fields.push_back({ f.FieldName(), f.IsNumeric(), f.IsDate(), f.DataType() == ftDate,
            f.DisplayLabel(), f.DataType() == ftCurrency || f.DataType() == ftBCD });
    }
    return fields;
}

QString TJournalQueryBuilder::Build(const TQueryInputs& inputs,
                                        const std::vector<TQueryField>& fields) const
{
    QString text = TJournal::InitialSQL();

    QString search;
    if (inputs.SearchText != SearchPlaceholder()) {
        // On the embedded database one call joins and matches the values, told which of
        // them are dates; a function takes at most 127 arguments, so a table wider than that
        // falls back to the chain.
        if (fDialect == sdSqlite && !fields.empty() && fields.size() <= 120) {
            QString kinds;
            QStringList values;
            for (const TQueryField& f : fields) {
                kinds += f.Date ? u'd' : u'.';
                values << Identifier(f.Name);
            }
            search = QStringLiteral("vsk_joinlike(:par1,'%1',%2)").arg(kinds, values.join(u','));
        } else if (fDialect == sdPostgres && !fields.empty()) {
            // concat_ws makes the record's text in one pass, where each || of a chain copies
            // all that is joined so far. It takes at most 100 arguments: wider tables join
            // groups of 99 values.
            QStringList groups, group;
            for (size_t i = 0; i < fields.size(); ++i) {
                group << SearchTerm(fields[i]);
                if (group.size() == 99 || i + 1 == fields.size()) {
                    groups << QStringLiteral("concat_ws(' ',%1)").arg(group.join(u','));
                    group.clear();
                }
            }
            const QString text = groups.size() == 1
                ? groups.front()
                : QStringLiteral("concat_ws(' ',%1)").arg(groups.join(u','));
            search = ServerMatches(
                text, QStringLiteral(":par1"), u'%' + inputs.SearchText + u'%');
        } else {
            QStringList chain;
            for (const TQueryField& f : fields)
                chain << SearchTerm(f);
            search = Matches(QStringLiteral("(") + chain.join(Joiner()) + u')',
                QStringLiteral(":par1"));
        }
    }

    QString list;
    auto add = [&](const QString& condition) {
        list = list.isEmpty() ? condition : list + QStringLiteral(" and ") + condition;
    };
    for (int r = 1; r <= inputs.FilterRowCount; ++r) {
        const QString v = inputs.FilterValue ? inputs.FilterValue(r) : QString();
        if (v.isEmpty())
            continue;
        if (r - 1 >= int(fields.size()))
            throw EDatabaseError(
                QStringLiteral("Индекс поля вне допустимого диапазона: %1").arg(r - 1));
        const TQueryField& field = fields[r - 1];
        if (field.Date && v.contains(QLatin1String(".."))) {
            add(DateRange(field, v));
            continue;
        }
        if (!field.Numeric || !v.contains(QLatin1String(".."))) {
            const QString param = QStringLiteral(":par_%1").arg(r);
            const QString term = MatchTerm(field);
            add(u'('
                + (fDialect == sdPostgres && ServerPatternOf(u'%' + v + u'%') != spClasses
                          ? ServerMatches(term, param, u'%' + v + u'%')
                          : Matches(term, param))
                + u')');
            continue;
        }
        const QStringList parts = v.split(QStringLiteral(".."));
        bool hasLower = false, hasUpper = false;
        const double lower = ValueText::ParseNumber(parts.value(0), QLocale(), &hasLower);
        const double upper = ValueText::ParseNumber(parts.value(1), QLocale(), &hasUpper);
        const QString f = Identifier(field.Name);
        QString lo = QString::number(lower, 'f', 2);
        QString hi = QString::number(upper, 'f', 2);
        if (field.Exact && (fDialect == sdSqlite || fDialect == sdSqliteOdbc)) {
            lo = QStringLiteral("cast(%1 as real)").arg(lo);
            hi = QStringLiteral("cast(%1 as real)").arg(hi);
        }
        if (hasLower && hasUpper)
            add(QStringLiteral("((%1>=%2) and (%1<=%3))").arg(f, lo, hi));
        else if (hasLower)
            add(QStringLiteral("(%1>=%2)").arg(f, lo));
        else if (hasUpper)
            add(QStringLiteral("(%1<=%2)").arg(f, hi));
    }

    if (!search.isEmpty() || !list.isEmpty())
        text += QStringLiteral(" where ");
    if (!search.isEmpty()) {
        text += search;
        if (!list.isEmpty())
            text += QStringLiteral(" and ") + list;
    } else {
        text += list;
    }
    const QString order = OrderText();
    if (!order.isEmpty())
        text += u' ' + order;
    return text;
}

QString TJournalQueryBuilder::DateRange(const TQueryField& field, const QString& range) const
{
    const QString label = field.Label.isEmpty() ? field.Name : field.Label;
    const QString picture = ValueText::DatePicture(QLocale().dateFormat(QLocale::ShortFormat));
    const QStringList parts = range.split(QStringLiteral(".."));
    const QString from = parts.value(0).trimmed();
    const QString to = parts.value(1).trimmed();
    if (parts.size() > 2 || (from.isEmpty() && to.isEmpty()))
        throw EDatabaseError(QStringLiteral("Диапазон дат «%1» в поле «%2» не понят: он пишется "
                                            "как %3..%3, %3.. или ..%3.")
                                 .arg(range, label, picture));
    // Dates are read as the form reads them; a day without a time of day takes in the whole
    // day, so the upper end is the start of the next day, not reached.
    auto bound = [&](const QString& text) {
        bool ok = false;
        const QDateTime moment = ValueText::ParseDateTime(text, QLocale(), &ok);
        if (!ok)
            throw EDatabaseError(QStringLiteral("«%1» в поле «%2» не является датой: ожидается "
                                                "дата в виде %3.")
                                     .arg(text, label, picture));
        return moment;
    };
    const QDateTime lower = from.isEmpty() ? QDateTime() : bound(from);
    QDateTime upper = to.isEmpty() ? QDateTime() : bound(to);
    const bool wholeDay = !to.contains(u':');
    if (upper.isValid() && wholeDay)
        upper = upper.addDays(1);
    if (lower.isValid() && upper.isValid() && (wholeDay ? upper <= lower : upper < lower))
        throw EDatabaseError(QStringLiteral("Диапазон дат «%1» в поле «%2»: вторая дата раньше "
                                            "первой.")
                                 .arg(range, label));
    const QString f = Identifier(field.Name);
    const QString below
        = QStringLiteral("(%1%2%3)").arg(f, wholeDay ? QStringLiteral("<") : QStringLiteral("<="),
            upper.isValid() ? DateLiteral(upper) : QString());
    const QString above = QStringLiteral("(%1>=%2)").arg(f, lower.isValid() ? DateLiteral(lower) : QString());
    if (lower.isValid() && upper.isValid())
        return u'(' + above + QStringLiteral(" and ") + below + u')';
    return lower.isValid() ? above : below;
}

// A moment written into the query text: read from a date the user typed, so it is always a
// well-formed date, in the form each database compares with its dates.
QString TJournalQueryBuilder::DateLiteral(const QDateTime& moment) const
{
    const bool midnight = moment.time() == QTime(0, 0);
    const QString iso = midnight ? moment.date().toString(Qt::ISODate)
                                 : moment.toString(u"yyyy-MM-dd HH:mm:ss");
    switch (fDialect) {
    case sdSqlite:
    case sdSqliteOdbc:
        // The embedded journal keeps dates as ISO text, which compares as the dates do.
        return u'\'' + iso + u'\'';
    case sdPostgres:
        return QStringLiteral("timestamp '%1'").arg(iso);
    case sdAccess:
        return u'#' + iso + u'#';
    default:
        return QStringLiteral("{ts '%1'}").arg(moment.toString(u"yyyy-MM-dd HH:mm:ss"));
    }
}

bool TJournalQueryBuilder::ParamValue(const QString& name, const TQueryInputs& inputs,
                                      QString* value)
{
    if (name == u"par1") {
        *value = u'%' + inputs.SearchText + u'%';
        return true;
    }
    const int underscore = name.indexOf(u'_');
    bool ok = false;
    const int row = underscore < 0 ? 0 : name.mid(underscore + 1).toInt(&ok);
    if (!ok)
        return false;
    *value = u'%' + (inputs.FilterValue ? inputs.FilterValue(row) : QString()) + u'%';
    return true;
}

void TJournalQueryBuilder::BindParams(TDbQuery& query, const TQueryInputs& inputs) const
{
    for (TDbParam& p : query.Params()) {
        QString value;
        if (fDialect != sdPostgres) {
            p.Value = ParamValue(p.Name, inputs, &value) ? QVariant(value) : QVariant();
            continue;
        }
        // The parameters of a pattern on the server: its own name for the expression, with
        // an ending for its piece and for the translation of the text.
        QString base = p.Name;
        QLatin1String suffix;
        for (const QLatin1String s : { kPieceSuffix, kFromSuffix, kToSuffix })
            if (p.Name.endsWith(s)) {
                base.chop(s.size());
                suffix = s;
                break;
            }
        if (!ParamValue(base, inputs, &value)) {
            p.Value = QVariant();
            continue;
        }
        if (suffix == kPieceSuffix) {
            p.Value = LikeAsFoldedRegex(u'%' + LeadingPiece(value.mid(1, value.size() - 2)) + u'%');
            continue;
        }
        if (ServerPatternOf(value) == spClasses) {
            p.Value = LikeAsFoldedRegex(value);
            continue;
        }
        const TFoldedLike folded = FoldedLikePattern(value);
        p.Value = suffix == kFromSuffix ? folded.From
            : suffix == kToSuffix       ? folded.To
                                        : folded.Pattern;
    }
}

void TJournalQueryBuilder::ApplyQuery(TJournal& journal, const TQueryInputs& inputs)
{
    fDialect = journal.Connection().Dialect();
    TDbQuery& tbl = journal.Query();
    const QString text = Build(inputs, FieldsOf(tbl));
    journal.WritePending();
    tbl.Close();
    tbl.SetSQL(text);
    BindParams(tbl, inputs);
    try {
        tbl.Open();
    } catch (const EDatabaseError& e) {
        // The patterns sent are kept within what the server takes; should it refuse one all
        // the same, the user hears what to change rather than the matcher's own words.
        if (fDialect == sdPostgres
            && (e.Message().contains(QLatin1String("regular expression"), Qt::CaseInsensitive)
                || e.Message().contains(QStringLiteral("регулярное выражение"), Qt::CaseInsensitive)))
            throw EDatabaseError(QStringLiteral("Поиск не выполнен: текст поиска или фильтра "
                                                "слишком длинный или сложный для сервера "
                                                "журнала. Сократите его или уберите часть "
                                                "знаков «%» и «_»."));
        throw;
    }
}

QString TJournalQueryBuilder::FullTable() const
{
    return TJournal::InitialSQL() + u' ' + OrderText();
}

void TJournalQueryBuilder::ApplyFullTable(TJournal& journal)
{
    fDialect = journal.Connection().Dialect();
    journal.Reopen(FullTable());
}
