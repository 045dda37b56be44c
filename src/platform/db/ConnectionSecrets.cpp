#include "platform/db/ConnectionSecrets.h"

namespace {

const QLatin1String kMask("***");

bool IsKeyBoundary(QChar c)
{
    return c.isSpace() || c == u';' || c == u'?' || c == u'&' || c == u'{' || c == u'(';
}

// The end of a value that starts at from. A value in braces runs to the brace that closes it,
// "}}" standing for a brace of the value; a quoted one to its quote, "\'" standing for a
// quote; any other to the next ";" or "&", or to the next blank of a string of the server's
// blank-separated form.
qsizetype ValueEnd(const QString& text, qsizetype from, bool blankSeparated)
{
    const qsizetype n = text.size();
    if (from < n && (text[from] == u'{' || text[from] == u'\'')) {
        const QChar close = text[from] == u'{' ? QChar(u'}') : QChar(u'\'');
        for (qsizetype i = from + 1; i < n; ++i) {
            if (close == u'\'' && text[i] == u'\\') {
                ++i;
                continue;
            }
            if (text[i] != close)
                continue;
            if (close == u'}' && i + 1 < n && text[i + 1] == u'}') {
                ++i;
                continue;
            }
            return i + 1;
        }
        return n;
    }
    qsizetype i = from;
    while (i < n && text[i] != u';' && text[i] != u'&' && text[i] != u'\n' && text[i] != u'\r'
        && !(blankSeparated && text[i].isSpace()))
        ++i;
    return i;
}

// "scheme://user:password@host": the password of the address's user.
void MaskAddressPasswords(QString& text)
{
    for (qsizetype at = text.indexOf(QLatin1String("://")); at >= 0;
         at = text.indexOf(QLatin1String("://"), at + 3)) {
        const qsizetype start = at + 3;
        qsizetype end = start;
        while (end < text.size() && text[end] != u'/' && text[end] != u'?' && text[end] != u'#'
            && !text[end].isSpace())
            ++end;
        const qsizetype atSign = text.lastIndexOf(u'@', end - 1);
        if (atSign < start)
            continue;
        const qsizetype colon = text.indexOf(u':', start);
        if (colon < 0 || colon > atSign)
            continue;
        text.replace(colon + 1, atSign - colon - 1, kMask);
    }
}

} // namespace

QString MaskConnectionSecrets(const QString& text)
{
    QString out = text;
    MaskAddressPasswords(out);
    // An ODBC string separates its pairs by ";", and its values may hold blanks; the server's
    // own form separates them by blanks.
    const bool blankSeparated = !out.contains(u';');
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (i > 0 && !IsKeyBoundary(out[i - 1]))
            continue;
        qsizetype keyEnd = -1;
        for (const QLatin1String key : { QLatin1String("password"), QLatin1String("pwd") })
            if (QStringView(out).mid(i).startsWith(key, Qt::CaseInsensitive)) {
                keyEnd = i + key.size();
                break;
            }
        if (keyEnd < 0)
            continue;
        qsizetype eq = keyEnd;
        while (eq < out.size() && out[eq] == u' ')
            ++eq;
        if (eq >= out.size() || out[eq] != u'=')
            continue;
        qsizetype from = eq + 1;
        while (from < out.size() && out[from] == u' ')
            ++from;
        const qsizetype end = ValueEnd(out, from, blankSeparated);
        out.replace(from, end - from, kMask);
        i = from + kMask.size() - 1;
    }
    return out;
}
