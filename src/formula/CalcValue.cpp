/*
 * Builds and reads tagged calculation values, parses cell text into numbers and writes any value
 * as its display text. Error and Array make the out-of-line kinds, and Array flattens nested items
 * when it is made. The accessors fall back to shared empty objects for a value of another kind.
 * Natural tries the two parsers in turn. ValueText and AppendValueText share digit writers that
 * fill a fixed char16_t buffer, and the float writer puts in the formula decimal separator.
 */
#include "formula/CalcValue.h"

#include "formula/FormulaSeparators.h"

#include <charconv>
#include <cmath>
#include <limits>

TCalcValue TCalcValue::Error(qint32 Code)
{
    TCalcValue V(vkError);
    // The code is kept in fInt, the member the union gives every kind other than text, array and
    // float.
    V.fInt = Code;
    return V;
}

TCalcValue TCalcValue::Array(TCalcArray Items)
{
    // Arrays are kept flat, which the value text would do anyway: a chain of
    // "@" then never builds a nesting that reading or freeing must recurse
    // through, and a single array item is shared rather than copied.
    if (Items.size() == 1 && Items.front().fKind == vkArray)
        return Items.front();
    // Flattens one level: items 1, [2,3], 4 give 1,2,3,4.
    bool Nested = false;
    for (const TCalcValue& Item : Items)
        Nested = Nested || Item.fKind == vkArray;
    if (Nested) {
        TCalcArray Flat;
        for (TCalcValue& Item : Items) {
            // Array items are constant, so a nested array's items are copied, while plain items
            // are moved out of Items, which is replaced right after.
            if (Item.fKind == vkArray)
                Flat.insert(Flat.end(), Item.AsArray().begin(), Item.AsArray().end());
            else
                Flat.push_back(std::move(Item));
        }
        Items = std::move(Flat);
    }
    TCalcValue V(vkArray);
    // Copies of this value share the one constant vector instead of copying its items.
    V.fArray = std::make_shared<const TCalcArray>(std::move(Items));
    return V;
}

const TCalcArray& TCalcValue::AsArray() const
{
    // The static empty array gives a reference that outlives the call for any kind; an array value
    // whose pointer is null reads as empty too.
    static const TCalcArray None;
    return fKind == vkArray && fArray ? *fArray : None;
}

const QString& TCalcValue::AsText() const
{
    static const QString None;
    return fKind == vkText ? fText : None;
}

namespace {

bool IsSpace(QChar C) { return C == u' ' || C == u'\t' || C == u'\n' || C == u'\r'; }

// Strips only space, tab, CR and LF from both ends; any other whitespace stays and makes a parse
// fail.
QStringView Trimmed(QStringView S)
{
    qsizetype B = 0;
    qsizetype E = S.size();
    while (B < E && IsSpace(S[B]))
        ++B;
    while (E > B && IsSpace(S[E - 1]))
        --E;
    return S.sliced(B, E - B);
}

bool IsDigit(QChar C) { return C >= u'0' && C <= u'9'; }

}

bool ParseInteger32(QStringView S, qint32& Value)
{
    S = Trimmed(S);
    qsizetype P = 0;
    bool Negative = false;
    if (P < S.size() && (S[P] == u'+' || S[P] == u'-'))
        Negative = S[P++] == u'-';
    if (P == S.size())
        return false;
    // Accumulated in 64 bits and stopped just past 2147483648, the magnitude of qint32's minimum:
    // "-2147483648" passes, while "2147483648" is refused once the sign is applied.
    qint64 N = 0;
    for (; P < S.size(); ++P) {
        if (!IsDigit(S[P]))
            return false;
        N = N * 10 + (S[P].unicode() - u'0');
        if (N > qint64(std::numeric_limits<qint32>::max()) + 1)
            return false;
    }
    N = Negative ? -N : N;
    if (N > std::numeric_limits<qint32>::max())
        return false;
    Value = qint32(N);
    return true;
}

bool ParseFloat(QStringView S, double& Value)
{
    S = Trimmed(S);
    // Only the plain decimal form is a number here: no "INF", "NaN" or hex,
    // which a general conversion routine would also accept.
    char Buffer[128];
    // Each input character adds at most one character to Buffer, so an input shorter than the
    // buffer cannot overrun it.
    if (S.isEmpty() || S.size() >= qsizetype(sizeof Buffer))
        return false;
    // Only the formula's decimal separator counts: with ',' as the separator, "1,5" gives 1.5 and
    // "1.5" fails.
    const QChar Decimal = FormulaSeparators().Decimal;
    qsizetype P = 0;
    int N = 0;
    auto Put = [&](char C) { Buffer[N++] = C; };
    if (S[P] == u'+' || S[P] == u'-') {
        if (S[P] == u'-')
            Put('-');
        ++P;
    }
    // Digits are counted on both sides of the separator, so ".5" and "5." are numbers but a lone
    // separator is not.
    int Digits = 0;
    for (; P < S.size() && IsDigit(S[P]); ++P, ++Digits)
        Put(char(S[P].unicode()));
    if (P < S.size() && S[P] == Decimal) {
        Put('.');
        for (++P; P < S.size() && IsDigit(S[P]); ++P, ++Digits)
            Put(char(S[P].unicode()));
    }
    if (Digits == 0)
        return false;
    // An exponent needs a digit: "1e" and "1e+" fail rather than read as 1.
    if (P < S.size() && (S[P] == u'e' || S[P] == u'E')) {
        Put('e');
        ++P;
        if (P < S.size() && (S[P] == u'+' || S[P] == u'-'))
            Put(char(S[P++].unicode()));
        int ExpDigits = 0;
        for (; P < S.size() && IsDigit(S[P]); ++P, ++ExpDigits)
            Put(char(S[P].unicode()));
        if (ExpDigits == 0)
            return false;
    }
    if (P != S.size())
        return false;
    double D = 0;
    // from_chars reads the rebuilt ASCII text with '.' whatever the C locale is; an out-of-range
    // text such as "1e999" reports an error and fails.
    const auto [End, Ec] = std::from_chars(Buffer, Buffer + N, D);
    if (Ec != std::errc() || End != Buffer + N)
        return false;
    Value = D;
    return true;
}

TCalcValue TCalcValue::Natural() const
{
    switch (fKind) {
    case vkBoolean:
    case vkInt8:
    case vkInt32:
    case vkInt64:
    case vkFloat:
        return *this;
    case vkText: {
        // The integer test comes first, so "42" becomes Int32, and a whole number beyond 32 bits
        // such as "3000000000" becomes a float.
        qint32 I = 0;
        if (ParseInteger32(fText, I))
            return Int32(I);
        double D = 0;
        if (ParseFloat(fText, D))
            return Float(D);
        const QStringView T = Trimmed(fText);
        if (T.compare(u"true", Qt::CaseInsensitive) == 0)
            return Boolean(true);
        if (T.compare(u"false", Qt::CaseInsensitive) == 0)
            return Boolean(false);
        return *this;
    }
    // Empty, null, currency, error and array all give the empty value.
    default:
        return TCalcValue();
    }
}

namespace {

// Value texts are written into a buffer first and appended once: a formula's
// value is then one allocation, not one per piece.
constexpr qsizetype PieceCapacity = 40;

// A qint64 needs at most 20 characters, as in "-9223372036854775808", which fits both the buffer
// and PieceCapacity.
qsizetype IntegerChars(qint64 I, char16_t* Text)
{
    char Buffer[24];
    const auto [End, Ec] = std::to_chars(Buffer, Buffer + sizeof Buffer, I);
    qsizetype N = 0;
    for (const char* P = Buffer; P < End; ++P)
        Text[N++] = char16_t(*P);
    return N;
}

qsizetype FloatChars(double D, char16_t* Text)
{
    // NaN writes nothing, so it adds no piece to a value text.
    if (std::isnan(D))
        return 0;
    if (std::isinf(D)) {
        qsizetype N = 0;
        if (D < 0)
            Text[N++] = u'-';
        for (char16_t C : u"INF")
            if (C)
                Text[N++] = C;
        return N;
    }
    // Whole values below 1e15 print as integers, so 3.0 gives "3"; larger or fractional values
    // take the general form with 15 significant digits.
    if (D == std::trunc(D) && std::fabs(D) < 1e15)
        return IntegerChars(qint64(D), Text);
    char Buffer[PieceCapacity];
    const auto [End, Ec]
        = std::to_chars(Buffer, Buffer + sizeof Buffer, D, std::chars_format::general, 15);
    if (Ec != std::errc())
        return 0;
    const char16_t Decimal = FormulaSeparators().Decimal.unicode();
    qsizetype N = 0;
    for (const char* P = Buffer; P < End; ++P) {
        if (*P == '.') {
            Text[N++] = Decimal;
        } else if (*P == 'e') {
            // "1e+20" and "1.5e-07" read "1E20" and "1.5E-7".
            Text[N++] = u'E';
            ++P;
            // The exponent's '+' is skipped and only '-' is written.
            if (*P == '-')
                Text[N++] = u'-';
            ++P;
            // Drops the exponent's leading zeros but keeps its last digit.
            while (P < End - 1 && *P == '0')
                ++P;
            for (; P < End; ++P)
                Text[N++] = char16_t(*P);
            break;
        } else {
            Text[N++] = char16_t(*P);
        }
    }
    return N;
}

void AppendPiece(QString& To, const char16_t* Text, qsizetype N)
{
    // The separator goes in only when To already holds text, so an empty text as the first piece
    // leaves the next piece without one.
    if (!To.isEmpty())
        To.append(u';');
    To.append(reinterpret_cast<const QChar*>(Text), N);
}

}

QString FloatText(double D)
{
    char16_t Text[PieceCapacity];
    const qsizetype N = FloatChars(D, Text);
    // NaN, or a failed conversion, gives a null QString.
    return N ? QString(reinterpret_cast<const QChar*>(Text), N) : QString();
}

void TCalcValue::AppendValueText(QString& To) const
{
    char16_t Text[PieceCapacity];
    switch (fKind) {
    case vkArray:
        // Each item appends its own pieces; an empty or null item adds nothing, not even a
        // separator.
        for (const TCalcValue& Item : AsArray())
            Item.AppendValueText(To);
        return;
    case vkBoolean:
        AppendPiece(To, fInt ? u"True" : u"False", fInt ? 4 : 5);
        return;
    case vkInt8:
    case vkInt32:
    case vkInt64:
        AppendPiece(To, Text, IntegerChars(fInt, Text));
        return;
    case vkFloat: {
        const qsizetype N = FloatChars(fFloat, Text);
        if (N > 0)
            AppendPiece(To, Text, N);
        return;
    }
    case vkCurrency:
        // A currency value's text is "0" whatever fInt holds.
        AppendPiece(To, u"0", 1);
        return;
    case vkText:
        // Appended as characters, so that a text borrowed from a formula is
        // copied and never shared past the formula's life.
        AppendPiece(To, reinterpret_cast<const char16_t*>(fText.constData()), fText.size());
        return;
    default:
        return;
    }
}

QString TCalcValue::ValueText() const
{
    // A formula's value text is kept by its cell for as long as the sheet is
    // open: a single piece gets a string of exactly its length, not one
    // with room to grow.
    char16_t Text[PieceCapacity];
    qsizetype N = 0;
    switch (fKind) {
    case vkBoolean:
        return fInt ? QStringLiteral("True") : QStringLiteral("False");
    case vkInt8:
    case vkInt32:
    case vkInt64:
        N = IntegerChars(fInt, Text);
        break;
    case vkFloat:
        N = FloatChars(fFloat, Text);
        break;
    case vkCurrency:
        return QStringLiteral("0");
    case vkText:
        // Built from the characters into a string of exactly fText's length.
        return QString(fText.constData(), fText.size());
    case vkArray: {
        QString S;
        AppendValueText(S);
        return S;
    }
    default:
        return QString();
    }
    // A NaN float leaves N at 0 and so gives the empty text.
    return QString(reinterpret_cast<const QChar*>(Text), N);
}
