/*
 * Tests how the data folder is chosen and prepared. ChooseDataFolder ranks a --data-dir value, a
 * machine-wide folder, a writable program folder and the user's data folder, and the other tests
 * check the helpers that supply those facts. SetRegDataDir redirects the settings files into a
 * temporary folder and is reset to an empty path at the end, so the redirection does not reach
 * other tests. PrepareDataFolder creates files only in a user folder, and JournalPlaceText
 * describes where the journal is without showing a password.
 */
#include "journal/DataFolder.h"
#include "journal/DemoJournal.h"
#include "platform/db/DbConnection.h"
#include "platform/registry/RegPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(DataFolderTest, ChoosesByTheTable)
{
    // Facts is filled by position. Going by the case names, its six members are the --data-dir
    // value, the machine-wide folder, the program's folder, whether that folder is writable,
    // XDG_DATA_HOME and the home folder.
    struct TCase {
        const char* Name;
        TDataFolderFacts Facts;
        QString Path;
        TDataFolderSource Source;
    };
    const QString program = QStringLiteral("/opt/veskor/bin");
    const QString home = QStringLiteral("/home/lab");
    // The cases give this order: --data-dir first, then an absolute machine-wide folder, then a
    // writable program folder, then an absolute XDG_DATA_HOME plus the program name, then
    // home/.local/share plus the name. A trailing slash on the machine-wide folder is dropped, and
    // a relative value falls through to the next choice.
    const TCase cases[] = {
        { "own folder writable", { {}, {}, program, true, {}, home }, program, dfProgram },
        { "own folder not writable", { {}, {}, program, false, {}, home },
            home + "/.local/share/veskor", dfUser },
        { "XDG_DATA_HOME set", { {}, {}, program, false, "/data/lab", home }, "/data/lab/veskor",
            dfUser },
        { "relative XDG_DATA_HOME is ignored", { {}, {}, program, false, "data", home },
            home + "/.local/share/veskor", dfUser },
        { "XDG_DATA_HOME does not beat a writable own folder",
            { {}, {}, program, true, "/data/lab", home }, program, dfProgram },
        { "machine-wide folder", { {}, "/srv/veskor/", program, false, "/data/lab", home },
            "/srv/veskor", dfMachineWide },
        { "machine-wide folder beats a writable own folder",
            { {}, "/srv/veskor", program, true, {}, home }, "/srv/veskor", dfMachineWide },
        { "relative machine-wide folder is ignored", { {}, "veskor", program, false, {}, home },
            home + "/.local/share/veskor", dfUser },
        { "--data-dir wins", { "/tmp/x", "/srv/veskor", program, true, "/data/lab", home },
            "/tmp/x", dfCommandLine },
        { "--data-dir wins over an unwritable own folder",
            { "/tmp/x", {}, program, false, {}, home }, "/tmp/x", dfCommandLine },
    };
    for (const TCase& c : cases) {
        const TDataFolder folder = ChooseDataFolder(c.Facts);
        // Each failure is tagged with the case name, so the failing row can be identified.
        EXPECT_EQ(folder.Path, c.Path) << c.Name;
        EXPECT_EQ(folder.Source, c.Source) << c.Name;
    }
}

// The README's example of the laboratory's folder, written by hand into the machine-wide
// settings file, is what the program reads.
TEST(DataFolderTest, ReadsTheMachineWideFolderFromTheSettingsFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // With the settings under the temporary folder and no file written yet, the machine-wide
    // folder reads as empty.
    SetRegDataDir(dir.filePath("program"));
    EXPECT_EQ(MachineWideDataFolder(), QString());

    const QString file = RegRootFile(HKEY_LOCAL_MACHINE);
    // The machine-wide settings file is program/etc/HKEY_LOCAL_MACHINE.reg under the redirected
    // folder, so a file written there by hand is the one the program reads.
    EXPECT_EQ(file, dir.filePath("program/etc/HKEY_LOCAL_MACHINE.reg"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Registry export text: a header line, a blank line, the key in brackets, then the quoted
    // DataDir value.
    out.write("Windows Registry Editor Version 5.00\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Ormelin\\veskor]\n"
              "\"DataDir\"=\"/srv/veskor\"\n");
    out.close();
    EXPECT_EQ(MachineWideDataFolder(), QStringLiteral("/srv/veskor"));
    // Reading a DataDir value leaves ProgramIsInstalled false.
    EXPECT_FALSE(ProgramIsInstalled());
    // Undoes the redirection, so later tests do not read this temporary settings file.
    SetRegDataDir(QString());
}

// Run as root, an installed program could write beside itself, so it is known by its layout:
// PREFIX/bin with its menu entry in PREFIX/share/applications.
TEST(DataFolderTest, KnowsAnInstalledProgramByItsMenuEntry)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The temporary path is resolved through any symbolic links before it becomes the prefix that
    // every expected value is built from.
    const QString prefix = QFileInfo(dir.path()).canonicalFilePath() + "/opt";
    QDir().mkpath(prefix + "/bin");
    QDir().mkpath(prefix + "/lib");
    // PREFIX/bin and PREFIX/lib without a menu entry look like a build folder, which has no config
    // folder.
    EXPECT_EQ(InstalledConfigDir(prefix + "/bin"), QString()) << "a build folder";
    QDir().mkpath(prefix + "/share/applications");
    QFile entry(prefix + "/share/applications/ru.ormelin.veskor.desktop");
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.close();
    // Once PREFIX/share/applications holds the desktop entry, PREFIX/bin maps to PREFIX/etc plus
    // the program name. A trailing slash gives the same answer; a lib folder or an empty path
    // gives none.
    EXPECT_EQ(InstalledConfigDir(prefix + "/bin"), prefix + "/etc/veskor");
    EXPECT_EQ(InstalledConfigDir(prefix + "/bin/"), prefix + "/etc/veskor");
    EXPECT_EQ(InstalledConfigDir(prefix + "/lib"), QString()) << "not a bin folder";
    EXPECT_EQ(InstalledConfigDir(QString()), QString());
}

TEST(DataFolderTest, FirstStartInTheUsersFolderMakesTheTemplateAndKeepsWhatIsThere)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // This user folder two levels deep does not exist yet, so PrepareDataFolder has to create the
    // whole path.
    const QString path = dir.filePath("share/veskor");
    const TDataFolder user { path, dfUser };
    // An empty string means success; any other value is the message to show.
    EXPECT_EQ(PrepareDataFolder(user), QString());
    const QString journal = QDir(path).filePath(TDbConnection::JournalFileName());
    const QString empty = QDir(path).filePath(DemoJournal::TemplateFileName());
    EXPECT_TRUE(QFileInfo(journal).isFile());
    EXPECT_TRUE(QFileInfo(empty).isFile());

    // A journal the user already has is never replaced.
    QFile::remove(journal);
    // A 5-record journal differs in size from the freshly made one, so an unchanged size shows
    // that the second call left it in place.
    DemoJournal::Create(journal, 5);
    const qint64 size = QFileInfo(journal).size();
    EXPECT_EQ(PrepareDataFolder(user), QString());
    EXPECT_EQ(QFileInfo(journal).size(), size);

    // The program's own folder and --data-dir get nothing they did not ask for.
    const QString own = dir.filePath("own");
    QDir().mkpath(own);
    EXPECT_EQ(PrepareDataFolder({ own, dfProgram }), QString());
    EXPECT_EQ(PrepareDataFolder({ own, dfCommandLine }), QString());
    // Neither dfProgram nor dfCommandLine creates a journal or a template.
    EXPECT_TRUE(QDir(own).isEmpty());

    // A folder that cannot be made is told about, not crashed on.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_NE(PrepareDataFolder({ dir.filePath("file/veskor"), dfUser }), QString());
}

TEST(DataFolderTest, JournalPlaceNamesTheFileOrTheServerWithoutItsPassword)
{
    TDbConnection file(QStringLiteral("/home/lab/.local/share/veskor"));
    // A connection string naming an ODBC data source appears in the text as given.
    file.SetConnectionString(QStringLiteral("DSN=veskor-test-no-such-source"));
    EXPECT_TRUE(JournalPlaceText(file).contains("DSN=veskor-test-no-such-source"));

    TDbConnection local(QStringLiteral("/home/lab/.local/share/veskor"));
    // The file path is checked only when no vsk2 ODBC source exists on the machine, because the
    // default text then names vsk-msk.db in the data folder.
    if (!OdbcDataSourceExists(QStringLiteral("vsk2"))) {
        EXPECT_TRUE(JournalPlaceText(local).contains(
            QStringLiteral("Журнал: /home/lab/.local/share/veskor/vsk-msk.db")))
            << JournalPlaceText(local).toStdString();
    }

    TDbConnection server(QStringLiteral("/tmp"));
    server.SetConnectionString(QStringLiteral("host=db dbname=journal user=lab password=secret"));
    const QString text = JournalPlaceText(server);
    // The password value is left out while the host part remains.
    EXPECT_FALSE(text.contains("secret")) << text.toStdString();
    EXPECT_TRUE(text.contains("host=db")) << text.toStdString();
}

} // namespace
