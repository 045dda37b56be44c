/*
 * Converts between stored field values and the text a user reads or types, in the user's locale.
 * Display picks a path by field type: numbers with a picture go through FormatPicture, and dates
 * go through StoredDateTime (native variants, or ISO text read by ParseIsoDateTime) and then
 * DisplayDateTime. Going the other way, Parse calls ParseValue, which uses ParseNumber and
 * ParseDateTime. ParseValue returns an invalid QVariant both for blank input and for a failure, so
 * Parse uses IsBlank to tell the two apart. Messages and boolean words are in Russian.
 */
#include "platform/db/ValueText.h"

#include <QRegularExpression>
#include <cmath>

namespace ValueText {

namespace {

    // Turns grouping off, so numbers shown without a picture carry no group separators.
    QLocale Plain(const QLocale& locale)
    {
        QLocale l = locale;
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        return l;
    }

    QString GroupDigits(const QString& digits, const QLocale& locale)
    {
        QString out;
        const int n = digits.size();
        for (int i = 0; i < n; ++i) {
            // A separator goes before each digit whose count of remaining digits, itself included,
            // is a multiple of three. For "1234567" (n = 7), that is i = 1 and i = 4, which gives
            // 1,234,567.
            if (i > 0 && (n - i) % 3 == 0)
                out += locale.groupSeparator();
            out += digits[i];
        }
        return out;
    }

} // namespace

QString FormatPicture(double value, const QString& picture, const QLocale& locale)
{
    if (!std::isfinite(value))
        return Plain(locale).toString(value);
    // first and last bound the span of placeholder characters, and everything outside it is
    // literal. For "$#,##0.00 руб", the prefix is "$", the body is "#,##0.00" and the suffix is "
    // руб".
    int first = -1, last = -1;
    for (int i = 0; i < picture.size(); ++i) {
        const QChar c = picture[i];
        if (c == u'0' || c == u'#' || c == u'.' || c == u',') {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // A picture with no placeholder is returned as plain text, whatever the value.
    if (first < 0)
        return picture;
    const QString prefix = picture.left(first);
    const QString suffix = picture.mid(last + 1);
    const QString body = picture.mid(first, last - first + 1);
    const int point = body.indexOf(u'.');
    const QString intPart = point < 0 ? body : body.left(point);
    const QString fracPart = point < 0 ? QString() : body.mid(point + 1);
    // For "#,##0.0#": minInt is 1, fixedFrac is 1, maxFrac is 2 and grouped is true.
    const int minInt = intPart.count(u'0');
    const int fixedFrac = fracPart.count(u'0');
    const int maxFrac = fixedFrac + fracPart.count(u'#');
    const bool grouped = intPart.contains(u',');

    // Rounds to maxFrac digits without the sign, which is added back at the end. For -1234.5 with
    // "#,##0.0#", this gives "1234.50", the fraction is then trimmed to "5", and the result is
    // -1,234.5 in the locale's symbols.
    QString text = QString::number(std::fabs(value), 'f', maxFrac);
    QString intDigits = text.section(u'.', 0, 0);
    QString fracDigits = maxFrac > 0 ? text.section(u'.', 1, 1) : QString();
    while (fracDigits.size() > fixedFrac && fracDigits.endsWith(u'0'))
        fracDigits.chop(1);
    // With no '0' before the point, a zero integer part is dropped, so 0.5 with "#.##" gives ".5".
    if (intDigits == u"0" && minInt == 0)
        intDigits.clear();
    while (intDigits.size() < minInt)
        intDigits.prepend(u'0');
    // The sign is shown only when some printed digit is nonzero, so -0.001 with "0.00" gives
    // "0.00", not "-0.00".
    const bool negative = value < 0 && (intDigits.count(u'0') != intDigits.size()
                                        || fracDigits.count(u'0') != fracDigits.size());
    QString out = grouped ? GroupDigits(intDigits, locale) : intDigits;
    if (!fracDigits.isEmpty())
        out += locale.decimalPoint() + fracDigits;
    // Both parts can end up empty, as for 0 with "#.##", and "0" is then shown.
    if (out.isEmpty())
        out = QStringLiteral("0");
    return prefix + (negative ? locale.negativeSign() : QString()) + out + suffix;
}

namespace {

    // Reads "yyyy-MM-dd", "yyyy-MM-dd HH:mm[:ss[.zzz]]" or with a "T", the forms the embedded
    // database keeps, without the locale and time-zone machinery of a general parser: the
    // table and the search show thousands of dates a second.
    QDateTime ParseIsoDateTime(QStringView t)
    {
        // Reads count decimal digits starting at from, and fails if they run past the end or
        // include a non-digit.
        auto digits = [&](int from, int count, int* out) {
            if (from + count > t.size())
                return false;
            int v = 0;
            for (int i = from; i < from + count; ++i) {
                const char16_t c = t[i].unicode();
                if (c < u'0' || c > u'9')
                    return false;
                v = v * 10 + (c - u'0');
            }
            *out = v;
            return true;
        };
        int y, mo, d, h = 0, mi = 0, sec = 0, ms = 0;
        // The date sits at fixed positions: the year at 0–3, the month at 5–6 and the day at 8–9.
        // Any longer text must continue with a space or "T" followed by HH:mm.
        if (t.size() < 10 || t[4] != u'-' || t[7] != u'-' || !digits(0, 4, &y)
            || !digits(5, 2, &mo) || !digits(8, 2, &d))
            return {};
        if (t.size() > 10) {
            if ((t[10] != u' ' && t[10] != u'T') || t.size() < 16 || t[13] != u':'
                || !digits(11, 2, &h) || !digits(14, 2, &mi))
                return {};
            if (t.size() > 16) {
                if (t[16] != u':' || !digits(17, 2, &sec))
                    return {};
                if (t.size() > 19) {
                    // Reads one to three fraction digits and scales them to milliseconds. For
                    // ".5", t.size() - 20 is 1, so the loop multiplies twice and gives 500.
                    if (t[19] != u'.' || !digits(20, int(std::min<qsizetype>(3, t.size() - 20)), &ms))
                        return {};
                    for (qsizetype i = t.size() - 20; i < 3; ++i)
                        ms *= 10;
                    if (t.size() > 23)
                        return {};
                }
            }
        }
        const QDate date(y, mo, d);
        const QTime time(h, mi, sec, ms);
        // The QDate and QTime constructors check ranges, so "2023-02-30" or an hour of 25 give an
        // invalid result.
        if (!date.isValid() || !time.isValid())
            return {};
        // Kept in UTC so that no time-zone rules are consulted; only the date and the time of
        // day are ever read back.
        return QDateTime(date, time, Qt::UTC);
    }

} // namespace

QDateTime StoredDateTime(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0), Qt::UTC);
    case QMetaType::QTime:
        // A bare time is given the fixed date 1899-12-30 in UTC so that the QDateTime is valid;
        // only its time of day is read.
        return QDateTime(QDate(1899, 12, 30), value.toTime(), Qt::UTC);
    default:
        break;
    }
    // Any other variant is read as text, trimmed. Text that is not a date gives an invalid
    // QDateTime.
    return ParseIsoDateTime(QStringView(value.toString()).trimmed());
}

QString DisplayDateTime(const QDateTime& dt, TFieldType type, const QLocale& locale)
{
    const QTime t = dt.time();
    // Seconds are shown only when the seconds or the milliseconds are nonzero: 09:30:00 reads
    // "09:30" and 09:30:15 reads "09:30:15". Milliseconds are never shown.
    const QString time = t.second() != 0 || t.msec() != 0 ? locale.toString(t, u"HH:mm:ss")
                                                          : locale.toString(t, u"HH:mm");
    if (type == ftTime)
        return time;
    const QString date = locale.toString(dt.date(), QLocale::ShortFormat);
    // A date-time at midnight shows the date alone, so a date stored as a date-time reads like an
    // ftDate.
    if (t == QTime(0, 0))
        return date;
    return date + u' ' + time;
}

QString Display(const QVariant& value, TFieldType type, const QString& displayFormat,
                const QLocale& locale)
{
    if (value.isNull() || !value.isValid())
        return QString();
    const QLocale plain = Plain(locale);
    switch (type) {
    case ftInteger:
        if (!displayFormat.isEmpty())
            return FormatPicture(value.toDouble(), displayFormat, locale);
        return plain.toString(value.toLongLong());
    case ftFloat:
    case ftBCD: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            return value.toString();
        if (!displayFormat.isEmpty())
            return FormatPicture(d, displayFormat, locale);
        // Uses up to 15 significant digits with no grouping, so 0.1 reads "0.1".
        return plain.toString(d, 'g', 15);
    }
    case ftCurrency:
        // Currency without a format uses the picture "0.00", so 5 reads "5.00".
        return FormatPicture(value.toDouble(),
                             displayFormat.isEmpty() ? QStringLiteral("0.00") : displayFormat,
                             locale);
    case ftBoolean:
        // These are the same words ParseValue accepts back.
        return value.toBool() ? QStringLiteral("Да") : QStringLiteral("Нет");
    case ftDate:
    case ftDateTime:
    case ftTime: {
        const QDateTime dt = StoredDateTime(value);
        // Date text that cannot be read is shown exactly as stored.
        return dt.isValid() ? DisplayDateTime(dt, type, locale) : value.toString();
    }
    case ftBlob:
    case ftGraphic:
        return QStringLiteral("(двоичные данные)");
    default:
        return value.toString();
    }
}

double ParseNumber(const QString& text, const QLocale& locale, bool* ok)
{
    QString t = text.trimmed();
    // Removes spaces, U+00A0 and U+202F, so typed or pasted group separators do not block parsing,
    // as in "1 234,5".
    t.remove(u' ');
    t.remove(QChar(0x00A0));
    t.remove(QChar(0x202F));
    bool good = false;
    double d = locale.toDouble(t, &good);
    // As a fallback, commas become points and the C locale reads the text, so "1.5" is accepted
    // even where the decimal separator is a comma.
    if (!good) {
        QString c = t;
        c.replace(u',', u'.');
        d = QLocale::c().toDouble(c, &good);
    }
    // Infinities and NaN count as failures, and 0.0 is returned.
    if (good && !std::isfinite(d))
        good = false;
    if (ok)
        *ok = good;
    return good ? d : 0.0;
}

namespace {

    // The order of day, month and year in the locale's short date, e.g. "dmy" or "mdy".
    QString DateOrder(const QLocale& locale)
    {
        const QString f = locale.dateFormat(QLocale::ShortFormat);
        QString order;
        for (QChar c : f) {
            // Keeps only the first appearance of each letter, so "dd.MM.yyyy" gives "dmy".
            // Anything short of all three letters falls back to "dmy".
            const QChar k = c == u'd' ? u'd' : c == u'M' ? u'm' : c == u'y' ? u'y' : QChar();
            if (!k.isNull() && !order.contains(k))
                order += k;
        }
        return order.size() == 3 ? order : QStringLiteral("dmy");
    }

} // namespace

QDateTime ParseDateTime(const QString& text, const QLocale& locale, bool* ok)
{
    // Accepts three groups of 1–4 digits separated by ".", "/" or "-", optionally followed, after
    // a space or "T", by H:mm or H:mm:ss.
    static const QRegularExpression local(
        QStringLiteral(R"(^\s*(\d{1,4})[./-](\d{1,2})[./-](\d{1,4})(?:[\sT]+(\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)"));
    if (ok)
        *ok = false;
    const auto m = local.match(text);
    if (!m.hasMatch())
        return {};
    int parts[3] = { m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt() };
    int day, month, year;
    int yearDigits;
    // A four-digit first group is read as year-month-day whatever the locale, as in "2024-03-05".
    if (m.captured(1).size() == 4) { // ISO order
        year = parts[0], month = parts[1], day = parts[2];
        yearDigits = 4;
    } else {
        const QString order = DateOrder(locale);
        int d = order.indexOf(u'd'), mo = order.indexOf(u'm'), y = order.indexOf(u'y');
        // For "dmy", "5.3.24" gives day 5, month 3 and year 24. The year's capture index is its
        // position plus one.
        day = parts[d], month = parts[mo], year = parts[y];
        yearDigits = m.captured(y + 1).size();
        // A year of one or three digits, as in "5.3.202", is rejected.
        if (yearDigits != 2 && yearDigits != 4)
            return {};
    }
    if (yearDigits == 2)
        year += QDate::currentDate().year() / 100 * 100;
    const QDate date(year, month, day);
    if (!date.isValid())
        return {};
    QTime time(0, 0);
    if (m.hasCaptured(4)) {
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                     m.hasCaptured(6) ? m.captured(6).toInt() : 0);
        // Rejects an hour above 23, or minutes or seconds above 59.
        if (!time.isValid())
            return {};
    }
    if (ok)
        *ok = true;
    return QDateTime(date, time, Qt::UTC); // a wall-clock time: no DST gap may shift it
}

namespace {
    QVariant ParseValue(const QString& text, TFieldType type, const QLocale& locale,
                        QString* error);

    // Clearing a field stores null; blanks alone are a value only for texts.
    bool IsBlank(const QString& text, TFieldType type)
    {
        // For string and memo fields only empty text is blank, so "  " is stored as typed. For
        // other types, whitespace alone means null.
        return type == ftString || type == ftMemo ? text.isEmpty() : text.trimmed().isEmpty();
    }
} // namespace

QString DatePicture(const QString& format)
{
    // The letters a Russian form shows for a date: Д for the day, М for the month, Г for the
    // year; separators as the format has them.
    QString picture;
    picture.reserve(format.size());
    // Each d, M and y becomes its Cyrillic letter, and apostrophes, which quote text in Qt
    // formats, are dropped.
    for (const QChar c : format) {
        if (c == u'd')
            picture += u'Д';
        else if (c == u'M')
            picture += u'М';
        else if (c == u'y')
            picture += u'Г';
        else if (c != u'\'')
            picture += c;
    }
    return picture;
}

bool Parse(const QString& text, TFieldType type, const QLocale& locale, QVariant* out,
           QString* error)
{
    QVariant v = ParseValue(text, type, locale, error);
    // On failure *out keeps its old value. Blank input stores the invalid QVariant, that is, null.
    if (!v.isValid() && !IsBlank(text, type))
        return false;
    *out = v;
    return true;
}

namespace {

QVariant ParseValue(const QString& text, TFieldType type, const QLocale& locale, QString* error)
{
    if (IsBlank(text, type))
        return QVariant();
    auto fail = [&](const QString& what) {
        if (error)
            *error = QStringLiteral("«%1» не является допустимым значением: %2.").arg(text, what);
        return QVariant();
    };
    bool ok = false;
    switch (type) {
    case ftInteger: {
        const double d = ParseNumber(text, locale, &ok);
        if (!ok)
            return fail(QStringLiteral("ожидается целое число"));
        // Rejects fractions and magnitudes above 2^53, the largest range in which a double holds
        // every integer exactly: "1.5" and "1e16" both fail.
        if (d != std::floor(d) || std::fabs(d) > 9.007199254740992e15)
            return fail(QStringLiteral("ожидается целое число"));
        return QVariant(static_cast<qlonglong>(d));
    }
    case ftFloat:
    case ftCurrency:
    case ftBCD: {
        const double d = ParseNumber(text, locale, &ok);
        if (!ok)
            return fail(QStringLiteral("ожидается число"));
        return QVariant(d);
    }
    case ftBoolean: {
        // Russian or English words, or 1 and 0, with case and surrounding blanks ignored.
        const QString t = text.trimmed().toLower();
        if (t == u"да" || t == u"1" || t == u"true" || t == u"истина")
            return QVariant(true);
        if (t == u"нет" || t == u"0" || t == u"false" || t == u"ложь")
            return QVariant(false);
        return fail(QStringLiteral("ожидается «Да» или «Нет»"));
    }
    case ftDate:
    case ftDateTime: {
        const QDateTime dt = ParseDateTime(text, locale, &ok);
        if (!ok)
            return fail(QStringLiteral("ожидается дата в виде %1")
                            .arg(DatePicture(locale.dateFormat(QLocale::ShortFormat))));
        // For ftDate, any typed time is dropped.
        if (type == ftDate)
            return QVariant(dt.date());
        return QVariant(dt);
    }
    case ftTime: {
        // "H" takes one or two digits but "mm" needs two, so "9:05" is accepted and "9:5" is not.
        QTime t = QTime::fromString(text.trimmed(), u"H:mm:ss");
        if (!t.isValid())
            t = QTime::fromString(text.trimmed(), u"H:mm");
        if (!t.isValid())
            return fail(QStringLiteral("ожидается время в виде чч:мм"));
        return QVariant(t);
    }
    case ftBlob:
    case ftGraphic:
        return fail(QStringLiteral("двоичные данные не вводятся с клавиатуры"));
    default:
        // Other types keep the text as typed, untrimmed.
        return QVariant(text);
    }
}

} // namespace

} // namespace ValueText
