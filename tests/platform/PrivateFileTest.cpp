#include "platform/db/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The usual umask of a desktop session, which alone would leave every new file readable by
// every user; restored when the test ends.
class TUsualUmask {
public:
    TUsualUmask() { fSaved = ::umask(022); }
    ~TUsualUmask() { ::umask(fSaved); }

private:
    mode_t fSaved;
};

unsigned ModeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// A plain folder keeps the data to its owner; a laboratory's folder (set-group-ID, so files
// take its group) shares it with the group, never with the others. SQLite gives the files
// it keeps beside a database the database file's own mode, so making the main file private
// is enough for them as well.
TEST(PrivateFileTest, OwnerOnlyOrTheSharedFoldersGroupWhateverTheUmask)
{
    const TUsualUmask umask;
    QTemporaryDir root;
    struct {
        const char* Name;
        unsigned FolderMode;
        unsigned Expected;
    } Cases[] = {
        { "own folder", 0755, 0600 },
        { "group folder with set-group-ID", 02770, 0660 },
        { "group folder without it", 0770, 0600 },
    };
    for (const auto& C : Cases) {
        const QString folder = root.filePath(C.Name);
        ASSERT_TRUE(QDir(root.path()).mkdir(C.Name));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), C.FolderMode), 0);
        EXPECT_EQ(PrivateFileMode(folder), C.Expected) << C.Name;

        const QString file = folder + "/vsk-msk.db";
        const int handle = ::open(
            QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        ASSERT_GE(handle, 0) << C.Name;
        EXPECT_EQ(MakeFilePrivate(handle, folder), 0) << C.Name;
        ::close(handle);
        EXPECT_EQ(ModeOf(file), C.Expected) << C.Name;

        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(
                      QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
        EXPECT_EQ(Exec(db, "begin; create table t (x); insert into t values (1)"), SQLITE_OK);
        EXPECT_EQ(ModeOf(file + "-journal"), C.Expected) << C.Name << ": rollback journal";
        EXPECT_EQ(Exec(db, "commit; pragma journal_mode=wal; insert into t values (2)"), SQLITE_OK);
        EXPECT_EQ(ModeOf(file + "-wal"), C.Expected) << C.Name << ": write-ahead log";
        EXPECT_EQ(ModeOf(file + "-shm"), C.Expected) << C.Name << ": shared memory index";
        sqlite3_close(db);
    }
}

} // namespace
