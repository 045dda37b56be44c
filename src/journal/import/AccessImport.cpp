/*
 * Copies one table of an Access database into a new SQLite journal file in the data directory.
 * Import first makes sure the existing journal is absent or holds no record, then matches each
 * Access column against the fields that ReadSchema parses from the journal's schema statements,
 * and builds one TTarget per column it can carry. It writes the table, the indexes whose columns
 * all arrived and the alias rows into a ".part" file inside one transaction. TPartialFile then
 * syncs that file and renames it over the journal, and deletes it on any failure. Notes about
 * anything left out collect in TImportSummary, which Text turns into the report for the user.
 */
#include "journal/import/AccessImport.h"

#include "journal/DemoJournal.h"
#include "journal/import/AccessFile.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/DbErrorText.h"
#include "platform/db/FieldType.h"
#include "platform/db/PrivateFile.h"
#include "platform/db/SqlIdentifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <unistd.h>

// The journal's schema is compiled into the core library; it has to be registered before use.
namespace AccessImport {

namespace {

    // Picks the Russian plural form from the last one and two digits: 21 gives one, 23 gives few,
    // and 12 and 25 give many, because 11 to 14 always take many.
    QString Plural(qint64 n, const char* one, const char* few, const char* many)
    {
        const qint64 last = n % 10, lastTwo = n % 100;
        const char* word = lastTwo >= 11 && lastTwo <= 14 ? many
            : last == 1                                   ? one
            : last >= 2 && last <= 4                      ? few
                                                          : many;
        // The Russian locale formats the number with its group separators, so 12345 reads with a
        // space between thousands.
        return QLocale(QLocale::Russian, QLocale::Russia).toString(n) + u' '
            + QString::fromUtf8(word);
    }

    // The journal's schema as a journal made here has it: the declaration of each field of
    // the records (by name, letter case ignored), the index statements and the alias table.
    struct TJournalSchema {
        struct TField {
            QString Name;
            QString Declaration; // type and constraints
        };
        // Keyed by the upper-cased name, so a lookup by an Access column name ignores letter case;
        // when a name appears twice, the later part wins.
        std::map<QString, TField> Fields; // by upper-case name
        QStringList Indexes;
        QString AliasTable;
    };

    // Looks only at statements that create the records table or the alias table, and at index
    // statements. Each comma-separated part of the records table's body is simplified; its first
    // word is taken as the field name and the rest as the declaration.
    TJournalSchema ReadSchema()
    {
        TJournalSchema schema;
        // The greedy capture with dot-matches-all takes everything from the first opening
        // parenthesis to the last closing one, so the whole column list lands in group 2.
        static const QRegularExpression tableRe(
            QStringLiteral(R"(^\s*CREATE\s+TABLE\s+(\w+)\s*\((.*)\)\s*$)"),
            QRegularExpression::CaseInsensitiveOption
                | QRegularExpression::DotMatchesEverythingOption);
        for (const QString& statement : DemoJournal::SchemaStatements()) {
            const QString s = statement.trimmed();
            const auto m = tableRe.match(s);
            // The table name is compared with JournalTableName with letter case counted.
            if (m.hasMatch() && m.captured(1) == JournalTableName()) {
                for (const QString& part : m.captured(2).split(u',')) {
                    const QString p = part.simplified();
                    const QString name = p.section(u' ', 0, 0);
                    if (!name.isEmpty())
                        schema.Fields[name.toUpper()] = { name, p.section(u' ', 1) };
                }
            } else if (m.hasMatch() && m.captured(1) == u"alias") {
                // Kept whole, so it can be executed unchanged in the new journal.
                schema.AliasTable = s;
            } else if (s.startsWith(QLatin1String("CREATE INDEX"), Qt::CaseInsensitive)) {
                // Kept for Import, which runs an index only when every column it names was written
                // as a journal field.
                schema.Indexes << s;
            }
        }
        return schema;
    }

    // Whether the column's values go into the journal field's type without a change of kind.
    bool Fits(TAccessType type, TFieldType field)
    {
        // Currency, decimal, boolean, GUID, binary and OLE columns never fit any field, and
        // neither does any other field type, so such a column keeps the file's own type.
        switch (field) {
        case ftInteger:
            return type == atByte || type == atInt16 || type == atInt32;
        case ftFloat:
            return type == atSingle || type == atDouble;
        case ftDate:
        case ftDateTime:
            return type == atDateTime;
        case ftString:
        case ftMemo:
            return type == atText || type == atMemo;
        default:
            return false;
        }
    }

    // The declared type of a column that is no field of the journal's. Exact numbers are
    // kept as decimal text: a column declared so that the embedded database reads it as text
    // (it would turn a number of a numeric column into a double) and the journal as a
    // currency or decimal.
    QString Declaration(const TAccessColumn& c)
    {
        // Only atUnsupported gives an empty declaration, and Import reads that as dropping the
        // column.
        switch (c.Type) {
        case atBoolean:
            return QStringLiteral("BOOLEAN");
        case atByte:
            return QStringLiteral("TINYINT");
        case atInt16:
            return QStringLiteral("SMALLINT");
        case atInt32:
            return QStringLiteral("INTEGER");
        case atCurrency:
            return QStringLiteral("CURRENCY TEXT");
        case atDecimal:
            return QStringLiteral("DECIMAL(%1,%2) TEXT").arg(c.Precision).arg(c.Scale);
        case atSingle:
            return QStringLiteral("FLOAT");
        case atDouble:
            return QStringLiteral("DOUBLE");
        case atDateTime:
            return QStringLiteral("DATETIME");
        case atText:
            // A text column with a size of 0 still becomes VARCHAR(1).
            return QStringLiteral("VARCHAR(%1)").arg(std::max(1, c.Size));
        case atGuid:
            return QStringLiteral("VARCHAR(38)");
        case atMemo:
            return QStringLiteral("LONGTEXT");
        case atBinary:
        case atOle:
            return QStringLiteral("BLOB");
        case atUnsupported:
            break;
        }
        return QString();
    }

    // One column of the records as it is written.
    struct TTarget {
        int Source = 0; // the column of the Access table
        QString Name;
        QString Declaration;
        bool Required = false; // NOT NULL in the journal
        // How many values of this column came back with a Problem; Problem keeps the text of only
        // the first one, with its record number.
        qint64 Problems = 0;
        QString Problem;
    };

    // Russian type names for the notes in the summary; an unsupported type is shown by the file's
    // own type code.
    QString AccessTypeName(const TAccessColumn& c)
    {
        switch (c.Type) {
        case atBoolean:
            return QStringLiteral("логический");
        case atByte:
        case atInt16:
        case atInt32:
            return QStringLiteral("целый");
        case atCurrency:
            return QStringLiteral("денежный");
        case atDecimal:
            return QStringLiteral("десятичный");
        case atSingle:
        case atDouble:
            return QStringLiteral("дробный");
        case atDateTime:
            return QStringLiteral("дата и время");
        case atText:
        case atGuid:
            return QStringLiteral("текст");
        case atMemo:
            return QStringLiteral("длинный текст");
        case atBinary:
        case atOle:
            return QStringLiteral("двоичный");
        case atUnsupported:
            break;
        }
        return QStringLiteral("код %1").arg(c.RawType);
    }

    void Exec(QSqlQuery& q, const QString& sql)
    {
        // Any failing statement throws, which unwinds Import and lets TPartialFile delete the
        // half-written file.
        if (!q.exec(sql))
            throw EDatabaseError(DbErrorText::Message(
                QStringLiteral("Не удалось записать журнал"), q.lastError(), true));
    }

    struct TAliasRow {
        QString Name;
        QString Label;
        QVariant Order;
    };

    // The alias rows of the file's own alias table; empty when it has none or it lacks the
    // name and label columns.
    std::vector<TAliasRow> FileAliases(
        const TAccessFile& file, const QString& records, QStringList* notes)
    {
        std::vector<TAliasRow> rows;
        const QString alias = file.FindTable(QStringLiteral("alias"));
        // When the imported table is itself the alias table, its rows are records, not labels.
        if (alias.isEmpty() || alias == records)
            return rows;
        int name = -1, label = -1, order = -1;
        const auto columns = file.Columns(alias);
        // Names are compared upper-cased; if two columns match the same name, the later one wins.
        for (int i = 0; i < int(columns.size()); ++i) {
            const QString n = columns[i].Name.toUpper();
            if (n == u"FNAME")
                name = i;
            else if (n == u"FDESC")
                label = i;
            else if (n == u"ORD")
                order = i;
        }
        // Without both name and label columns the file's aliases are ignored and Import falls back
        // to column names; the note tells the user why.
        if (name < 0 || label < 0) {
            *notes << QStringLiteral("таблица «%1» файла: в ней нет столбцов FNAME и FDESC, "
                                     "подписи полей взяты из имён столбцов")
                          .arg(alias);
            return rows;
        }
        file.ReadRows(alias, [&](const std::vector<TAccessValue>& v) {
            // A null name or label becomes an empty string. Without an ORD column, the order is
            // the row's 1-based position: the third row read gets 3.
            rows.push_back({ v[name].Value.toString(), v[label].Value.toString(),
                order >= 0 ? v[order].Value : QVariant(int(rows.size()) + 1) });
            return true;
        });
        return rows;
    }

    class TPartialFile {
    public:
        // The temporary file sits next to the journal, in the same directory, so the final rename
        // stays within one file system.
        explicit TPartialFile(const QString& journal)
            : fJournal(journal)
            , fPath(journal + QStringLiteral(".part"))
        {
            // A temporary file left by an import that was killed is of no use to anyone.
            QFile::remove(fPath);
            // O_EXCL with mode 0600 creates the file anew and fails if another process has
            // recreated it since the remove.
            const int handle = ::open(QFile::encodeName(fPath).constData(),
                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            // The return of MakeFilePrivate is used like an errno value, so 0 means success and
            // anything else goes through strerror into the message.
            const int rc
                = handle < 0 ? errno : MakeFilePrivate(handle, QFileInfo(journal).absolutePath());
            if (handle >= 0)
                ::close(handle);
            if (rc != 0) {
                QFile::remove(fPath);
                throw EDatabaseError(QStringLiteral("Не удалось создать журнал %1: %2")
                                         .arg(journal, QString::fromLocal8Bit(std::strerror(rc))));
            }
        }
        ~TPartialFile()
        {
            // fDone is set only at the end of Complete, so every exception thrown before then
            // removes the temporary file.
            if (!fDone)
                QFile::remove(fPath);
        }
        const QString& Path() const { return fPath; }

        // Makes the written file durable and puts it in the journal's place.
        void Complete()
        {
            // The file is synced through a handle of its own because SQLite wrote it with
            // synchronous off; syncing before the rename means the journal's name only ever points
            // at data already on disk.
            const int handle = ::open(QFile::encodeName(fPath).constData(), O_RDONLY | O_CLOEXEC);
            const bool synced = handle >= 0 && ::fsync(handle) == 0;
            if (handle >= 0)
                ::close(handle);
            // A journal is replaced only while it still holds no record (the empty one the
            // first start makes); checked again here, as someone may have written one since.
            if (!synced || !MayBeReplaced(fJournal)
                || ::rename(QFile::encodeName(fPath).constData(),
                       QFile::encodeName(fJournal).constData())
                    != 0)
                throw EDatabaseError(
                    QStringLiteral("Не удалось записать журнал %1.").arg(fJournal));
            // Reached only after the rename succeeded, so the destructor leaves the renamed
            // journal alone.
            fDone = true;
        }

    private:
        QString fJournal;
        QString fPath;
        bool fDone = false;
    };

} // namespace

bool MayBeReplaced(const QString& journal)
{
    // A missing journal may always be created.
    if (!QFileInfo::exists(journal))
        return true;
    // Read on a connection of its own, read-only: anything that is not a journal without
    // records (a journal with some, a file of another kind) stays.
    const QString name = QStringLiteral("veskor-import-check-") + QUuid::createUuid().toString();
    bool empty = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(journal);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            // Selecting at most one row means the count is 0 or 1 whatever the table's size. A
            // file that fails to open, has no analysis table or fails the query leaves empty
            // false, so it is kept.
            QSqlQuery q(db);
            empty = q.exec(QStringLiteral("select count(*) from (select 1 from analysis limit 1)"))
                && q.next() && q.value(0).toInt() == 0;
        }
        // The QSqlDatabase object goes out of scope before removeDatabase, because Qt wants no
        // live handle to a connection when it is removed.
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return empty;
}

QString JournalTableName() { return QStringLiteral("analysis"); }

QStringList TableNames(const QString& source)
{
    QStringList out;
    // The file is opened for this call alone and closed when the temporary goes away.
    for (const TAccessTable& t : TAccessFile(source).Tables())
        out << t.Name;
    return out;
}

QString TablesText(const QString& source)
{
    const TAccessFile file(source);
    QString text;
    for (const TAccessTable& t : file.Tables())
        text += t.Name + u'\t' + QString::number(t.Records) + u'\n';
    return text;
}

TImportSummary Import(
    const QString& source, const QString& dataDir, const QString& table, const TProgress& progress)
{
    const QString journal = QDir(dataDir).filePath(TDbConnection::JournalFileName());
    // Checked before the source is even opened so that an existing journal stops the import at
    // once; Complete checks again just before the rename.
    if (!MayBeReplaced(journal))
        throw EDatabaseError(QStringLiteral("Журнал уже есть: %1. Импорт не выполнен, журнал не "
                                            "тронут; переименуйте его или перенесите в архив и "
                                            "повторите импорт.")
                                 .arg(journal));
    const TAccessFile file(source);
    const QString wanted = table.isEmpty() ? JournalTableName() : table;
    // The match ignores letter case and returns the name as the file spells it, and that spelling
    // is used from here on.
    const QString records = file.FindTable(wanted);
    if (records.isEmpty()) {
        QStringList names;
        for (const TAccessTable& t : file.Tables())
            names << u'«' + t.Name + u'»';
        // The message lists every table of the file, or says there are none, so the user can pick
        // the right name.
        throw EDatabaseError(QStringLiteral("В файле %1 нет таблицы «%2». Таблицы файла: %3.")
                                 .arg(source, wanted,
                                     names.isEmpty() ? QStringLiteral("нет ни одной")
                                                     : names.join(QStringLiteral(", "))));
    }

    TImportSummary summary;
    summary.Source = source;
    summary.Format = file.FormatName();
    summary.Table = records;
    summary.Journal = journal;
    const TJournalSchema schema = ReadSchema();
    const std::vector<TAccessColumn> columns = file.Columns(records);
    std::vector<TTarget> targets;
    QStringList present; // upper-case names of the journal's fields written
    for (int i = 0; i < int(columns.size()); ++i) {
        const TAccessColumn& c = columns[i];
        TTarget t;
        t.Source = i;
        t.Name = c.Name;
        t.Declaration = Declaration(c);
        const auto field = schema.Fields.find(c.Name.toUpper());
        if (field != schema.Fields.end()) {
            const QString& declared = field->second.Declaration;
            // Only the first word of the field's declaration is matched against the column's type.
            if (Fits(c.Type, FieldTypeFromDeclared(declared.section(u' ', 0, 0)))) {
                // The column then takes the journal's spelling and full declaration, including NOT
                // NULL, which makes it required.
                t.Name = field->second.Name;
                t.Declaration = declared;
                t.Required = declared.contains(QLatin1String("NOT NULL"), Qt::CaseInsensitive);
                // Only columns that took a journal field's declaration count for the index check
                // below.
                present << c.Name.toUpper();
            } else {
                summary.Skipped << QStringLiteral("поле журнала %1 в файле другого типа (%2): "
                                                  "оставлен тип файла")
                                       .arg(c.Name, AccessTypeName(c));
            }
        }
        // A matched field that fits always carries a declaration, so only an unsupported column
        // without a fitting field is dropped here.
        if (t.Declaration.isEmpty()) {
            summary.Skipped << QStringLiteral("столбец «%1»: тип %2 не поддерживается, "
                                              "столбец не перенесён")
                                   .arg(c.Name, AccessTypeName(c));
            continue;
        }
        targets.push_back(t);
    }
    // Thrown before any file is created.
    if (targets.empty())
        throw EDatabaseError(
            QStringLiteral("В таблице «%1» нет ни одного столбца, который можно перенести.")
                .arg(records));
    summary.Columns = int(targets.size());

    QStringList aliasNotes;
    std::vector<TAliasRow> aliases = FileAliases(file, records, &aliasNotes);
    summary.Skipped << aliasNotes;
    summary.AliasTable = !aliases.empty();
    if (aliases.empty())
        for (const TTarget& t : targets)
            aliases.push_back({ t.Name, columns[t.Source].Name, int(aliases.size()) + 1 });

    QDir().mkpath(dataDir);
    // The temporary file is created only after every check that can refuse the import.
    TPartialFile partial(journal);
    const QString connection = QStringLiteral("import-") + QUuid::createUuid().toString();
    qint64 skippedRecords = 0;
    QString firstSkipped;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(partial.Path());
        // Declared after db, so it is destroyed first and closes the connection on every way out
        // of this block, including a throw.
        struct TClose {
            QSqlDatabase& Db;
            ~TClose() { Db.close(); }
        } closeFirst { db };
        if (!db.open())
            throw EDatabaseError(DbErrorText::Message(
                QStringLiteral("Не удалось создать журнал %1").arg(journal), db.lastError(), true));
        QSqlQuery q(db);
        // The temporary file is thrown away whole when anything fails, so the database
        // keeps no rollback journal of it and is synced once, at the end.
        Exec(q, QStringLiteral("pragma journal_mode=off"));
        Exec(q, QStringLiteral("pragma synchronous=off"));
        // All rows go in one transaction; nothing is committed until every record has been read.
        Exec(q, QStringLiteral("begin"));
        QStringList definitions, names, marks;
        for (const TTarget& t : targets) {
            // Names are quoted for SQLite, so column names with spaces or reserved words still
            // work.
            const QString name = SqlIdentifier(t.Name, sdSqlite);
            definitions << name + u' ' + t.Declaration;
            names << name;
            marks << QStringLiteral("?");
        }
        Exec(q,
            QStringLiteral("CREATE TABLE %1 (\n  %2\n)")
                .arg(JournalTableName(), definitions.join(QStringLiteral(",\n  "))));
        // Captures the text inside the first pair of parentheses, which is the index's column
        // list.
        static const QRegularExpression indexColumns(QStringLiteral(R"(\(([^)]*)\))"));
        for (const QString& index : schema.Indexes) {
            bool all = true;
            for (const QString& c : indexColumns.match(index).captured(1).split(u','))
                all = all && present.contains(c.trimmed().toUpper());
            if (all)
                Exec(q, index);
        }
        Exec(q, schema.AliasTable);
        q.prepare(QStringLiteral("insert into alias (FNAME, FDESC, ord) values (?,?,?)"));
        for (const TAliasRow& a : aliases) {
            q.addBindValue(a.Name);
            q.addBindValue(a.Label);
            q.addBindValue(a.Order);
            if (!q.exec())
                throw EDatabaseError(DbErrorText::Message(
                    QStringLiteral("Не удалось записать журнал"), q.lastError(), true));
        }

        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                           .arg(JournalTableName(), names.join(u','), marks.join(u',')));
        // The total for the progress report is the count the file states; done counts every record
        // read, skipped ones included.
        const qint64 total = file.RecordCount(records);
        qint64 done = 0;
        bool stopped = false;
        summary.SourceRecords = file.ReadRows(records, [&](const std::vector<TAccessValue>& v) {
            ++done;
            QString missing;
            // Each required field is checked; when several are null, the message names the last of
            // them.
            for (const TTarget& t : targets)
                if (t.Required && v[t.Source].Value.isNull())
                    missing = t.Name;
            if (!missing.isEmpty()) {
                // Every such record is counted, but only the first one is described, with its
                // 1-based number in the file.
                if (skippedRecords++ == 0)
                    firstSkipped = QStringLiteral("запись %1 без %2").arg(done).arg(missing);
            } else {
                int n = 0;
                for (TTarget& t : targets) {
                    const TAccessValue& value = v[t.Source];
                    // A value with a Problem is still written, as null; the record is kept and the
                    // column's counter goes up.
                    if (!value.Problem.isEmpty() && t.Problems++ == 0)
                        t.Problem = QStringLiteral("%1 (запись %2)").arg(value.Problem).arg(done);
                    // Positions follow the order of targets, the same order as the names in the
                    // insert statement.
                    insert.bindValue(n++, value.Value);
                }
                if (!insert.exec())
                    throw EDatabaseError(DbErrorText::Message(
                        QStringLiteral("Не удалось записать журнал"), insert.lastError(), true));
                ++summary.Records;
            }
            // Every 256 records is often enough to move a progress bar and rare enough to cost
            // nothing.
            if (progress && (done % 256 == 0 || done == total) && !progress(done, total)) {
                stopped = true;
                return false;
            }
            return true;
        });
        if (stopped)
            throw EDatabaseError(QStringLiteral("Импорт прерван, журнал не создан."));
        // Commits only when every record has been read and written.
        Exec(q, QStringLiteral("commit"));
    }
    // Called after the block has closed and released every handle of the connection.
    QSqlDatabase::removeDatabase(connection);
    for (const TTarget& t : targets)
        if (t.Problems > 0)
            summary.Skipped << QStringLiteral("столбец «%1»: %2 пусто, значение вне типов журнала: "
                                              "%3")
                                   .arg(t.Name,
                                       Plural(t.Problems, "значение", "значения", "значений"),
                                       t.Problem);
    if (skippedRecords > 0)
        summary.Skipped << QStringLiteral("%1 не перенесено: нет значения обязательного поля (%2)")
                               .arg(Plural(skippedRecords, "запись", "записи", "записей"),
                                   firstSkipped);
    // The last step: after it the journal exists in its place, and before it nothing outside the
    // temporary file has changed.
    partial.Complete();
    return summary;
}

} // namespace AccessImport

// Builds a multi-line report: a header with counts, one line on where the field labels came from,
// then one line per skipped note, or a single line saying that nothing was skipped.
QString TImportSummary::Text() const
{
    QString text
        = QStringLiteral("Импорт из %1 (%2), таблица «%3»: перенесено %4 из %5, %6; "
                         "журнал: %7.")
              .arg(Source, Format, Table,
                  AccessImport::Plural(Records, "запись", "записи", "записей"),
                  QLocale(QLocale::Russian, QLocale::Russia).toString(SourceRecords),
                  AccessImport::Plural(Columns, "столбец", "столбца", "столбцов"), Journal);
    text += AliasTable ? QStringLiteral("\nПодписи полей взяты из таблицы alias файла.")
                       : QStringLiteral("\nПодписи полей — имена столбцов.");
    if (Skipped.isEmpty())
        text += QStringLiteral("\nПропущено: ничего.");
    else
        for (const QString& s : Skipped)
            text += QStringLiteral("\nПропущено: ") + s;
    return text;
}
