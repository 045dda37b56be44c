/*
 * Produces the text a statement uses for a table or column name in a given dialect. IsPlain checks
 * the name's characters, and IsSqlKeyword looks the name up, ignoring case, in a word set built
 * once from kKeywords. SqlIdentifier leaves the name bare only when both checks allow it.
 * Otherwise it wraps the name in square brackets for sdAccess and in double quotes for every other
 * dialect.
 */
#include "platform/db/SqlIdentifier.h"

#include <QSet>

namespace {

// The words of the embedded database and the server's reserved ones (those it refuses as
// a bare column name or in an expression), and the few more that the desktop database
// reached through ODBC reserves for its own functions and types.
// clang-format off
const char* const kKeywords[] = {
    "ABORT", "ACTION", "ADD", "AFTER", "ALL", "ALTER", "ALWAYS", "ANALYSE", "ANALYZE", "AND",
    "ANY", "ARRAY", "AS", "ASC", "ASYMMETRIC", "ATTACH", "AUTHORIZATION", "AUTOINCREMENT",
    "BEFORE", "BEGIN", "BETWEEN", "BINARY", "BOTH", "BY", "CASCADE", "CASE", "CAST", "CHECK",
    "COLLATE", "COLLATION", "COLUMN", "COMMIT", "CONCURRENTLY", "CONFLICT", "CONSTRAINT",
    "CREATE", "CROSS", "CURRENT", "CURRENT_CATALOG", "CURRENT_DATE", "CURRENT_ROLE",
    "CURRENT_SCHEMA", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER", "DATABASE", "DATE",
    "DEFAULT", "DEFERRABLE", "DEFERRED", "DELETE", "DESC", "DETACH", "DISTINCT", "DO", "DROP",
    "EACH", "ELSE", "END", "ESCAPE", "EXCEPT", "EXCLUDE", "EXCLUSIVE", "EXISTS", "EXPLAIN",
    "FAIL", "FALSE", "FETCH", "FILTER", "FIRST", "FOLLOWING", "FOR", "FOREIGN", "FREEZE",
    "FROM", "FULL", "GENERATED", "GLOB", "GRANT", "GROUP", "GROUPS", "HAVING", "IF", "IGNORE",
    "ILIKE", "IMMEDIATE", "IN", "INDEX", "INDEXED", "INITIALLY", "INNER", "INSERT", "INSTEAD",
    "INTERSECT", "INTO", "IS", "ISNULL", "JOIN", "KEY", "LAST", "LATERAL", "LEADING", "LEFT",
    "LIKE", "LIMIT", "LOCALTIME", "LOCALTIMESTAMP", "MATCH", "MATERIALIZED", "NATURAL", "NO",
    "NOT", "NOTHING", "NOTNULL", "NULL", "NULLS", "OF", "OFFSET", "ON", "ONLY", "OR", "ORDER",
    "OTHERS", "OUTER", "OVER", "OVERLAPS", "PARTITION", "PLACING", "PLAN", "PRAGMA",
    "PRECEDING", "PRIMARY", "QUERY", "RAISE", "RANGE", "RECURSIVE", "REFERENCES", "REGEXP",
    "REINDEX", "RELEASE", "RENAME", "REPLACE", "RESTRICT", "RETURNING", "RIGHT", "ROLLBACK",
    "ROW", "ROWS", "SAVEPOINT", "SELECT", "SESSION_USER", "SET", "SIMILAR", "SOME",
    "SYMMETRIC", "SYSTEM_USER", "TABLE", "TABLESAMPLE", "TEMP", "TEMPORARY", "THEN", "TIES",
    "TIME", "TIMESTAMP", "TO", "TRAILING", "TRANSACTION", "TRIGGER", "TRUE", "UNBOUNDED",
    "UNION", "UNIQUE", "UPDATE", "USER", "USING", "VACUUM", "VALUE", "VALUES", "VARIADIC",
    "VERBOSE", "VIEW", "VIRTUAL", "WHEN", "WHERE", "WINDOW", "WITH", "WITHOUT",
};
// clang-format on

bool IsPlain(const QString& name)
{
    // The isEmpty test runs first, so name[0] is never read on an empty name. A name starting with
    // a digit, such as "1st", is not read as a bare identifier, so it is quoted.
    if (name.isEmpty() || name[0].isDigit())
        return false;
    // Only ASCII letters, digits and "_" pass, so "Сумма" or "a b" come back false and get quoted.
    for (const QChar c : name)
        if (!(c == u'_' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')
                || (c >= u'0' && c <= u'9')))
            return false;
    return true;
}

} // namespace

bool IsSqlKeyword(const QString& name)
{
    // The set is filled once, on the first call; C++ makes this initialization of a function-local
    // static thread-safe.
    static const QSet<QString> words = [] {
        QSet<QString> all;
        for (const char* w : kKeywords)
            all.insert(QLatin1String(w));
        return all;
    }();
    // The table holds upper-case words, so upper-casing the name makes "order", "Order" and
    // "ORDER" all count.
    return words.contains(name.toUpper());
}

QString SqlIdentifier(const QString& name, TSqlDialect dialect)
{
    if (IsPlain(name) && !IsSqlKeyword(name))
        return name;
    if (dialect == sdAccess)
        return u'[' + name + u']';
    QString quoted = name;
    // Doubling each double quote keeps it part of the name: a"b is written as "a""b".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}
