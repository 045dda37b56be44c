/*
 * Runs a SQL text with named parameters and presents its result as a navigable, editable record
 * set with browse, edit and insert states. SetSQL turns each ":name" into a positional "?" mark.
 * Open picks one of two modes. In keyed mode, for "select * from <table> ..." on a table with one
 * integer key or an embedded table's row key, only the keys are read at first; RowAt and FetchPage
 * then pull rows in pages into a bounded cache. In loaded mode, for any other text, every row is
 * read into memory and the result cannot be edited. Edits live in fBuffer, fModifiedColumns and
 * fOriginal until Post writes the changed columns. Updates and deletes reread the row under a
 * TWriteLock and refuse when it changed elsewhere.
 */
#include "platform/db/DbQuery.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/DbErrorText.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/db/ValueText.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace {

// Number of records one FetchPage asks for. The page starts a quarter page (16 records) before the
// requested record, so stepping back a little also finds cached rows.
constexpr int kPageSize = 64;
// Once the cache holds more than this many rows, it is emptied as a whole before the next page is
// fetched, rather than evicting single entries.
constexpr size_t kCacheLimit = 8192;

// User-facing messages passed to Fail or thrown. kDescribeFailed takes the table name as %1.
const QString kQueryFailed = QStringLiteral("Ошибка в запросе");
const QString kDescribeFailed = QStringLiteral("Не удалось прочитать описание таблицы %1");
const QString kSaveFailed = QStringLiteral("Не удалось сохранить запись");
const QString kInsertFailed = QStringLiteral("Не удалось добавить запись");
const QString kDeleteFailed = QStringLiteral("Не удалось удалить запись");
const QString kNotEditable = QStringLiteral(
    "Записи этого запроса нельзя изменить: у таблицы нет целочисленного ключа.");

// Maps the Qt metatype a driver reports for a column to a dataset field type. A float or double
// with precision from 1 to 14 becomes ftBCD (precision 10 gives ftBCD; 0 or 15 gives ftFloat). A
// string with no reported length or one over 255 becomes ftMemo. Any other metatype falls back to
// ftString.
TFieldType FieldTypeFromMeta(const QSqlField& field)
{
    switch (field.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
        return ftInteger;
    case QMetaType::Double:
    case QMetaType::Float:
        return field.precision() > 0 && field.precision() < 15 ? ftBCD : ftFloat;
    case QMetaType::Bool:
        return ftBoolean;
    case QMetaType::QDate:
        return ftDate;
    case QMetaType::QDateTime:
        return ftDateTime;
    case QMetaType::QTime:
        return ftTime;
    case QMetaType::QByteArray:
        return ftBlob;
    case QMetaType::QString:
        return field.length() <= 0 || field.length() > 255 ? ftMemo : ftString;
    default:
        return ftString;
    }
}

// Both dialects reach the embedded database, so they share its SQL, locking and row-key rules.
bool IsSqlite(TSqlDialect d) { return d == sdSqlite || d == sdSqliteOdbc; }

// Checking that a record is still as it was read and writing the edit happen under one write
// lock, so that of two workstations posting the same record only the first passes the check.
// The embedded database takes the lock at the start ("immediate"); a server locks the row
// it reads for the update. Dropped without Commit, the lock rolls everything back.
class TWriteLock {
public:
    // On the embedded database the lock is taken by issuing "begin immediate" by hand. Elsewhere a
    // transaction is opened only when the driver reports transaction support; otherwise fActive
    // stays false, Failed is false and Commit does nothing.
    TWriteLock(const QSqlDatabase& db, TSqlDialect dialect)
        : fDb(db)
        , fSqlite(IsSqlite(dialect))
    {
        if (fSqlite) {
            QSqlQuery begin(fDb);
            fActive = begin.exec(QStringLiteral("begin immediate"));
            if (!fActive)
                fError = begin.lastError();
        } else if (fDb.driver()->hasFeature(QSqlDriver::Transactions)) {
            fActive = fDb.transaction();
            if (!fActive)
                fError = fDb.lastError();
        }
    }
    // Rolls back when Commit was never reached, for example when a conflict exception unwinds out
    // of PostUpdate or Delete.
    ~TWriteLock()
    {
        if (!fActive)
            return;
        if (fSqlite)
            QSqlQuery(fDb).exec(QStringLiteral("rollback"));
        else
            fDb.rollback();
    }
    // A copy would roll back the same transaction a second time in its own destructor.
    TWriteLock(const TWriteLock&) = delete;
    TWriteLock& operator=(const TWriteLock&) = delete;

    const QSqlError& Error() const { return fError; }
    // Callers test this right after construction. An invalid error means either the begin
    // succeeded or no transaction was attempted.
    bool Failed() const { return fError.isValid(); }

    // fActive is cleared first, so the destructor never rolls back after a commit attempt. A
    // failed commit keeps its error for Error and is followed by an explicit rollback. Returns
    // true when no transaction was open.
    bool Commit()
    {
        if (!fActive)
            return true;
        fActive = false;
        bool done = false;
        if (fSqlite) {
            QSqlQuery commit(fDb);
            done = commit.exec(QStringLiteral("commit"));
            if (!done) {
                fError = commit.lastError();
                QSqlQuery(fDb).exec(QStringLiteral("rollback"));
            }
        } else {
            done = fDb.commit();
            if (!done) {
                fError = fDb.lastError();
                fDb.rollback();
            }
        }
        return done;
    }

private:
    QSqlDatabase fDb;
    bool fSqlite = false;
    bool fActive = false;
    QSqlError fError;
};

} // namespace

TDbQuery::TDbQuery(TDbConnection& connection, QObject* parent)
    : QObject(parent)
    , fConnection(connection)
{
}

TDbQuery::~TDbQuery() = default;

// Closes an open result, then scans the text once. Each ":name" becomes "?" in fPositionalSQL,
// fParamOrder gets the name for every mark in order, and fParams gets one entry per distinct name,
// compared case-insensitively; values set earlier are dropped. Example: "a=:x or b=:X or c=':y'"
// becomes "a=? or b=? or c=':y'", with order [x, X] and one parameter x.
void TDbQuery::SetSQL(const QString& text)
{
    if (Active())
        Close();
    fSQL = text;
    fParams.clear();
    fParamOrder.clear();
    fPositionalSQL.clear();
    fPositionalSQL.reserve(text.size());
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        // Quoted text in '', "" or [] is copied unchanged, so colons inside string literals and
        // identifiers are not taken as parameters.
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            int j = i + 1;
            while (j < n && text[j] != close)
                ++j;
            // For an unterminated quote j reaches n, and the min limits the copy to the end of the
            // text.
            fPositionalSQL += QStringView(text).mid(i, std::min(j, n - 1) - i + 1);
            i = j;
            continue;
        }
        if (c == u':' && i + 1 < n && text[i + 1] == u':') { // a cast, not a parameter
            fPositionalSQL += QStringLiteral("::");
            ++i;
            continue;
        }
        // A name must start with a letter or underscore, so ":1" or ": " is copied as it stands.
        if (c == u':' && i + 1 < n && (text[i + 1].isLetter() || text[i + 1] == u'_')) {
            int j = i + 1;
            while (j < n && (text[j].isLetterOrNumber() || text[j] == u'_'))
                ++j;
            const QString name = text.mid(i + 1, j - i - 1);
            if (!FindParam(name))
                fParams.push_back({ name, QVariant() });
            fParamOrder << name;
            fPositionalSQL += u'?';
            // Set to j-1 because the loop's ++i then lands on the first character after the name.
            i = j - 1;
            continue;
        }
        fPositionalSQL += c;
    }
}

// Case-insensitive lookup. The returned pointer points into fParams and stays valid only until the
// next SetSQL.
TDbParam* TDbQuery::FindParam(const QString& name)
{
    for (auto& p : fParams)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

// Yields one value per "?" mark in fParamOrder, so a name used twice is bound twice. An unset
// parameter is bound as a null QString-typed QVariant, so the driver receives a typed NULL.
QVariantList TDbQuery::PositionalValues() const
{
    QVariantList values;
    for (const QString& name : fParamOrder) {
        QVariant value;
        for (const auto& p : fParams)
            if (p.Name.compare(name, Qt::CaseInsensitive) == 0)
                value = p.Value;
        values << (value.isValid() ? value : QVariant(QMetaType(QMetaType::QString)));
    }
    return values;
}

// addBindValue appends in call order, which matches the left-to-right order of the "?" marks.
void TDbQuery::BindParams(QSqlQuery& query) const
{
    for (const QVariant& value : PositionalValues())
        query.addBindValue(value);
}

QString TDbQuery::Identifier(const QString& name) const
{
    return SqlIdentifier(name, fConnection.Dialect());
}

// Always throws, so callers continue only when the query step succeeded. Whether the dialect is
// exactly sdSqlite (not the ODBC route) is passed to DbErrorText.
void TDbQuery::Fail(const QString& what, const QSqlQuery& query) const
{
    throw EDatabaseError(
        DbErrorText::Message(what, query.lastError(), fConnection.Dialect() == sdSqlite));
}

// Does nothing when already active and opens the connection on demand. Only text matching the
// regex can be keyed. It captures the table name and everything after it; for "select * from
// orders where id>? order by id" that is "orders" and " where id>? order by id", and the tail is
// reused after the key column.
void TDbQuery::Open()
{
    if (Active())
        return;
    if (!fConnection.Connected())
        fConnection.Open();
    // Compiled once. It is matched against fPositionalSQL, so parameters in the tail are already
    // "?" marks.
    static const QRegularExpression simple(
        QStringLiteral(R"(^\s*select\s+\*\s+from\s+([A-Za-z_][A-Za-z0-9_]*)(\s.*)?$)"),
        QRegularExpression::CaseInsensitiveOption
            | QRegularExpression::DotMatchesEverythingOption);
    const auto m = simple.match(fPositionalSQL);
    // Everything from a previous open is discarded before reading, so a failed open leaves no
    // stale rows.
    fFields.clear();
    fKeys.clear();
    fLoadedRows.clear();
    fCache.clear();
    fDeleteShown.reset();
    fKeyed = false;
    try {
        QString keyColumn;
        if (m.hasMatch()) {
            const QString table = m.captured(1);
            const QSqlDatabase db = fConnection.Database();
            // The embedded database's key is found beside the columns' description.
            if (!IsSqlite(fConnection.Dialect())) {
                const QSqlIndex pk = db.primaryIndex(table);
                // A composite key or a non-integer key leaves keyColumn empty, and the text is
                // then run in loaded mode.
                if (pk.count() == 1 && FieldTypeFromMeta(pk.field(0)) == ftInteger)
                    keyColumn = Identifier(pk.fieldName(0));
            }
            // On the embedded database OpenKeyed always runs, because it determines the row key
            // from the table description itself.
            if (!keyColumn.isEmpty() || IsSqlite(fConnection.Dialect()))
                OpenKeyed(table, keyColumn, m.captured(2));
        }
        if (!fKeyed)
            OpenLoaded();
    } catch (...) {
        fFields.clear();
        fKeys.clear();
        fLoadedRows.clear();
        fState = dsInactive;
        throw;
    }
    // Starts on the first record. An empty result has fRecNo -1 with both Bof and Eof true.
    fRecNo = fKeys.empty() ? -1 : 0;
    fBof = true;
    fEof = fKeys.empty();
    SetState(dsBrowse);
    emit AfterOpen();
    emit AfterScroll();
}

// The name the row key of an embedded table is read and written by. A column declared
// "integer primary key" is that key under its own name; otherwise the key has three names of
// its own, and a column may take any of them: "rowid" then reads the column, which need not
// tell the rows apart, and every record would be read and written as the first one.
QString TDbQuery::SqliteRowKey(
    const QString& table, const QStringList& columns, const QString& declaredKey) const
{
    if (!declaredKey.isEmpty())
        return Identifier(declaredKey);
    // The first alias not taken by a column name is used. A table with a column "rowid" gets
    // "_rowid_"; one with "_rowid_" gets "oid".
    for (const char* name : { "_rowid_", "oid", "rowid" })
        if (!columns.contains(QLatin1String(name), Qt::CaseInsensitive))
            return QLatin1String(name);
    throw EDatabaseError(QStringLiteral(
        "Таблицу %1 нельзя открыть: её столбцы «rowid», «_rowid_» и «oid» закрывают номер "
        "записи, по которому журнал читает и сохраняет записи, а целочисленного первичного "
        "ключа у неё нет. Переименуйте один из этих столбцов или объявите столбец "
        "«integer primary key».")
            .arg(table));
}

// Reads the column names and declared types per dialect, then reads only the key of every matching
// row in result order. The user's where and order by apply through the tail appended after the
// table name. Row values are fetched later by FetchPage. keyColumn is taken by value because the
// embedded branch replaces it.
void TDbQuery::OpenKeyed(const QString& table, QString keyColumn, const QString& rest)
{
    QSqlDatabase db = fConnection.Database();
    const QString tableSql = Identifier(table);
    // Column names and declared types first, so a missing table is reported as such.
    QStringList names;
    std::vector<TFieldType> types;
    if (IsSqlite(fConnection.Dialect())) {
        QSqlQuery info(db);
        if (!info.exec(QStringLiteral("pragma table_info(%1)").arg(tableSql)))
            Fail(kDescribeFailed.arg(table), info);
        QStringList integerKeys, otherKeys;
        while (info.next()) {
            names << info.value(1).toString();
            types.push_back(FieldTypeFromDeclared(info.value(2).toString()));
            if (info.value(5).toInt() > 0)
                (info.value(2).toString().compare(u"integer", Qt::CaseInsensitive) == 0
                        ? integerKeys
                        : otherKeys)
                    << names.back();
        }
        // An empty list means the table does not exist; that case is reported below.
        if (!names.isEmpty())
            keyColumn = SqliteRowKey(table, names, integerKeys.size() == 1 && otherKeys.isEmpty()
                    ? integerKeys.front()
                    : QString());
    } else if (fConnection.Dialect() == sdPostgres) {
        // The server's own description, because the drivers' column records lose the scale
        // of a numeric column (it would show as a float) and differ between QPSQL and ODBC.
        QSqlQuery info(db);
        info.setForwardOnly(true);
        if (!info.prepare(QStringLiteral(
                "select attname, format_type(atttypid, atttypmod) from pg_attribute "
                "where attrelid = to_regclass(?) and attnum > 0 and not attisdropped "
                "order by attnum")))
            Fail(kDescribeFailed.arg(table), info);
        // to_regclass yields null for an unknown name, so the query returns no rows and the table
        // is reported as not found instead of failing.
        info.addBindValue(table);
        if (!info.exec())
            Fail(kDescribeFailed.arg(table), info);
        while (info.next()) {
            names << info.value(0).toString();
            types.push_back(FieldTypeFromDeclared(info.value(1).toString()));
        }
    } else {
        const QSqlRecord rec = db.record(table);
        for (int i = 0; i < rec.count(); ++i) {
            names << rec.fieldName(i);
            types.push_back(FieldTypeFromMeta(rec.field(i)));
        }
    }
    if (names.isEmpty())
        throw EDatabaseError(QStringLiteral("Таблица %1 не найдена в базе данных.").arg(table));

    // Example: key id, table orders and tail " where id>?" give "select id from orders where
    // id>?", with identifiers quoted per dialect.
    const QString keySql = QStringLiteral("select %1 from %2%3").arg(keyColumn, tableSql, rest);
    // When set, fKeyReader supplies the keys in place of the database read. It receives the key
    // SQL and the bound values.
    if (fKeyReader) {
        fKeys = fKeyReader(keySql, PositionalValues());
    } else {
        QSqlQuery keys(db);
        keys.setForwardOnly(true);
        if (!keys.prepare(keySql))
            Fail(kQueryFailed, keys);
        BindParams(keys);
        if (!keys.exec())
            Fail(kQueryFailed, keys);
        while (keys.next())
            fKeys.push_back(keys.value(0).toLongLong());
    }
    // Stored only after every read succeeded, so a throw above leaves fKeyed false.
    fTable = tableSql;
    fKeyColumn = keyColumn;
    fKeyed = true;
    BuildFields(names, types);
}

// Runs the whole text once and copies every row into fLoadedRows. fKeys then holds each row's own
// index (0, 1, 2, ...), so record numbers and RowAt work as in keyed mode.
void TDbQuery::OpenLoaded()
{
    QSqlQuery q(fConnection.Database());
    q.setForwardOnly(true);
    if (!q.prepare(fPositionalSQL))
        Fail(kQueryFailed, q);
    BindParams(q);
    if (!q.exec())
        Fail(kQueryFailed, q);
    const QSqlRecord rec = q.record();
    QStringList names;
    std::vector<TFieldType> types;
    for (int i = 0; i < rec.count(); ++i) {
        names << rec.fieldName(i);
        types.push_back(FieldTypeFromMeta(rec.field(i)));
    }
    while (q.next()) {
        TRow row(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            row[i] = q.value(i);
        fKeys.push_back(qint64(fLoadedRows.size()));
        fLoadedRows.push_back(std::move(row));
    }
    BuildFields(names, types);
}

// Field i gets column i. The column number stays with the field when MoveField reorders fFields,
// so rows and buffers are always indexed by column and never by display position.
void TDbQuery::BuildFields(const QStringList& names, const std::vector<TFieldType>& types)
{
    fFields.clear();
    for (int i = 0; i < names.size(); ++i)
        fFields.push_back(std::unique_ptr<TDbField>(new TDbField(this, i, names[i], types[i])));
}

// A pending edit or insert is discarded here, not posted.
void TDbQuery::Close()
{
    if (!Active())
        return;
    emit BeforeClose();
    fFields.clear();
    fKeys.clear();
    fLoadedRows.clear();
    fCache.clear();
    fBuffer.clear();
    fModifiedColumns.clear();
    fRecNo = -1;
    fBof = fEof = true;
    SetState(dsInactive);
    emit AfterClose();
}

// StateChanged is emitted only on a real change.
void TDbQuery::SetState(TDataSetState state)
{
    if (fState == state)
        return;
    fState = state;
    emit StateChanged();
}

void TDbQuery::CheckActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("Запрос не открыт."));
}

// index is a display position in fFields, which after MoveField can differ from the field's
// Column.
TDbField& TDbQuery::Field(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw EDatabaseError(QStringLiteral("Индекс поля вне допустимого диапазона: %1").arg(index));
    return *fFields[index];
}

// Case-insensitive, first match. Returns null when absent, where FieldByName throws.
TDbField* TDbQuery::FindField(const QString& name) const
{
    for (const auto& f : fFields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TDbField& TDbQuery::FieldByName(const QString& name) const
{
    if (TDbField* f = FindField(name))
        return *f;
    throw EDatabaseError(QStringLiteral("Поле «%1» не найдено.").arg(name));
}

// A field of another query is ignored. An index out of range is clamped; 99 with five fields moves
// the field to position 4. The unique_ptr is moved, so TDbField pointers stay valid.
void TDbQuery::MoveField(TDbField* field, int index)
{
    auto it = std::find_if(fFields.begin(), fFields.end(),
                           [&](const auto& f) { return f.get() == field; });
    if (it == fFields.end())
        return;
    index = std::clamp(index, 0, FieldCount() - 1);
    auto owned = std::move(*it);
    fFields.erase(it);
    fFields.insert(fFields.begin() + index, std::move(owned));
}

// Rows ---------------------------------------------------------------------------------------

const TDbQuery::TRow* TDbQuery::RowAt(int record)
{
    // The insert placeholder maps to the edit buffer, a loaded result indexes fLoadedRows, and a
    // keyed result looks in the cache and fetches a page around the record on a miss. The returned
    // pointer is valid only until the next fetch, which may clear the cache.
    if (record < 0 || record >= RecordCount())
        return nullptr;
    const qint64 key = fKeys[record];
    if (key == kNewRecord)
        return &fBuffer;
    if (!fKeyed)
        return &fLoadedRows[size_t(key)];
    auto it = fCache.find(key);
    if (it == fCache.end()) {
        FetchPage(record);
        it = fCache.find(key);
    }
    return it == fCache.end() ? nullptr : &it->second;
}

// Requests up to 64 records, starting 16 before the wanted one, and skips keys already cached
// except the wanted one itself. Record 100 of 1000 reads records 84 to 147. The key is selected
// before "*", so column c of a row is result column c+1.
void TDbQuery::FetchPage(int record)
{
    // The limit is checked before fetching, so the page just read is never thrown away.
    if (fCache.size() > kCacheLimit)
        fCache.clear();
    const int count = RecordCount();
    const int first = std::max(0, record - kPageSize / 4);
    const int last = std::min(count, first + kPageSize);
    QStringList wanted;
    for (int i = first; i < last; ++i) {
        const qint64 key = fKeys[i];
        // The insert placeholder has no stored row and is never requested.
        if (key != kNewRecord && (i == record || !fCache.count(key)))
            wanted << QString::number(key);
    }
    // Keys are integers the database gave us, so they can stand in the text as they are.
    QSqlQuery q(fConnection.Database());
    q.setForwardOnly(true);
    const QString sql = QStringLiteral("select %1, * from %2 where %1 in (%3)")
                            .arg(fKeyColumn, fTable, wanted.join(u','));
    if (!q.exec(sql))
        Fail(QStringLiteral("Не удалось прочитать записи"), q);
    const int columns = FieldCount();
    while (q.next()) {
        TRow row(columns);
        for (int c = 0; c < columns; ++c)
            row[c] = q.value(c + 1);
        fCache[q.value(0).toLongLong()] = std::move(row);
    }
    // A record another workstation deleted in the meantime reads as empty rather than
    // being fetched again and again.
    for (const QString& k : wanted)
        fCache.try_emplace(k.toLongLong(), TRow(columns));
}

// While editing or inserting, the value comes from the buffer; otherwise from the current row,
// with null when out of range. The const_cast is needed because reading may fill the cache.
QVariant TDbQuery::CurrentValue(int column) const
{
    if (fState == dsEdit || fState == dsInsert)
        return column < int(fBuffer.size()) ? fBuffer[column] : QVariant();
    const TRow* row = const_cast<TDbQuery*>(this)->RowAt(fRecNo);
    return row && column < int(row->size()) ? (*row)[column] : QVariant();
}

// Only the current record shows the buffer; every other record shows its stored values.
QVariant TDbQuery::ValueAt(int record, int column)
{
    if (record == fRecNo && (fState == dsEdit || fState == dsInsert))
        return column < int(fBuffer.size()) ? fBuffer[column] : QVariant();
    const TRow* row = RowAt(record);
    return row && column >= 0 && column < int(row->size()) ? (*row)[column] : QVariant();
}

QString TDbQuery::DisplayTextAt(int record, const TDbField& field)
{
    return ValueText::Display(ValueAt(record, field.Column()), field.DataType(),
                              field.DisplayFormat(), QLocale());
}

// Navigation ---------------------------------------------------------------------------------

bool TDbQuery::LeavingEmptyInsert() const { return fState == dsInsert && !Modified(); }

// Posts a pending edit before any move, so moving can throw database or conflict errors. An
// untouched insert is dropped by Post, which removes a record and shifts the positions after it.
void TDbQuery::CheckBrowseMode()
{
    CheckActive();
    if (fState == dsEdit || fState == dsInsert)
        Post();
}

// The index is clamped to the records present, and AfterScroll is emitted even when the position
// is unchanged.
void TDbQuery::MoveTo(int index)
{
    fRecNo = RecordCount() == 0 ? -1 : std::clamp(index, 0, RecordCount() - 1);
    emit AfterScroll();
}

void TDbQuery::First()
{
    CheckBrowseMode();
    fBof = true;
    fEof = RecordCount() == 0;
    MoveTo(0);
}

void TDbQuery::Last()
{
    CheckBrowseMode();
    fEof = true;
    fBof = RecordCount() == 0;
    MoveTo(RecordCount() - 1);
}

void TDbQuery::Next()
{
    // The record after an untouched new one is the one that was current before the insert;
    // dropping the new record already lands on it.
    if (LeavingEmptyInsert()) {
        CheckBrowseMode();
        return;
    }
    CheckBrowseMode();
    if (fRecNo + 1 < RecordCount()) {
        fBof = false;
        fEof = false;
        MoveTo(fRecNo + 1);
    } else {
        // At the last record only Eof is set, and no scroll signal follows.
        fEof = true;
    }
}

void TDbQuery::Prior()
{
    CheckBrowseMode();
    if (fRecNo > 0) {
        fBof = false;
        fEof = false;
        MoveTo(fRecNo - 1);
    } else {
        fBof = true;
    }
}

// A forward move from an untouched insert is one shorter, because dropping the insert already
// steps onto the next record. Bof and Eof come from the target before clamping: with 10 records at
// 7, MoveBy(5) targets 12, sets Eof and lands on 9, while MoveBy(-9) targets -2, sets Bof and
// lands on 0.
void TDbQuery::MoveBy(int distance)
{
    if (distance > 0 && LeavingEmptyInsert())
        --distance;
    CheckBrowseMode();
    const int target = fRecNo + distance;
    fBof = target <= 0;
    fEof = target >= RecordCount() - 1 && distance > 0;
    MoveTo(target);
}

// recNo is one-based. Example: an untouched insert sits at index 3 and the caller asks for recNo
// 6, which is index 5 as shown. After the drop that record is index 4, so recNo becomes 5 and the
// move goes to 4.
void TDbQuery::SetRecNo(int recNo)
{
    // Positions are those the caller saw, the new record included: the records below it
    // move up by one when it is dropped.
    if (LeavingEmptyInsert() && recNo - 1 > fRecNo)
        --recNo;
    CheckBrowseMode();
    // Already on that record: no scroll, and Bof and Eof stay as they were.
    if (recNo - 1 == fRecNo)
        return;
    fBof = fEof = false;
    MoveTo(recNo - 1);
}

// Editing ------------------------------------------------------------------------------------

bool TDbQuery::FieldModified(const TDbField& field) const
{
    // False when no edit is in progress, because fModifiedColumns is then empty.
    const int column = field.Column();
    return column >= 0 && column < int(fModifiedColumns.size()) && fModifiedColumns[column];
}

bool TDbQuery::Modified() const
{
    return std::find(fModifiedColumns.begin(), fModifiedColumns.end(), true)
        != fModifiedColumns.end();
}

// Ignored when not editing, since the buffer is then empty. The column is marked modified even
// when the value is unchanged, so Post writes it.
void TDbQuery::SetBufferValue(int column, const QVariant& value)
{
    if (column < 0 || column >= int(fBuffer.size()))
        return;
    fBuffer[column] = value;
    fModifiedColumns[column] = true;
    emit RecordChanged(fRecNo);
}

// Does nothing when an edit is already pending; loaded results refuse. On an empty result it
// appends a new record instead. The current row is copied into both the buffer and fOriginal, and
// fOriginal is what PostUpdate compares against the database.
void TDbQuery::Edit()
{
    CheckActive();
    if (fState == dsEdit || fState == dsInsert)
        return;
    if (!fKeyed)
        throw EDatabaseError(kNotEditable);
    if (RecordCount() == 0) {
        Append();
        return;
    }
    const TRow* row = RowAt(fRecNo);
    fBuffer = row ? *row : TRow(FieldCount());
    fOriginal = fBuffer;
    fModifiedColumns.assign(FieldCount(), false);
    SetState(dsEdit);
}

// Rereads one record by key inside the caller's write lock; on PostgreSQL "for update" also locks
// the row until commit. Returns false when no row has that key. The row is sized to the field
// count.
bool TDbQuery::ReadRowForUpdate(qint64 key, TRow& row) const
{
    QSqlQuery q(fConnection.Database());
    q.setForwardOnly(true);
    // The same select as the page reads, so that equal values compare equal.
    QString sql = QStringLiteral("select %1, * from %2 where %1=?")
                      .arg(fKeyColumn, fTable);
    if (fConnection.Dialect() == sdPostgres)
        sql += QStringLiteral(" for update");
    if (!q.prepare(sql))
        Fail(kSaveFailed, q);
    q.addBindValue(key);
    if (!q.exec())
        Fail(kSaveFailed, q);
    if (!q.next())
        return false;
    row.assign(size_t(FieldCount()), QVariant());
    for (int c = 0; c < FieldCount(); ++c)
        row[size_t(c)] = q.value(c + 1);
    return true;
}

// Snapshots a pending edit by field name, so RestoreEdit can reapply it even where column
// positions differ. All holds every field's value, Changed only the modified ones, and Key the
// record's key (the placeholder for an insert). The result is empty when nothing is being edited.
TDbQuery::TKeptEdit TDbQuery::KeepEdit() const
{
    TKeptEdit kept;
    if (fState != dsEdit && fState != dsInsert)
        return kept;
    kept.Key = fKeys[fRecNo];
    for (const auto& f : fFields) {
        const QVariant& value = fBuffer[f->Column()];
        kept.All.emplace_back(f->FieldName(), value);
        if (fModifiedColumns[f->Column()])
            kept.Changed.emplace_back(f->FieldName(), value);
    }
    return kept;
}

// Does nothing when no value was changed. If the record is still listed and asNew is false, it is
// opened for edit and only the changed values are reapplied. Otherwise a new record gets all kept
// values, with nulls skipped so those columns stay unmodified and are not written.
void TDbQuery::RestoreEdit(const TKeptEdit& edit, bool asNew)
{
    CheckActive();
    if (edit.Changed.empty())
        return;
    const auto at = std::find(fKeys.begin(), fKeys.end(), edit.Key);
    const bool stillThere = !asNew && edit.Key != kNewRecord && at != fKeys.end();
    if (stillThere) {
        // SetRecNo takes one-based positions, hence the +1.
        SetRecNo(int(at - fKeys.begin()) + 1);
        Edit();
    } else {
        // Gone meanwhile (or never written): a new record with every value typed or read,
        // which the user may post again or cancel.
        Append();
    }
    for (const auto& [name, value] : stillThere ? edit.Changed : edit.All)
        if (TDbField* field = FindField(name); field && !(value.isNull() && !stillThere))
            SetBufferValue(field->Column(), value);
}

// Names the record by the first field in display order, using its value as read before editing, as
// " «label» value". The leading space lets the text follow the message's first word directly; an
// empty display yields an empty string.
QString TDbQuery::RecordName() const
{
    if (fFields.empty())
        return QString();
    const TDbField& first = Field(0);
    const QVariant value
        = first.Column() < int(fOriginal.size()) ? fOriginal[first.Column()] : QVariant();
    const QString text
        = ValueText::Display(value, first.DataType(), first.DisplayFormat(), QLocale());
    return text.isEmpty() ? QString()
                          : QStringLiteral(" «%1» %2").arg(first.DisplayLabel(), text);
}

// Posts any pending edit, then places the placeholder key in fKeys at the clamped position and
// makes it current; RowAt maps it to the fresh buffer. The signals bracket the insert so views can
// adjust their row counts.
void TDbQuery::BeginInsert(int position)
{
    CheckBrowseMode();
    if (!fKeyed)
        throw EDatabaseError(kNotEditable);
    // position may equal the record count, which appends after the last record.
    position = std::clamp(position, 0, RecordCount());
    fBuffer.assign(FieldCount(), QVariant());
    fModifiedColumns.assign(FieldCount(), false);
    emit RecordsAboutToBeInserted(position, 1);
    fKeys.insert(fKeys.begin() + position, kNewRecord);
    fRecNo = position;
    fBof = fEof = false;
    SetState(dsInsert);
    emit RecordsInserted(position, 1);
    emit AfterScroll();
}

void TDbQuery::Insert()
{
    CheckActive();
    // Inserts before the current record, or at 0 on an empty result.
    BeginInsert(fRecNo < 0 ? 0 : fRecNo);
}

void TDbQuery::Append()
{
    CheckActive();
    BeginInsert(RecordCount());
}

// Nulls and invalid values become typed null strings. Only for the embedded database are values
// converted: dates to yyyy-MM-dd, date-times to the date alone for ftDate fields or at midnight
// and to yyyy-MM-dd HH:mm:ss otherwise, times to HH:mm:ss, and booleans to 1 or 0.
QVariant TDbQuery::StorageValue(const QVariant& value, TFieldType type) const
{
    if (value.isNull() || !value.isValid())
        return QVariant(QMetaType(QMetaType::QString));
    if (!IsSqlite(fConnection.Dialect()))
        return value;
    // The embedded database keeps dates as ISO text, which also sorts by date.
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (type == ftDate || dt.time() == QTime(0, 0))
            return dt.date().toString(Qt::ISODate);
        return dt.toString(u"yyyy-MM-dd HH:mm:ss");
    }
    case QMetaType::QTime:
        return value.toTime().toString(u"HH:mm:ss");
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return value;
    }
}

void TDbQuery::Post()
{
    CheckActive();
    if (fState == dsBrowse)
        return;
    if (!Modified()) {
        // Nothing typed: an untouched new record is dropped rather than written empty.
        if (fState == dsInsert) {
            Cancel();
        } else {
            SetState(dsBrowse);
            emit RecordChanged(fRecNo);
        }
        return;
    }
    QStringList columns;
    QVariantList values;
    // Only modified columns are written, in the display order of fFields. Names and values are
    // appended in the same loop, so they stay aligned.
    for (const auto& f : fFields) {
        if (fModifiedColumns[f->Column()]) {
            columns << Identifier(f->FieldName());
            values << StorageValue(fBuffer[f->Column()], f->DataType());
        }
    }
    if (fState == dsEdit)
        PostUpdate(columns, values);
    else
        PostInsert(columns, values);
    // Reached only after a successful write. When the write throws, the buffer and state are kept,
    // so the edit can be retried or cancelled.
    fBuffer.clear();
    fModifiedColumns.clear();
    SetState(dsBrowse);
    emit RecordChanged(fRecNo);
}

// Takes the lock, rereads the row, compares it with fOriginal, updates by key and commits. A
// missing row throws ERecordConflict with true and a changed row with false; either way the lock's
// destructor rolls back and the edit stays pending.
void TDbQuery::PostUpdate(const QStringList& columns, const QVariantList& values)
{
    QSqlDatabase db = fConnection.Database();
    const qint64 key = fKeys[fRecNo];
    TWriteLock lock(db, fConnection.Dialect());
    const bool sqliteCodes = fConnection.Dialect() == sdSqlite;
    if (lock.Failed())
        throw EDatabaseError(DbErrorText::Message(kSaveFailed, lock.Error(), sqliteCodes));
    // Another workstation may have written the record since it was read here; its
    // change is not overwritten unseen.
    TRow now;
    if (!ReadRowForUpdate(key, now))
        throw ERecordConflict(QStringLiteral("Запись%1 не сохранена: её уже нет в базе "
                                             "данных (возможно, её удалили на другом "
                                             "рабочем месте). Изменения можно отменить.")
                                  .arg(RecordName()),
            true);
    // The whole row is compared, so a change elsewhere to a column the user did not touch is
    // refused as well.
    if (now != fOriginal)
        throw ERecordConflict(
            QStringLiteral("Запись%1 не сохранена: её изменили на другом рабочем месте "
                           "после того, как она была прочитана здесь. Ваши изменения "
                           "остались в записи: «Обновить» покажет её вместе с чужими "
                           "изменениями, после чего её можно сохранить или отменить.")
                .arg(RecordName()),
            false);
    QStringList sets;
    for (const QString& c : columns)
        sets << c + QStringLiteral("=?");
    QSqlQuery q(db);
    // Columns name and price give "update t set name=?,price=? where id=?". The values are bound
    // in that order, and the key is bound last.
    if (!q.prepare(QStringLiteral("update %1 set %2 where %3=?")
                       .arg(fTable, sets.join(u','), fKeyColumn)))
        Fail(kSaveFailed, q);
    for (const QVariant& v : values)
        q.addBindValue(v);
    q.addBindValue(key);
    if (!q.exec())
        Fail(kSaveFailed, q);
    if (!lock.Commit())
        throw EDatabaseError(DbErrorText::Message(kSaveFailed, lock.Error(), sqliteCodes));
    // The cached row is dropped, so the next read shows the values as stored.
    fCache.erase(key);
}

// Runs without a TWriteLock. The new key comes from "returning" on PostgreSQL, last_insert_rowid()
// over the SQLite ODBC route, or otherwise the driver's lastInsertId. Failing those, it comes from
// the value typed into a field named like the key column.
void TDbQuery::PostInsert(const QStringList& columns, const QVariantList& values)
{
    QSqlDatabase db = fConnection.Database();
    const bool returning = fConnection.Dialect() == sdPostgres;
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                      .arg(fTable, columns.join(u','), marks.join(u','));
    if (returning)
        sql += QStringLiteral(" returning ") + fKeyColumn;
    QSqlQuery q(db);
    if (!q.prepare(sql))
        Fail(kInsertFailed, q);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        Fail(kInsertFailed, q);
    QVariant id;
    if (returning && q.next())
        id = q.value(0);
    else if (fConnection.Dialect() == sdSqliteOdbc) {
        QSqlQuery last(db);
        if (last.exec(QStringLiteral("select last_insert_rowid()")) && last.next())
            id = last.value(0);
    } else
        id = q.lastInsertId();
    if (!id.isValid()) {
        if (TDbField* keyField = FindField(fKeyColumn))
            id = fBuffer[keyField->Column()];
    }
    // The placeholder entry in fKeys is replaced, so RowAt reads this record from the database
    // from now on.
    fKeys[fRecNo] = id.isValid() ? id.toLongLong() : kNewRecord + 1;
    // Erased so the record is fetched fresh and not served from an earlier cached row under the
    // same key.
    fCache.erase(fKeys[fRecNo]);
}

// For an insert, the placeholder is removed, the views are told, and the position stays at the
// same index, which now holds the following record (clamped to the last one). For an edit, the
// buffer is discarded. In browse mode nothing happens.
void TDbQuery::Cancel()
{
    CheckActive();
    if (fState == dsInsert) {
        const int at = fRecNo;
        emit RecordsAboutToBeRemoved(at, 1);
        fKeys.erase(fKeys.begin() + at);
        fBuffer.clear();
        fModifiedColumns.clear();
        SetState(dsBrowse);
        emit RecordsRemoved(at, 1);
        fEof = fKeys.empty();
        MoveTo(at);
        return;
    }
    if (fState == dsEdit) {
        fBuffer.clear();
        fModifiedColumns.clear();
        SetState(dsBrowse);
        emit RecordChanged(fRecNo);
    }
}

// Cancels a pending insert instead. Empty and loaded results are refused. Under the lock the row
// is reread; if it differs from what the user saw, the new row is kept in fDeleteShown and
// EDeleteConflict describes the changes. Calling Delete again on the same key compares against
// that shown row, so a confirmed retry passes unless the row changed once more.
void TDbQuery::Delete()
{
    CheckActive();
    if (fState == dsInsert) {
        Cancel();
        return;
    }
    if (RecordCount() == 0)
        throw EDatabaseError(QStringLiteral("Нет записи для удаления."));
    if (!fKeyed)
        throw EDatabaseError(kNotEditable);
    const qint64 key = fKeys[fRecNo];
    // What the user saw when deciding to delete: the record as read, or as a refused delete
    // has just shown it.
    TRow seen;
    if (fDeleteShown && fDeleteShown->first == key)
        seen = fDeleteShown->second;
    else if (fState == dsEdit)
        seen = fOriginal;
    else if (const TRow* row = RowAt(fRecNo))
        seen = *row;
    // Cleared at once, so a remembered row serves one attempt at most.
    fDeleteShown.reset();

    QSqlDatabase db = fConnection.Database();
    const bool sqliteCodes = fConnection.Dialect() == sdSqlite;
    TWriteLock lock(db, fConnection.Dialect());
    if (lock.Failed())
        throw EDatabaseError(DbErrorText::Message(
            kDeleteFailed, lock.Error(), sqliteCodes));
    // Another workstation's newer change does not go with the record unseen.
    TRow now;
    const bool there = ReadRowForUpdate(key, now);
    // An empty seen row, when nothing could be read before, skips the comparison.
    if (there && !seen.empty() && now != seen) {
        const QString question = DeleteConflictText(seen, now);
        fDeleteShown.emplace(key, now);
        // In browse mode the cache takes the new values, so the view shows what the question
        // describes; during an edit the buffer is left as it is.
        if (fState != dsEdit) {
            fCache[key] = now;
            emit RecordChanged(fRecNo);
        }
        throw EDeleteConflict(question);
    }
    // A row already gone is not an error. Nothing is deleted, the destructor rolls back the lock,
    // and the record still leaves the view below.
    if (there) {
        QSqlQuery q(db);
        if (!q.prepare(QStringLiteral("delete from %1 where %2=?").arg(fTable, fKeyColumn)))
            Fail(kDeleteFailed, q);
        q.addBindValue(key);
        if (!q.exec())
            Fail(kDeleteFailed, q);
        if (!lock.Commit())
            throw EDatabaseError(DbErrorText::Message(
                kDeleteFailed, lock.Error(), sqliteCodes));
    }
    // A record deleted elsewhere meanwhile simply leaves the view as well.
    fBuffer.clear();
    fModifiedColumns.clear();
    SetState(dsBrowse);
    // After removal the position stays at the same index, which means the next record, or the last
    // one when the deleted record was at the end.
    const int at = fRecNo;
    emit RecordsAboutToBeRemoved(at, 1);
    fKeys.erase(fKeys.begin() + at);
    fCache.erase(key);
    emit RecordsRemoved(at, 1);
    fEof = fKeys.empty();
    MoveTo(at);
}

// Lists each field whose value differs between seen and now, showing the current value with a
// placeholder text when it is empty. The record is named by the first field's value as seen. The
// lines are joined with carriage returns.
QString TDbQuery::DeleteConflictText(const TRow& seen, const TRow& now) const
{
    QStringList changes;
    for (const auto& f : fFields) {
        const size_t c = size_t(f->Column());
        if (c >= seen.size() || c >= now.size() || seen[c] == now[c])
            continue;
        const QString text
            = ValueText::Display(now[c], f->DataType(), f->DisplayFormat(), QLocale());
        changes << QStringLiteral("«%1»: %2").arg(
            f->DisplayLabel(), text.isEmpty() ? QStringLiteral("(пусто)") : text);
    }
    QString name;
    if (!fFields.empty()) {
        const TDbField& first = Field(0);
        const size_t c = size_t(first.Column());
        const QString text = c < seen.size()
            ? ValueText::Display(seen[c], first.DataType(), first.DisplayFormat(), QLocale())
            : QString();
        if (!text.isEmpty())
            name = QStringLiteral(" «%1» %2").arg(first.DisplayLabel(), text);
    }
    return QStringLiteral("Запись%1 изменена на другом рабочем месте; удалить её всё равно?"
                          "\r\rТеперь в ней:\r%2")
        .arg(name, changes.join(u'\r'));
}
