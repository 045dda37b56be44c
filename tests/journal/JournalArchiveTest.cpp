/*
 * Tests archiving the journal. TJournalArchive checks that the journal is the local SQLite file,
 * asks the user, copies the template to a .new file beside the journal, gives the journal a
 * month-and-year archive name by hard link or rename, and then places the copy as the new journal.
 * The fixture builds a data folder with a demo journal and an empty template and snapshots their
 * bytes, so each test can check whether the files were left untouched or swapped exactly. A fault
 * hook is called before each step and returns an errno to fail that step, or runs code that
 * simulates a rival process or a crash. That is how the link path, the rename path and each
 * recovery branch are reached.
 */
#include "journal/JournalArchive.h"
#include "journal/DemoJournal.h"
#include "journal/Journal.h"
#include "platform/db/DbConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// A fixed moment keeps the archive name predictable: January 2026 gives vsk012026.db.
const QDateTime kMoment(QDate(2026, 1, 15), QTime(10, 30));
const QString kArchive = QStringLiteral("vsk012026.db");
const QString kJournal = QStringLiteral("vsk-msk.db");
const QString kTemplate = QStringLiteral("template-msk.db");
constexpr int kRecords = 40;

using TStep = TJournalArchive::TStep;

// Returns the permission bits, including the set-ID and sticky bits, or 0 when stat fails, so a
// missing file never matches an expected mode.
unsigned ModeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Makes the given steps fail with the given errno.
TJournalArchive::TFaultHook FailAt(std::map<TStep, int> faults)
{
    // The map is captured by value, so the hook does not depend on the caller's temporary. A step
    // not in the map returns 0, meaning no fault.
    return [faults](TStep step) {
        const auto it = faults.find(step);
        return it == faults.end() ? 0 : it->second;
    };
}

// A data folder with a demo journal and the empty template.
class JournalArchiveTest : public ::testing::Test {
protected:
    // Creates the 40-record journal and the 0-record template, then keeps their bytes as the
    // baselines for ExpectUnchanged and ExpectArchived.
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        DemoJournal::Create(Path(kJournal), kRecords);
        DemoJournal::Create(Path(kTemplate), 0);
        fJournalBytes = Bytes(kJournal);
        fTemplateBytes = Bytes(kTemplate);
    }

    QString Dir() const { return fDir.path(); }
    QString Path(const QString& name) const { return fDir.filePath(name); }

    QByteArray Bytes(const QString& name) const
    {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QStringList Files() const
    {
        // Hidden and system entries are listed too, so leftover -wal or .new files show up in the
        // comparisons. Sorting by name gives the order template-msk.db, vsk-msk.db, vsk012026.db,
        // because '-' sorts before '0'.
        return QDir(Dir()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    // The records of the journal table in a file, -1 when it is missing or unreadable.
    int Records(const QString& name) const
    {
        if (!QFileInfo::exists(Path(name)))
            return -1;
        // A new connection name for each call avoids clashing with any other registered
        // QSqlDatabase connection.
        const QString connection = QUuid::createUuid().toString();
        int count = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection);
            db.setDatabaseName(Path(name));
            // Opening read-only means that counting never writes to the file being inspected.
            db.setConnectOptions("QSQLITE_OPEN_READONLY");
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec("select count(*) from analysis") && q.next())
                    count = q.value(0).toInt();
            }
        }
        QSqlDatabase::removeDatabase(connection);
        return count;
    }

    void ExpectUnchanged(const char* what) const
    {
        // Only the two original files remain, and the journal matches the snapshot byte for byte.
        EXPECT_EQ(Files(), QStringList({ kTemplate, kJournal })) << what;
        EXPECT_TRUE(Bytes(kJournal) == fJournalBytes) << what << ": the journal changed";
    }

    void ExpectArchived(const char* what) const
    {
        EXPECT_EQ(Files(), QStringList({ kTemplate, kJournal, kArchive })) << what;
        // After a swap, the archive holds the old journal's bytes and the journal is an exact copy
        // of the template.
        EXPECT_TRUE(Bytes(kArchive) == fJournalBytes) << what << ": the archive is not the journal";
        EXPECT_TRUE(Bytes(kJournal) == fTemplateBytes)
            << what << ": the journal is not the template";
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(Path(kArchive)).constData(), &st), 0);
        // A link count of 1 shows that the journal's old name was removed after the hard link, so
        // the archive shares its inode with no other name.
        EXPECT_EQ(st.st_nlink, 1u) << what << ": the archive still shares its file";
    }

    QTemporaryDir fDir;
    QByteArray fJournalBytes;
    QByteArray fTemplateBytes;
};

// The two ways of moving the journal: by a second name, and by a rename where the file
// system has no hard links.
struct TMode {
    const char* Name;
    std::map<TStep, int> Faults;
};
// The rename mode is forced by failing asLink with EPERM. The archive takes that as a file system
// without hard links and goes through asMove instead.
const TMode kModes[] = {
    { "hard link", {} },
    { "rename", { { TJournalArchive::asLink, EPERM } } },
};

TEST(JournalArchiveNameTest, MonthAndYearOfTheMoment)
{
    // The name is vsk, the two-digit month and the four-digit year: 31 Dec 2025 23:59:59 gives
    // vsk122025.db, and 1 Oct 2027 gives vsk102027.db.
    const struct {
        QDateTime Moment;
        const char* Name;
    } cases[] = {
        { kMoment, "vsk012026.db" },
        { QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)), "vsk122025.db" },
        { QDateTime(QDate(2027, 10, 1), QTime(0, 0)), "vsk102027.db" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TJournalArchive::ArchiveFileName(c.Moment), c.Name) << c.Name;
}

TEST_F(JournalArchiveTest, JournalGoesToTheArchiveAndStartsAgainFromTheTemplate)
{
    // Each mode rebuilds the journal, because the previous pass left it replaced by the template.
    for (const TMode& mode : kModes) {
        QFile::remove(Path(kArchive));
        QFile::remove(Path(kJournal));
        DemoJournal::Create(Path(kJournal), kRecords);
        fJournalBytes = Bytes(kJournal);
        ::chmod(QFile::encodeName(Path(kJournal)).constData(), 0640);

        // The 0640 mode just set on the journal must carry over to the archive; this is checked at
        // the end.
        TJournal journal(Dir());
        journal.Start();
        ASSERT_EQ(journal.RecordCount(), kRecords);
        TJournalArchive archive(journal.Connection(), kMoment);
        archive.SetFaultHook(FailAt(mode.Faults));
        QString asked;
        // The question callback records the text it was shown and answers yes; that text must name
        // the archive file.
        const TArchiveOutcome outcome = archive.Run(journal, [&](const QString& question) {
            asked = question;
            return true;
        });
        EXPECT_EQ(outcome.Result, arDone) << mode.Name << ": " << outcome.Message.toStdString();
        EXPECT_TRUE(outcome.Message.isEmpty()) << mode.Name;
        EXPECT_TRUE(asked.contains(kArchive)) << mode.Name;

        ExpectArchived(mode.Name);
        EXPECT_EQ(Records(kArchive), kRecords) << mode.Name;
        // After the swap the query is open on the new, empty journal, which still has the
        // template's alias rows.
        EXPECT_TRUE(journal.Query().Active()) << mode.Name << ": the journal was not reopened";
        EXPECT_EQ(journal.RecordCount(), 0) << mode.Name;
        EXPECT_GT(journal.AliasedCount(), 0) << mode.Name << ": the template's alias rows";
        EXPECT_EQ(ModeOf(Path(kArchive)), 0640u) << mode.Name << ": the archive keeps its mode";
    }
}

// The journal, the template and a journal started from the template hold patients' data:
// their owner's alone under the usual umask, shared with the group in a laboratory's
// set-group-ID folder.
TEST_F(JournalArchiveTest, DataFilesArePrivate)
{
    // Under umask 022, files would otherwise come out 0644, yet the data files must still be
    // private. The saved umask is restored at the end.
    const mode_t saved = ::umask(022);
    QFile::remove(Path(kJournal));
    QFile::remove(Path(kTemplate));
    QDir(Dir()).mkdir("lab");
    const QString lab = Path("lab");
    // 02770 sets the set-group-ID bit, and in such a folder the expected mode is 0660 instead of
    // 0600.
    ASSERT_EQ(::chmod(QFile::encodeName(lab).constData(), 02770), 0);
    const struct {
        const char* Name;
        QString Folder;
        unsigned Expected;
    } Cases[] = {
        { "own folder", Dir(), 0600 },
        { "laboratory's folder", lab, 0660 },
    };
    for (const auto& C : Cases) {
        const QString journal = QDir(C.Folder).filePath(kJournal);
        const QString empty = QDir(C.Folder).filePath(kTemplate);
        // Recreates both removed files, with 3 records in the journal.
        DemoJournal::EnsureFiles(C.Folder, 3);
        EXPECT_EQ(ModeOf(journal), C.Expected) << C.Name << ": the demo journal";
        EXPECT_EQ(ModeOf(empty), C.Expected) << C.Name << ": the template";
        // A template opened to everybody by hand does not open the journals started from it.
        ::chmod(QFile::encodeName(empty).constData(), 0644);

        TDbConnection db(C.Folder);
        // Swap is called on a bare connection, with no question and no journal object to close or
        // reopen.
        const TArchiveOutcome outcome = TJournalArchive(db, kMoment).Swap();
        ASSERT_EQ(outcome.Result, arDone) << C.Name << ": " << outcome.Message.toStdString();
        // The new journal, made from the 0644 template, and the archive both keep the mode
        // expected for the folder.
        EXPECT_EQ(ModeOf(journal), C.Expected) << C.Name << ": the new journal";
        EXPECT_EQ(ModeOf(QDir(C.Folder).filePath(kArchive)), C.Expected)
            << C.Name << ": the archive";
    }
    ::umask(saved);
}

TEST_F(JournalArchiveTest, RecordBeingEditedGoesIntoTheArchive)
{
    TJournal journal(Dir());
    journal.Start();
    // The record is left in edit mode and unposted, so the archive only holds it if Run posts the
    // pending edit before moving the file.
    journal.Query().Edit();
    journal.Query().FieldByName("PATIENT").SetAsWideString("Архивная Запись");
    EXPECT_EQ(TJournalArchive(journal.Connection(), kMoment).Run(journal).Result, arDone);
    // A separate connection reads the archive file directly, apart from the journal's reopened
    // connection.
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(Path(kArchive));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("select count(*) from analysis where PATIENT = 'Архивная Запись'"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
    }
    QSqlDatabase::removeDatabase(name);
}

TEST_F(JournalArchiveTest, DeclinedQuestionChangesNothing)
{
    TJournal journal(Dir());
    journal.Start();
    // Counts closes of the journal query; a declined question must not close it.
    QSignalSpy closed(&journal.Query(), &TDbQuery::AfterClose);
    TJournalArchive archive(journal.Connection(), kMoment);
    const TArchiveOutcome outcome = archive.Run(journal, [](const QString&) { return false; });
    EXPECT_EQ(outcome.Result, arCancelled);
    EXPECT_TRUE(outcome.Message.isEmpty());
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(journal.RecordCount(), kRecords);
    ExpectUnchanged("declined");
}

TEST_F(JournalArchiveTest, TemplateMissingLeavesTheJournalOpen)
{
    // Without the template nothing can replace the journal, so the run stops before closing the
    // query or creating any file.
    QFile::remove(Path(kTemplate));
    TJournal journal(Dir());
    journal.Start();
    QSignalSpy closed(&journal.Query(), &TDbQuery::AfterClose);
    TJournalArchive archive(journal.Connection(), kMoment);
    const TArchiveOutcome outcome = archive.Run(journal);
    EXPECT_EQ(outcome.Result, arTemplateMissing);
    EXPECT_EQ(outcome.Message,
        "Шаблон новой базы (template-msk.db) отсуствует в рабочей папке.\n"
        "Свяжитесь с разработчиком для получения этого файла!");
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(journal.RecordCount(), kRecords);
    EXPECT_EQ(Files(), QStringList({ kJournal }));
    EXPECT_TRUE(Bytes(kJournal) == fJournalBytes);
}

TEST_F(JournalArchiveTest, ExistingArchiveIsNeverOverwritten)
{
    const QString expected = "Файл резервной копии предыдущего года (\"vsk012026.db\") уже "
                             "существует.";
    TJournal journal(Dir());
    journal.Start();
    // The first run succeeds. A second run with the same moment finds the archive name taken, and
    // leaves the archive, the journal (now the template) and the open query as they are.
    EXPECT_EQ(TJournalArchive(journal.Connection(), kMoment).Run(journal).Result, arDone);
    const QByteArray archived = Bytes(kArchive);
    const TArchiveOutcome second = TJournalArchive(journal.Connection(), kMoment).Run(journal);
    EXPECT_EQ(second.Result, arArchiveExists);
    EXPECT_EQ(second.Message, expected);
    EXPECT_TRUE(Bytes(kArchive) == archived);
    EXPECT_TRUE(Bytes(kJournal) == fTemplateBytes);
    EXPECT_TRUE(journal.Query().Active());
    QFile::remove(Path(kArchive));
    QFile::remove(Path(kJournal));
    ASSERT_TRUE(QFile::copy(Path(kTemplate), Path(kJournal)));

    // An archive that appears after the checks, while the journal is being moved.
    for (const TMode& mode : kModes) {
        QFile::remove(Path(kJournal));
        QFile::remove(Path(kArchive));
        DemoJournal::Create(Path(kJournal), kRecords);
        fJournalBytes = Bytes(kJournal);
        TDbConnection db(Dir());
        TJournalArchive archive(db, kMoment);
        // The hook writes a foreign archive just before the step that would give the journal the
        // archive name, after the existence check has already passed.
        const TStep moveStep
            = mode.Faults.empty() ? TJournalArchive::asLink : TJournalArchive::asMove;
        archive.SetFaultHook([&](TStep step) {
            if (step == moveStep) {
                QFile f(Path(kArchive));
                f.open(QIODevice::WriteOnly);
                f.write("someone else's");
            }
            // Apart from that, the mode's own faults still apply, so the rename mode still reaches
            // asMove.
            return mode.Faults.count(step) ? mode.Faults.at(step) : 0;
        });
        const TArchiveOutcome outcome = archive.Swap();
        EXPECT_EQ(outcome.Result, arArchiveExists) << mode.Name;
        EXPECT_EQ(outcome.Message, expected) << mode.Name;
        // The foreign file is kept and the journal is unchanged; only three files remain, so the
        // .new copy is not left behind.
        EXPECT_EQ(Bytes(kArchive), "someone else's") << mode.Name;
        EXPECT_TRUE(Bytes(kJournal) == fJournalBytes) << mode.Name;
        EXPECT_EQ(Files(), QStringList({ kTemplate, kJournal, kArchive })) << mode.Name;
    }
}

TEST_F(JournalArchiveTest, FailedStepsLeaveTheJournalWhole)
{
    using J = TJournalArchive;
    const struct {
        const char* Name;
        std::map<TStep, int> Faults;
        TArchiveResult Result;
        const char* Message; // a part of it
    } cases[] = {
        { "copy fails", { { J::asCopy, EIO } }, arCopyFailed, "Журнал не изменён." },
        { "link refused", { { J::asLink, EACCES } }, arRenameFailed,
            "Невозможно переименовать \"vsk-msk.db\" в \"vsk012026.db\"!" },
        { "rename refused", { { J::asLink, EPERM }, { J::asMove, EACCES } }, arRenameFailed,
            "Невозможно переименовать \"vsk-msk.db\" в \"vsk012026.db\"!" },
        { "placing fails after the link", { { J::asPlace, EIO } }, arRestored,
            "Журнал возвращён на место" },
        { "placing fails after the rename", { { J::asLink, EPERM }, { J::asPlace, EIO } },
            arRestored, "Журнал возвращён на место" },
        { "placing and unlinking fail", { { J::asPlace, EIO }, { J::asRestore, EIO } }, arRestored,
            "Журнал возвращён на место" },
    };
    // A failure before the move leaves the journal untouched, and a failure while placing moves it
    // back (arRestored). In every case the query ends active with all 40 records.
    for (const auto& c : cases) {
        TJournal journal(Dir());
        journal.Start();
        TJournalArchive archive(journal.Connection(), kMoment);
        archive.SetFaultHook(FailAt(c.Faults));
        const TArchiveOutcome outcome = archive.Run(journal);
        EXPECT_EQ(outcome.Result, c.Result) << c.Name;
        EXPECT_TRUE(outcome.Message.contains(QString::fromUtf8(c.Message)))
            << c.Name << ": " << outcome.Message.toStdString();
        EXPECT_TRUE(journal.Query().Active()) << c.Name;
        EXPECT_EQ(journal.RecordCount(), kRecords) << c.Name;
        EXPECT_TRUE(Bytes(kJournal) == fJournalBytes) << c.Name;
        if (Files().contains(kArchive)) {
            // Only a second name of the journal may stay behind, and the next archive
            // finishes the job.
            EXPECT_STREQ(c.Name, "placing and unlinking fail");
            // A rerun with no faults completes the swap from the state left behind.
            EXPECT_EQ(TJournalArchive(journal.Connection(), kMoment).Run(journal).Result, arDone);
            ExpectArchived(c.Name);
            // Ends the loop here; this case is the last in the table, so no case is skipped.
            return;
        }
        ExpectUnchanged(c.Name);
    }
}

TEST_F(JournalArchiveTest, JournalLeftInTheArchiveWhenItCannotGoBack)
{
    TJournal journal(Dir());
    journal.Start();
    TJournalArchive archive(journal.Connection(), kMoment);
    // Rename mode with both placing and restoring failing: the journal then exists only under the
    // archive name.
    archive.SetFaultHook(FailAt({ { TJournalArchive::asLink, EPERM },
        { TJournalArchive::asPlace, EIO }, { TJournalArchive::asRestore, EIO } }));
    const TArchiveOutcome outcome = archive.Run(journal);
    EXPECT_EQ(outcome.Result, arRestoreFailed);
    EXPECT_TRUE(outcome.Message.contains("находятся в файле «vsk012026.db»"))
        << outcome.Message.toStdString();
    EXPECT_TRUE(outcome.Message.contains("vsk-msk.db")) << "the reopen's own error follows";
    // With no file at the journal's name, the reopen fails and the query stays closed.
    EXPECT_FALSE(journal.Query().Active());
    EXPECT_EQ(Files(), QStringList({ kTemplate, kArchive }));
    EXPECT_TRUE(Bytes(kArchive) == fJournalBytes);
}

TEST_F(JournalArchiveTest, JournalInUseElsewhereIsRefused)
{
    // A reader inside an open transaction, or a writer holding a write lock with a pending delete,
    // must each make the archive refuse.
    const struct {
        const char* Name;
        QStringList Statements;
    } cases[] = {
        { "reading", { "begin", "select count(*) from analysis" } },
        { "writing", { "begin immediate", "delete from analysis where OBJ_NUM >= 0" } },
    };
    for (const auto& c : cases) {
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", name);
            other.setDatabaseName(Path(kJournal));
            ASSERT_TRUE(other.open());
            QSqlQuery q(other);
            for (const QString& s : c.Statements)
                ASSERT_TRUE(q.exec(s)) << s.toStdString();
            TJournal journal(Dir());
            TJournalArchive archive(journal.Connection(), kMoment);
            // A 50 ms busy timeout makes the refusal quick instead of a long wait on the lock.
            archive.SetBusyTimeout(50);
            const TArchiveOutcome outcome = archive.Run(journal);
            EXPECT_EQ(outcome.Result, arJournalBusy) << c.Name;
            EXPECT_TRUE(outcome.Message.contains("другом рабочем месте")) << c.Name;
            // The refusal comes before any file is made: there is no archive and no .new copy.
            EXPECT_FALSE(QFileInfo::exists(Path(kArchive))) << c.Name;
            EXPECT_FALSE(QFileInfo::exists(Path(kJournal + ".new"))) << c.Name;
            // Rolling back shows that the other transaction was still intact, and releases its
            // lock before the files are read.
            EXPECT_TRUE(q.exec("rollback")) << c.Name;
        }
        QSqlDatabase::removeDatabase(name);
        ExpectUnchanged(c.Name);
        // The uncommitted delete was discarded, so every record remains.
        EXPECT_EQ(Records(kJournal), kRecords) << c.Name;
    }
}

TEST_F(JournalArchiveTest, IdleConnectionCannotWriteIntoTheArchive)
{
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", name);
        other.setDatabaseName(Path(kJournal));
        ASSERT_TRUE(other.open());
        QSqlQuery q(other);
        // This connection has read and finished, so it holds no lock but keeps its file open.
        ASSERT_TRUE(q.exec("select count(*) from analysis"));
        q.finish();

        TDbConnection db(Dir());
        EXPECT_EQ(TJournalArchive(db, kMoment).Swap().Result, arDone);
        // After the swap, this connection's insert must fail rather than add a row to the archive
        // through the file it still has open.
        EXPECT_FALSE(q.exec("insert into analysis (OBJ_NUM) values (999999)"))
            << "the write went into the archive";
    }
    QSqlDatabase::removeDatabase(name);
    ExpectArchived("idle connection");
    EXPECT_EQ(Records(kArchive), kRecords);
    // The archive holds exactly the original records and the new journal none, so nothing leaked
    // into either.
    EXPECT_EQ(Records(kJournal), 0);
}

TEST_F(JournalArchiveTest, JournalReplacedWhileWaitingForTheLockIsLeftAlone)
{
    // Another workstation archives first: the lock this one waited for is then on the other
    // workstation's archive, not on the journal.
    sqlite3* other = nullptr;
    // A raw sqlite3 handle takes an exclusive lock, so the archive thread blocks waiting on the
    // journal.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(Path(kJournal)).constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
    TDbConnection db(Dir());
    TJournalArchive archive(db, kMoment);
    // A 10-second timeout keeps the archive waiting while another workstation's archive is
    // simulated below.
    archive.SetBusyTimeout(10000);
    TArchiveOutcome outcome;
    std::thread waiting([&] { outcome = archive.Swap(); });
    // Half a second lets the thread reach its wait before the files change under it.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Simulates the other workstation: the journal is renamed to the December 2025 archive and
    // replaced with the template, and then the lock is released.
    EXPECT_TRUE(QFile::rename(Path(kJournal), Path("vsk122025.db")));
    EXPECT_TRUE(QFile::copy(Path(kTemplate), Path(kJournal)));
    sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
    waiting.join();
    sqlite3_close(other);
    // The archive reports busy rather than archiving a file that is no longer at the journal's
    // path, and neither file is touched.
    EXPECT_EQ(outcome.Result, arJournalBusy);
    EXPECT_EQ(Files(), QStringList({ kTemplate, kJournal, "vsk122025.db" }));
    EXPECT_TRUE(Bytes("vsk122025.db") == fJournalBytes);
    EXPECT_TRUE(Bytes(kJournal) == fTemplateBytes);
}

TEST_F(JournalArchiveTest, WriteAheadLogGoesWithTheJournal)
{
    // A program that dies in WAL mode leaves committed records in the log beside the file.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child writes two records in WAL mode with autocheckpoint off and exits without closing,
    // so the records exist only in the -wal file.
    if (child == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(Path(kJournal)).constData(), &db);
        const int rc = sqlite3_exec(db,
            "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
            "insert into analysis (OBJ_NUM) values (900001);"
            "insert into analysis (OBJ_NUM) values (900002);",
            nullptr, nullptr, nullptr);
        ::_exit(rc == SQLITE_OK ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // A non-empty log shows that the two records are outside the main file.
    ASSERT_TRUE(QFileInfo(Path(kJournal + "-wal")).size() > 0);

    TDbConnection db(Dir());
    const TArchiveOutcome outcome = TJournalArchive(db, kMoment).Swap();
    EXPECT_EQ(outcome.Result, arDone) << outcome.Message.toStdString();
    EXPECT_EQ(Files(), QStringList({ kTemplate, kJournal, kArchive }))
        << "a log left beside the new journal would be replayed into it";
    // The archive holds 42 records, so the log's contents went along with the journal and none
    // were replayed into the new one.
    EXPECT_EQ(Records(kArchive), kRecords + 2);
    EXPECT_EQ(Records(kJournal), 0);
}

TEST_F(JournalArchiveTest, SourcesOtherThanTheJournalFileChangeNothing)
{
    // Server strings, a DRIVER string and any DSN other than the bare vsk2 give arServerSource; a
    // file other than the journal gives arOtherFile.
    const struct {
        const char* ConnectionString;
        TArchiveResult Result;
    } cases[] = {
        { "postgresql://db.example/journal", arServerSource },
        { "host=db.example dbname=journal user=lab", arServerSource },
        { "DRIVER={SQLite3};Database=/srv/vsk-msk.db", arServerSource },
        { "DSN=vsk2;UID=lab", arServerSource },
        { "DSN=elsewhere", arServerSource },
        { "other.db", arOtherFile },
        { "/srv/journal/vsk-msk.db", arOtherFile },
    };
    for (const auto& c : cases) {
        TDbConnection db(Dir());
        db.SetConnectionString(c.ConnectionString);
        TJournalArchive archive(db, kMoment);
        const TArchiveOutcome outcome = archive.Swap();
        EXPECT_EQ(outcome.Result, c.Result) << c.ConnectionString;
        EXPECT_FALSE(outcome.Message.isEmpty()) << c.ConnectionString;
        if (c.Result == arServerSource) {
            EXPECT_TRUE(outcome.Message.contains("выполняется на сервере")) << c.ConnectionString;
        }
        ExpectUnchanged(c.ConnectionString);
    }
    // The journal's own name, an sqlite: path to it and the bare vsk2 DSN all count as the
    // journal, so Check reports arReady.
    for (const QString& same : { kJournal, "sqlite:" + Path(kJournal), QString("DSN=vsk2") }) {
        TDbConnection db(Dir());
        db.SetConnectionString(same);
        EXPECT_EQ(TJournalArchive(db, kMoment).Check().Result, arReady) << same.toStdString();
    }
}

// A crash (or a kill) before any step of the swap leaves every record in the journal or
// in the archive, and the next archive finishes the job where hard links are available.
TEST_F(JournalArchiveTest, CrashAtAnyStepLosesNoRecord)
{
    using J = TJournalArchive;
    for (const TMode& mode : kModes) {
        const bool linking = mode.Faults.empty();
        // For each mode, a crash is simulated right before the copy, right before that mode's move
        // step, and right before placing.
        for (const TStep crashAt : { J::asCopy, linking ? J::asLink : J::asMove, J::asPlace }) {
            const std::string what
                = std::string(mode.Name) + ", crash before step " + std::to_string(int(crashAt));
            QFile::remove(Path(kArchive));
            QFile::remove(Path(kJournal));
            QFile::remove(Path(kJournal + ".new"));
            DemoJournal::Create(Path(kJournal), kRecords);

            TDbConnection db(Dir());
            TJournalArchive archive(db, kMoment);
            // At the chosen step the hook ends the process with status 0. Before a move step it
            // first leaves a half-written .new file, as a kill in the middle of the copy would.
            // Other steps get only the mode's usual faults.
            archive.SetFaultHook([&](TStep step) {
                if (step == crashAt) {
                    if (step == J::asLink || step == J::asMove) {
                        // Half a copy, as a kill in the middle of it would leave.
                        QFile f(Path(kJournal + ".new"));
                        f.open(QIODevice::WriteOnly);
                        f.write(fTemplateBytes.left(fTemplateBytes.size() / 2));
                    }
                    ::_exit(0);
                }
                return mode.Faults.count(step) ? mode.Faults.at(step) : 0;
            });
            // The swap runs in a forked child, so _exit in the hook ends only the child. A normal
            // return from Swap exits with 1, which fails the status check.
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                archive.Swap();
                ::_exit(1);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << what;

            // Every record is in one of the two files, and the journal is never partly filled: it
            // is full, empty from the template, or absent (-1).
            const int inJournal = Records(kJournal);
            const int inArchive = Records(kArchive);
            EXPECT_TRUE(inJournal == kRecords || inArchive == kRecords) << what;
            EXPECT_TRUE(inJournal == kRecords || inJournal == 0 || inJournal == -1) << what;

            // The second swap runs in this process with only the mode's faults, without the crash.
            archive.SetFaultHook(FailAt(mode.Faults));
            const TArchiveOutcome again = archive.Swap();
            if (!linking && crashAt == J::asPlace) {
                // Between the two renames only the archive holds the journal.
                EXPECT_EQ(again.Result, arNoJournal) << what;
                EXPECT_EQ(inArchive, kRecords) << what;
                continue;
            }
            // Otherwise the rerun completes despite a stale .new file or a leftover second name,
            // and no extra file remains.
            EXPECT_EQ(again.Result, arDone) << what << ": " << again.Message.toStdString();
            EXPECT_EQ(Records(kArchive), kRecords) << what;
            EXPECT_EQ(Records(kJournal), 0) << what;
            EXPECT_EQ(Files(), QStringList({ kTemplate, kJournal, kArchive })) << what;
        }
    }
}

} // namespace
