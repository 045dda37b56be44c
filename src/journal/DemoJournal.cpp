/*
 * Builds demonstration journals, as SQLite files or as tables on a PostgreSQL server, from a
 * compiled-in schema and word lists. Create writes into a ".part" file made private first. It runs
 * the schema and the generated records in one transaction and only then renames the file into
 * place. CreateOnServer adapts the schema to the server's types and also refuses to touch an
 * existing journal. EnsureFiles makes the journal and an empty template only when each is missing,
 * and the text helpers phrase the results for the user. The records depend only on the seed, the
 * word lists and the current year.
 */
#include "journal/DemoJournal.h"

#include "platform/db/ConnectionSecrets.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/DbErrorText.h"
#include "platform/db/PrivateFile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>

// The word lists and the schema are compiled into this static library; it has to ask for
// them to be registered, or the linker leaves them out.
static void InitDemoResources() { Q_INIT_RESOURCE(data); }

namespace {

const QString kCreateFailed = QStringLiteral("Не удалось создать журнал");
const QString kCreateFileFailed = QStringLiteral("Не удалось создать журнал %1");

} // namespace

namespace DemoJournal {

// The statements of the journal's schema, comments dropped.
QStringList SchemaStatements()
{
    // The resources must be registered before the first read from them.
    InitDemoResources();
    QFile schemaFile(QStringLiteral(":/data/schema.sql"));
    schemaFile.open(QIODevice::ReadOnly);
    QString schema;
    for (const QString& line : QString::fromUtf8(schemaFile.readAll()).split(u'\n'))
        schema += line.section(QStringLiteral("--"), 0, 0) + u'\n';
    QStringList out;
    for (const QString& statement : schema.split(u';'))
        if (!statement.trimmed().isEmpty())
            out << statement;
    return out;
}

namespace {

    QStringList Lines(const QString& resource)
    {
        QFile f(resource);
        f.open(QIODevice::ReadOnly);
        QStringList out;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
            // Lines are trimmed and blank ones dropped, so the lists hold only entries.
            const QString t = line.trimmed();
            if (!t.isEmpty())
                out << t;
        }
        return out;
    }

    // The sections ("# methods", "# units", ...) of the methods file.
    QStringList Section(const QStringList& lines, const QString& name)
    {
        QStringList out;
        bool in = false;
        for (const QString& l : lines) {
            // A heading switches the section on or off, and lines before the first heading are
            // skipped: with ["# units", "mg", "# results", "x"], the name "units" gives ["mg"].
            if (l.startsWith(u'#'))
                in = l.mid(1).trimmed() == name;
            else if (in)
                out << l;
        }
        return out;
    }

    // The schema in the server's types. The records get a key of their own, the last column
    // so that the journal still shows its fields first: the server has no row number to
    // edit a record by, and a case history number may repeat.
    QStringList ServerSchemaStatements()
    {
        QStringList out;
        for (QString statement : SchemaStatements()) {
            // Word boundaries keep names that merely contain the type word unchanged.
            statement.replace(QRegularExpression(QStringLiteral("\\bDOUBLE\\b")),
                QStringLiteral("DOUBLE PRECISION"));
            statement.replace(QRegularExpression(QStringLiteral("\\bLONGTEXT\\b")),
                QStringLiteral("TEXT"));
            if (statement.contains(QLatin1String("CREATE TABLE analysis"))) {
                // The key goes before the last ')', which makes it the table's last column.
                const qsizetype close = statement.lastIndexOf(u')');
                statement.insert(close, QStringLiteral(",\n  ID SERIAL PRIMARY KEY\n"));
            }
            out << statement;
        }
        return out;
    }

    void Exec(QSqlQuery& q, const QString& sql)
    {
        if (!q.exec(sql))
            throw EDatabaseError(DbErrorText::Message(
                kCreateFailed, q.lastError(), true));
    }

    class TGenerator {
    public:
        // A given seed always yields the same sequence from this generator.
        explicit TGenerator(unsigned seed)
            : fRandom(seed)
        {
            InitDemoResources();
            for (const QString& l : Lines(QStringLiteral(":/data/words/surnames.txt"))) {
                const QStringList pair = l.split(u'\t');
                // A line holds the male and female surname separated by a tab; without a tab both
                // forms are the same.
                fSurnames.push_back({ pair.value(0), pair.value(1, pair.value(0)) });
            }
            fNames = Lines(QStringLiteral(":/data/words/given_names_patronymics.txt"));
            fObjects = Lines(QStringLiteral(":/data/words/objects.txt"));
            fSubstances = Lines(QStringLiteral(":/data/words/substances.txt"));
            const QStringList m = Lines(QStringLiteral(":/data/words/methods_units_results.txt"));
            fMethods = Section(m, QStringLiteral("methods"));
            fUnits = Section(m, QStringLiteral("units"));
            fResults = Section(m, QStringLiteral("results"));
            for (const QString& r : fResults)
                if (!r.startsWith(QStringLiteral("не ")))
                    fFoundResults << r;
            // Pick needs a non-empty list, since an empty one would ask for a number between 0 and
            // -1.
            if (fSurnames.empty() || fNames.isEmpty() || fObjects.isEmpty()
                || fSubstances.isEmpty() || fMethods.isEmpty() || fUnits.isEmpty()
                || fFoundResults.isEmpty())
                throw EDatabaseError(QStringLiteral("Нет словарей демонстрационного журнала."));
        }

        // Both bounds are included, whereas Real never returns hi.
        int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(fRandom); }
        double Real(double lo, double hi)
        {
            return std::uniform_real_distribution<double>(lo, hi)(fRandom);
        }
        const QString& Pick(const QStringList& list) { return list[Int(0, int(list.size()) - 1)]; }

        QString Person()
        {
            const QString& name = Pick(fNames);
            const auto& pair = fSurnames[Int(0, int(fSurnames.size()) - 1)];
            // A name line holds the given name and patronymic, and the patronymic's ending decides
            // which surname form is used.
            const bool female = name.endsWith(QStringLiteral("вна"));
            return (female ? pair.second : pair.first) + u' ' + name;
        }

        QString Initials()
        {
            const auto& pair = fSurnames[Int(0, int(fSurnames.size()) - 1)];
            const QStringList parts = Pick(fNames).split(u' ');
            const bool female = parts.value(1).endsWith(QStringLiteral("вна"));
            // Given name and patronymic "A B" with a surname give "Surname A.B.".
            return (female ? pair.second : pair.first) + u' ' + parts.value(0).left(1) + u'.'
                + parts.value(1).left(1) + u'.';
        }

        std::mt19937 fRandom;
        std::vector<std::pair<QString, QString>> fSurnames;
        QStringList fNames, fObjects, fSubstances, fMethods, fUnits, fResults, fFoundResults;
    };

    const QStringList kInstitutions = {
        QStringLiteral("ГБУЗ «Городская клиническая больница № 1»"),
        QStringLiteral("ГБУЗ «Городская клиническая больница № 15»"),
        QStringLiteral("Бюро судебно-медицинской экспертизы, районное отделение"),
        QStringLiteral("Наркологический диспансер № 3"),
        QStringLiteral("Станция скорой медицинской помощи"),
        QStringLiteral("Детская городская больница № 2"),
        QStringLiteral("Отдел полиции по Центральному району"),
    };

    const QStringList kNotes = {
        QStringLiteral("Повторное исследование по запросу следователя."),
        QStringLiteral("Объект поступил в ненадлежащей упаковке; целостность пломбы "
                       "нарушена, составлен акт."),
        QStringLiteral("Исследование выполнено в два этапа:\nскрининг методом ИФА, затем "
                       "подтверждение методом ГХ-МС."),
        QStringLiteral("Остаток объекта возвращён на хранение."),
    };

    // The bind calls must follow the sixteen columns of the insert in order, since values are
    // bound by position for each exec.
    void Fill(QSqlDatabase& db, int records, unsigned seed)
    {
        TGenerator g(seed);
        QSqlQuery q(db);
        q.prepare(QStringLiteral(
            "insert into analysis (OBJ_NUM, OBJ_GETD, OBJ_DELIVD, AN_DATE, PATIENT, BIRTH_YEAR,"
            " INSTITUTION, OBJ_KIND, SUBSTANCES, CONC_BLOOD, CONC_URINE, UNITS, METHOD,"
            " ANALYST, CONCLUSION, NOTE) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        const QDate yearStart(QDate::currentDate().year(), 1, 1);
        QStringList analysts;
        // Six analysts are drawn once, so records share them.
        for (int i = 0; i < 6; ++i)
            analysts << g.Initials();
        int number = 1000;
        for (int i = 0; i < records; ++i) {
            // Numbers rise by 1 to 3 each time, so they stay distinct and the first is 1001 to
            // 1003.
            number += g.Int(1, 3);
            // The latest analysis date is day 340+3+10 = 353, so every date stays in the current
            // year.
            const QDate taken = yearStart.addDays(g.Int(0, 340));
            const QDate delivered = taken.addDays(g.Int(0, 3));
            const QDate analysed = delivered.addDays(g.Int(0, 10));
            const bool found = g.Int(0, 99) < 55;
            QStringList substances;
            if (found)
                for (int n = g.Int(1, 3); n > 0; --n)
                    substances << g.Pick(g.fSubstances);
            // With duplicates removed, a found record lists one to three distinct substances.
            substances.removeDuplicates();
            const bool ethanol = substances.contains(QStringLiteral("этанол"));
            QVariant blood, urine;
            if (found && g.Int(0, 9) < 8)
                blood = std::round(g.Real(0.01, ethanol ? 4.5 : 1.2) * 1000) / 1000;
            if (found && g.Int(0, 9) < 5)
                urine = std::round(g.Real(0.01, ethanol ? 5.5 : 2.5) * 1000) / 1000;
            q.addBindValue(number);
            q.addBindValue(taken.toString(Qt::ISODate));
            q.addBindValue(delivered.toString(Qt::ISODate));
            // One record in twenty has no analysis date, bound as a typed null string.
            q.addBindValue(g.Int(0, 19) == 0 ? QVariant(QMetaType(QMetaType::QString))
                                             : QVariant(analysed.toString(Qt::ISODate)));
            q.addBindValue(g.Person());
            q.addBindValue(g.Int(1938, 2010));
            q.addBindValue(g.Pick(kInstitutions));
            q.addBindValue(g.Pick(g.fObjects));
            q.addBindValue(found ? substances.join(QStringLiteral(", "))
                                 : QStringLiteral("не обнаружено"));
            // A value not drawn is bound as a null double, keeping the column numeric.
            q.addBindValue(blood.isValid() ? blood : QVariant(QMetaType(QMetaType::Double)));
            q.addBindValue(urine.isValid() ? urine : QVariant(QMetaType(QMetaType::Double)));
            q.addBindValue(ethanol ? QStringLiteral("г/л") : g.Pick(g.fUnits));
            q.addBindValue(g.Pick(g.fMethods));
            q.addBindValue(g.Pick(analysts));
            q.addBindValue(found ? g.Pick(g.fFoundResults) : QStringLiteral("не обнаружен"));
            q.addBindValue(g.Int(0, 9) == 0 ? QVariant(g.Pick(kNotes))
                                            : QVariant(QMetaType(QMetaType::QString)));
            // A failed insert throws, and the caller's transaction discards everything written so
            // far.
            if (!q.exec())
                throw EDatabaseError(DbErrorText::Message(
                    kCreateFailed, q.lastError(), true));
        }
    }

} // namespace

QString TemplateFileName() { return QStringLiteral("template-msk.db"); }

void Create(const QString& path, int records, unsigned seed)
{
    // An existing file is never replaced.
    if (QFileInfo::exists(path))
        throw EDatabaseError(QStringLiteral("Файл уже существует: %1").arg(path));
    const QString partial = path + QStringLiteral(".part");
    // A leftover partial file from an earlier attempt would make the exclusive create fail, so it
    // is removed first.
    QFile::remove(partial);
    // The file is made private before SQLite writes a record into it; SQLite takes an empty
    // file for a new database and gives its rollback journal the file's mode.
    const int handle = ::open(
        QFile::encodeName(partial).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // errno is taken before close can change it; a nonzero rc stops the creation.
    const int rc = handle < 0 ? errno : MakeFilePrivate(handle, QFileInfo(path).absolutePath());
    if (handle >= 0)
        ::close(handle);
    if (rc != 0) {
        QFile::remove(partial);
        throw EDatabaseError(kCreateFileFailed.arg(path) + QStringLiteral(": ")
            + QString::fromLocal8Bit(std::strerror(rc)));
    }
    // A unique connection name keeps concurrent creations from sharing one registered connection.
    const QString name = QStringLiteral("demo-") + QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(partial);
        if (!db.open())
            throw EDatabaseError(DbErrorText::Message(
                kCreateFileFailed.arg(path), db.lastError(), true));
        try {
            QSqlQuery q(db);
            // Explicit begin and commit put the schema and all records in one transaction.
            Exec(q, QStringLiteral("begin"));
            for (const QString& statement : SchemaStatements())
                Exec(q, statement);
            Fill(db, records, seed);
            Exec(q, QStringLiteral("commit"));
        } catch (...) {
            db.close();
            QSqlDatabase::removeDatabase(name);
            QFile::remove(partial);
            throw;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    // The target appears only once complete, because rename is the last step.
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        throw EDatabaseError(kCreateFileFailed.arg(path));
    }
}

namespace {

    QString RecordsText(int n)
    {
        // The Russian plural form follows the last digits: 21 takes the singular, 23 the few form,
        // and 12 and 111 the many form through the 11–14 rule. The number is grouped in the
        // Russian way.
        const int last = n % 10, lastTwo = n % 100;
        const char* word = lastTwo >= 11 && lastTwo <= 14 ? "записей"
            : last == 1                                   ? "запись"
            : last >= 2 && last <= 4                      ? "записи"
                                                          : "записей";
        return QLocale(QLocale::Russian, QLocale::Russia).toString(n) + u' '
            + QString::fromUtf8(word);
    }

} // namespace

void CreateOnServer(TDbConnection& connection, int records, unsigned seed)
{
    connection.Open();
    // Only PostgreSQL is supported on a server, and the message masks the connection's secrets.
    if (connection.Dialect() != sdPostgres)
        throw EDatabaseError(QStringLiteral(
            "Демонстрационный журнал создаётся в рабочей папке или на сервере PostgreSQL, "
            "а «%1» — другой источник данных. Ничего не создано.")
                                 .arg(MaskConnectionSecrets(connection.ConnectionString())));
    QSqlDatabase db = connection.Database();
    QSqlQuery q(db);
    // to_regclass gives null for a missing table, so a true value means a journal already exists.
    Exec(q, QStringLiteral("select to_regclass('analysis') is not null"));
    if (q.next() && q.value(0).toBool())
        throw EDatabaseError(QStringLiteral("На сервере уже есть журнал (таблица analysis): "
                                            "новый не создан, записи не тронуты."));
    // One transaction for the schema and the records: a failure leaves no half journal.
    if (!db.transaction())
        throw EDatabaseError(DbErrorText::Message(
            kCreateFailed, db.lastError(), false));
    try {
        for (const QString& statement : ServerSchemaStatements())
            Exec(q, statement);
        Fill(db, records, seed);
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        // The error is kept before rollback so the rollback cannot replace it.
        const QSqlError error = db.lastError();
        db.rollback();
        throw EDatabaseError(
            DbErrorText::Message(kCreateFailed, error, false));
    }
}

QString ServerMadeText(int records)
{
    return QStringLiteral("Создан демонстрационный журнал на сервере: %1").arg(RecordsText(records));
}

TMadeFiles EnsureFiles(const QString& dataDir, int records)
{
    // A failed mkpath is left to Create, which then cannot open its file and reports that.
    QDir().mkpath(dataDir);
    const QDir dir(dataDir);
    TMadeFiles made;
    const QString journal = dir.filePath(TDbConnection::JournalFileName());
    if (!QFileInfo::exists(journal)) {
        // Each path is recorded only when this call made the file, so an existing journal or
        // template stays untouched and unlisted.
        Create(journal, records);
        made.Journal = journal;
    }
    const QString empty = dir.filePath(TemplateFileName());
    if (!QFileInfo::exists(empty)) {
        Create(empty, 0);
        made.Template = empty;
    }
    return made;
}


QString MadeFilesText(const TMadeFiles& made, const QString& dataDir, int records)
{
    // The records count is used only when a journal was made; otherwise the message names the
    // journal already present.
    const QString journal = QDir(dataDir).filePath(TDbConnection::JournalFileName());
    const QString madeTemplate = QStringLiteral("пустой шаблон: %1").arg(made.Template);
    if (!made.Journal.isEmpty()) {
        QString text = QStringLiteral("Создан демонстрационный журнал: %1, %2")
                           .arg(RecordsText(records), made.Journal);
        if (!made.Template.isEmpty())
            text += QStringLiteral("; ") + madeTemplate;
        return text;
    }
    QString text = QStringLiteral("Журнал уже есть, новый не создан: %1").arg(journal);
    if (!made.Template.isEmpty())
        text += QStringLiteral("; создан ") + madeTemplate;
    return text;
}

} // namespace DemoJournal
