/*
 * Reads the user tables of an Access file through the mdbtools library for import. The constructor
 * checks the file's header and length before the library sees it, opens it and reads the table
 * list, making sure each listed table's definition can be read. Every query reopens a table's
 * definition through TTableHandle and looks it up by its exact name. ReadRows fetches each record,
 * then cracks it again to turn the raw bytes of each column into a TAccessValue, handing the
 * record to a callback. Any unreadable part ends in an EDatabaseError naming the file as damaged.
 */
#include "journal/import/AccessFile.h"

#include "platform/db/DbError.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <mdbtools.h>

namespace {

// Applied to the start that mdb_find_row gives, keeping its low 13 bits.
constexpr int kRowOffsetMask = 0x1fff;
constexpr size_t kDefaultBindSize = MDB_BIND_SIZE;
// A long value is copied a page at a time into the column's bound buffer.
constexpr size_t kOleBindSize = 4 * MDB_PGSIZE;

QString FromLibrary(const char* text) { return QString::fromUtf8(text ? text : ""); }

// Maps the library's column type to the import's; MDB_COMPLEX is read as a 32-bit integer, and an
// unknown type gives atUnsupported, whose values stay empty.
TAccessType TypeOf(int type)
{
    switch (type) {
    case MDB_BOOL:
        return atBoolean;
    case MDB_BYTE:
        return atByte;
    case MDB_INT:
        return atInt16;
    case MDB_LONGINT:
    case MDB_COMPLEX:
        return atInt32;
    case MDB_MONEY:
        return atCurrency;
    case MDB_FLOAT:
        return atSingle;
    case MDB_DOUBLE:
        return atDouble;
    case MDB_DATETIME:
        return atDateTime;
    case MDB_BINARY:
        return atBinary;
    case MDB_TEXT:
        return atText;
    case MDB_OLE:
        return atOle;
    case MDB_MEMO:
        return atMemo;
    case MDB_REPID:
        return atGuid;
    case MDB_NUMERIC:
        return atDecimal;
    default:
        return atUnsupported;
    }
}

QString Damaged(const QString& path, const QString& why)
{
    return QStringLiteral("Файл %1 повреждён или обрезан (%2): импорт невозможен.").arg(path, why);
}

// A text the library converts to UTF-8 into a buffer of its bind size; freed here.
QString TakeText(char* text)
{
    const QString out = QString::fromUtf8(text ? text : "");
    g_free(text);
    return out;
}

} // namespace

// The open library handle, null once closed, and the catalog entries of the user tables, which all
// lookups search.
struct TAccessFile::TState {
    MdbHandle* Mdb = nullptr;
    std::vector<MdbCatalogEntry*> Tables;
};

TAccessFile::TAccessFile(const QString& path)
    : fPath(path)
    , fState(std::make_unique<TState>())
{
    // Opened only to read the header and the size, and closed again before the library opens the
    // path itself.
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw EDatabaseError(
            QStringLiteral("Не удалось открыть файл %1: %2")
                .arg(path,
                    QFileInfo::exists(path) ? file.errorString() : QStringLiteral("его нет")));
    // The reader library takes any file it is given and may read past the end of a cut
    // one, so the header and the length are checked first: the first page names the
    // format, and the file is whole pages of its size.
    const QByteArray head = file.read(0x20);
    const qint64 size = file.size();
    file.close();
    // Both signatures sit at byte 4; a file shorter than 32 bytes has neither and is refused as no
    // Access file.
    const bool jet = head.size() >= 0x20 && head.mid(4, 15) == "Standard Jet DB";
    const bool ace = head.size() >= 0x20 && head.mid(4, 15) == "Standard ACE DB";
    if (!jet && !ace)
        throw EDatabaseError(
            QStringLiteral("Файл %1 не является базой данных Access (.mdb или .accdb).").arg(path));
    // A zero at byte 0x14 means pages of 2048 bytes, anything else 4096. With 4096, a file of
    // 10000 bytes fails as not whole pages, and one of 4096 fails as under two pages.
    const qint64 pageSize = head[0x14] == 0 ? 2048 : 4096;
    if (size < 2 * pageSize || size % pageSize != 0)
        throw EDatabaseError(Damaged(path, QStringLiteral("длина файла не кратна странице")));
    fState->Mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!fState->Mdb)
        throw EDatabaseError(Damaged(path, QStringLiteral("заголовок не читается")));
    GPtrArray* catalog = mdb_read_catalog(fState->Mdb, MDB_TABLE);
    // A throwing constructor runs no destructor, so the handle is closed here, and at each later
    // throw, before leaving.
    if (!catalog) {
        mdb_close(fState->Mdb);
        fState->Mdb = nullptr;
        throw EDatabaseError(Damaged(path, QStringLiteral("список таблиц не читается")));
    }
    for (guint i = 0; i < catalog->len; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalog, i));
        // Only tables the library counts as the user's are kept; the system tables are left out of
        // every lookup.
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
            fState->Tables.push_back(entry);
    }
    // A file cut short often still has its list of tables; the definitions of the tables
    // stored past the cut are missing.
    for (MdbCatalogEntry* e : fState->Tables) {
        MdbTableDef* t = mdb_read_table(e);
        if (!t) {
            const QString name = FromLibrary(e->object_name);
            mdb_close(fState->Mdb);
            fState->Mdb = nullptr;
            throw EDatabaseError(
                Damaged(path, QStringLiteral("таблица «%1» не читается").arg(name)));
        }
        mdb_free_tabledef(t);
    }
}

TAccessFile::~TAccessFile()
{
    if (fState->Mdb)
        mdb_close(fState->Mdb);
}

// Needs an open handle, which a constructed object always has. A version other than JET3 and JET4
// is written as "ACE" followed by the version number plus 10.
QString TAccessFile::FormatName() const
{
    switch (fState->Mdb->f->jet_version) {
    case MDB_VER_JET3:
        return QStringLiteral("JET3");
    case MDB_VER_JET4:
        return QStringLiteral("JET4");
    default:
        return QStringLiteral("ACE%1").arg(fState->Mdb->f->jet_version + 10);
    }
}

namespace {

// Reads a table's definition and its columns for one scope and frees them at its end; Table is
// null when either read fails, so callers must check it.
struct TTableHandle {
    explicit TTableHandle(MdbCatalogEntry* entry)
        : Table(mdb_read_table(entry))
    {
        if (Table && !mdb_read_columns(Table)) {
            mdb_free_tabledef(Table);
            Table = nullptr;
        }
    }
    ~TTableHandle()
    {
        if (Table)
            mdb_free_tabledef(Table);
    }
    TTableHandle(const TTableHandle&) = delete;
    TTableHandle& operator=(const TTableHandle&) = delete;
    MdbTableDef* Table;
};

// Exact, case-sensitive match; FindTable is the case-insensitive one and returns the name as
// stored, for use here.
MdbCatalogEntry* Entry(const std::vector<MdbCatalogEntry*>& tables, const QString& name)
{
    for (MdbCatalogEntry* e : tables)
        if (FromLibrary(e->object_name) == name)
            return e;
    return nullptr;
}

} // namespace

std::vector<TAccessTable> TAccessFile::Tables() const
{
    std::vector<TAccessTable> out;
    for (MdbCatalogEntry* e : fState->Tables) {
        TTableHandle t(e);
        // A table whose definition does not read is listed with zero records rather than failing
        // the list.
        out.push_back({ FromLibrary(e->object_name), t.Table ? qint64(t.Table->num_rows) : 0 });
    }
    return out;
}

QString TAccessFile::FindTable(const QString& name) const
{
    for (MdbCatalogEntry* e : fState->Tables)
        if (FromLibrary(e->object_name).compare(name, Qt::CaseInsensitive) == 0)
            return FromLibrary(e->object_name);
    return QString();
}

std::vector<TAccessColumn> TAccessFile::Columns(const QString& table) const
{
    MdbCatalogEntry* entry = Entry(fState->Tables, table);
    if (!entry)
        throw EDatabaseError(QStringLiteral("В файле %1 нет таблицы «%2».").arg(fPath, table));
    TTableHandle t(entry);
    if (!t.Table)
        throw EDatabaseError(Damaged(fPath, QStringLiteral("таблица «%1» не читается").arg(table)));
    std::vector<TAccessColumn> out;
    const bool wide = fState->Mdb->f->jet_version != MDB_VER_JET3;
    // Size is kept only for text, in characters: from JET4 on a character takes two stored bytes,
    // so a col_size of 100 gives 50.
    for (guint i = 0; i < t.Table->num_cols; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t.Table->columns, i));
        TAccessColumn c;
        c.Name = FromLibrary(col->name);
        c.RawType = col->col_type;
        c.Type = TypeOf(col->col_type);
        c.Size = c.Type == atText ? (wide ? col->col_size / 2 : col->col_size) : 0;
        c.Precision = col->col_prec;
        c.Scale = col->col_scale;
        out.push_back(c);
    }
    return out;
}

// Unlike Columns and ReadRows, a missing or unreadable table gives 0 here instead of throwing.
qint64 TAccessFile::RecordCount(const QString& table) const
{
    MdbCatalogEntry* entry = Entry(fState->Tables, table);
    if (!entry)
        return 0;
    TTableHandle t(entry);
    return t.Table ? qint64(t.Table->num_rows) : 0;
}

// Currency is stored as an integer of ten-thousandths; the sign is dropped through unsigned
// arithmetic so the lowest value still negates. For -12345000: 1234 whole, remainder 5000 becomes
// "5000", trailing zeros chopped to "5", giving "-1234.5".
QString TAccessFile::CurrencyText(qint64 v)
{
    const bool negative = v < 0;
    const quint64 a = negative ? quint64(0) - quint64(v) : quint64(v);
    QString text = QString::number(a / 10000);
    if (const quint64 frac = a % 10000) {
        QString digits = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
        while (digits.endsWith(u'0'))
            digits.chop(1);
        text += u'.' + digits;
    }
    return negative ? u'-' + text : text;
}

// The whole part counts days from 1899-12-30 and the fraction's size is the time of day. For 1.5:
// one day gives 1899-12-31 and 43200000 ms gives "1899-12-31 12:00:00". The time is left out when
// zero and milliseconds only when present; an empty result means no date.
QString TAccessFile::DateText(double stored)
{
    // Beyond these the day count is no date at all; inside, the date is checked by year.
    if (!std::isfinite(stored) || std::fabs(stored) > 4.0e6)
        return QString();
    const double whole = std::trunc(stored);
    qint64 days = qint64(whole);
    qint64 ms = std::llround(std::fabs(stored - whole) * 86400000.0);
    // A fraction that rounds to a whole day adds one to the day count instead of writing 24:00:00.
    if (ms >= 86400000) {
        ms -= 86400000;
        ++days;
    }
    const QDate date = QDate(1899, 12, 30).addDays(days);
    if (!date.isValid() || date.year() < 100 || date.year() > 9999)
        return QString();
    QString text = QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
    if (ms != 0) {
        const int s = int(ms / 1000);
        text += QString::asprintf(" %02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
        if (ms % 1000 != 0)
            text += QString::asprintf(".%03d", int(ms % 1000));
    }
    return text;
}

namespace {

// A single as the shortest decimal that reads back as the same single, then as a double:
// 0.15 stays 0.15 instead of the 0.15000000596 its bits are as a double.
double SingleAsDouble(float f)
{
    char buffer[64];
    // Writes the shortest text that reads back as the same float, leaving one byte for the
    // terminator.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer - 1, f);
    *r.ptr = 0;
    return std::strtod(buffer, nullptr);
}

// Reads the column's raw bytes at field.start in the library's page buffer, so the record's page
// must still be loaded. A null field gives an empty value; a value that cannot stand for its type
// sets Problem instead of Value.
TAccessValue ReadValue(MdbHandle* mdb, MdbColumn* col, const MdbField& field, TAccessType type)
{
    TAccessValue v;
    if (type == atBoolean) {
        // The null bit of a yes/no column is its value.
        v.Value = field.is_null ? 0 : 1;
        return v;
    }
    if (field.is_null)
        return v;
    const unsigned char* p = mdb->pg_buf + field.start;
    switch (type) {
    case atByte:
        v.Value = int(p[0]);
        break;
    case atInt16:
        v.Value = int(qFromLittleEndian<qint16>(p));
        break;
    case atInt32:
        v.Value = int(qFromLittleEndian<qint32>(p));
        break;
    case atCurrency:
        v.Value = TAccessFile::CurrencyText(qFromLittleEndian<qint64>(p));
        break;
    case atSingle: {
        const float f = qFromLittleEndian<float>(p);
        if (std::isfinite(f))
            v.Value = SingleAsDouble(f);
        else
            v.Problem = QStringLiteral("не число");
        break;
    }
    case atDouble: {
        const double d = qFromLittleEndian<double>(p);
        if (std::isfinite(d))
            v.Value = d;
        else
            v.Problem = QStringLiteral("не число");
        break;
    }
    case atDateTime: {
        const QString text = TAccessFile::DateText(qFromLittleEndian<double>(p));
        if (text.isEmpty())
            v.Problem = QStringLiteral("дата вне 100–9999 годов");
        else
            v.Value = text;
        break;
    }
    case atBinary:
        v.Value = QByteArray(reinterpret_cast<const char*>(p), field.siz);
        break;
    case atText:
        v.Value = TakeText(mdb_col_to_string(mdb, mdb->pg_buf, field.start, MDB_TEXT, field.siz));
        break;
    case atMemo: {
        // The library converts a long text into a buffer of its bind size and cuts what does
        // not fit, so the size is raised for each long one: UTF-8 takes at most three bytes
        // for each byte stored.
        size_t stored = 0;
        // The stored length is the low 30 bits of the first four bytes, read only when the field
        // holds at least the memo header. A stored length of 10000 raises the bind size to 30064;
        // the default is put back so other columns keep it.
        if (field.siz >= MDB_MEMO_OVERHEAD)
            stored = qFromLittleEndian<quint32>(p) & 0x3fffffff;
        mdb_set_bind_size(mdb, std::max(kDefaultBindSize, 3 * stored + 64));
        v.Value = TakeText(mdb_col_to_string(mdb, mdb->pg_buf, field.start, MDB_MEMO, field.siz));
        mdb_set_bind_size(mdb, kDefaultBindSize);
        break;
    }
    case atOle: {
        size_t size = 0;
        // Reads the whole value through the buffer bound to this column in ReadRows, and frees the
        // copy the library returns.
        void* data = mdb_ole_read_full(mdb, col, &size);
        v.Value = QByteArray(static_cast<const char*>(data), qsizetype(size));
        std::free(data);
        break;
    }
    case atGuid:
        v.Value = TakeText(mdb_uuid_to_string(mdb->pg_buf, field.start));
        break;
    case atDecimal:
        v.Value = TakeText(mdb_numeric_to_string(mdb, field.start, col->col_scale, col->col_prec));
        break;
    case atBoolean:
    case atUnsupported:
        break;
    }
    return v;
}

} // namespace

// Calls row once per record with one value per column, in column order, and returns the records
// read. A callback returning false stops the read early and skips the record-count check below.
qint64 TAccessFile::ReadRows(const QString& table, const TRowFunction& row) const
{
    MdbCatalogEntry* entry = Entry(fState->Tables, table);
    if (!entry)
        throw EDatabaseError(QStringLiteral("В файле %1 нет таблицы «%2».").arg(fPath, table));
    TTableHandle t(entry);
    if (!t.Table)
        throw EDatabaseError(Damaged(fPath, QStringLiteral("таблица «%1» не читается").arg(table)));
    MdbHandle* mdb = fState->Mdb;
    MdbTableDef* tab = t.Table;
    const guint columns = tab->num_cols;
    std::vector<TAccessType> types(columns);
    std::vector<std::vector<char>> oleBuffers(columns);
    for (guint i = 0; i < columns; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(tab->columns, i));
        types[i] = TypeOf(col->col_type);
        // A long binary value is read through the column's bound buffer, which the reader
        // fills with the value's header as it fetches the record.
        if (types[i] == atOle) {
            oleBuffers[i].resize(kOleBindSize);
            // The library numbers bound columns from 1; the buffers must outlive the fetch loop,
            // as they do in this scope.
            mdb_bind_column(tab, int(i) + 1, oleBuffers[i].data(), nullptr);
        }
    }
    mdb_set_bind_size(mdb, kDefaultBindSize);
    mdb_rewind_table(tab);
    std::vector<MdbField> fields(columns);
    std::vector<TAccessValue> values(columns);
    qint64 count = 0;
    while (mdb_fetch_row(tab)) {
        // The fetch leaves the record's page loaded; the record is cracked again here for
        // the null flags and the raw values, which the fetch gives only as formatted text.
        int start = 0;
        size_t size = 0;
        // The fetch has already moved past the record, so the one just fetched is cur_row - 1.
        if (mdb_find_row(mdb, int(tab->cur_row) - 1, &start, &size) != 0)
            throw EDatabaseError(Damaged(fPath, QStringLiteral("запись не читается")));
        start &= kRowOffsetMask;
        const int n = mdb_crack_row(tab, start, size, fields.data());
        if (n < 0)
            throw EDatabaseError(Damaged(fPath, QStringLiteral("запись не читается")));
        // Cleared for each record, so a column the crack does not give stays null instead of
        // keeping the last record's value.
        for (auto& v : values)
            v = TAccessValue();
        for (int i = 0; i < n && i < int(columns); ++i) {
            const int c = fields[i].colnum;
            // A column number outside the table's columns is skipped rather than indexing past the
            // vectors.
            if (c < 0 || c >= int(columns))
                continue;
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(tab->columns, c));
            values[c] = ReadValue(mdb, col, fields[i], types[c]);
        }
        ++count;
        if (!row(values))
            return count;
    }
    // Fewer records read than the table declares means a cut file: with 500 declared and the fetch
    // stopping at 320, it throws naming 320 of 500.
    if (count < qint64(tab->num_rows))
        throw EDatabaseError(Damaged(fPath,
            QStringLiteral("в таблице «%1» прочитано %2 записей из %3")
                .arg(table)
                .arg(count)
                .arg(tab->num_rows)));
    return count;
}
