#include "app/AccessImportDialog.h"
#include "app/MainForm.h"
#include "platform/db/DbError.h"

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// The menu command over a window with no journal yet, once its file dialog and the choice of
// the table are answered: the import and the journal that opens afterwards.
namespace {

class AccessImportDialogTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "app_import_tests";
        static char* argv[] = { name, nullptr };
        if (!QApplication::instance())
            new QApplication(argc, argv);
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }
};

QString DataFile(const char* name)
{
    return qEnvironmentVariable("VESKOR_SOURCE_DIR") + QStringLiteral("/tests/journal/data/mdb/")
        + QString::fromUtf8(name);
}

TEST_F(AccessImportDialogTest, ImportsTheChosenTableAndOpensTheJournal)
{
    QTemporaryDir dir;
    TMainForm form(dir.path());
    QStringList errors, infos;
    form.SetErrorSink([&](const QString& m) { errors << m; });
    form.SetInfoSink([&](const QString& m) { infos << m; });
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    errors.clear(); // the missing journal at the start
    // What the menu command does once the file dialog has given the file.
    auto import = [&](const QString& file, const QString& table) {
        try {
            if (const auto summary = ImportAccessFile(&form, file, dir.path(), table)) {
                form.Journal().Reconnect();
                infos << *summary;
            }
        } catch (const EDatabaseError& e) {
            errors << e.Message();
        }
    };

    import(DataFile("nwind.mdb"), QStringLiteral("Shippers"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    ASSERT_EQ(infos.size(), 1);
    EXPECT_TRUE(infos[0].contains(QStringLiteral("таблица «Shippers»: перенесено 3 записи")))
        << infos[0].toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("vsk-msk.db")));
    EXPECT_EQ(form.Journal().Query().RecordCount(), 3);

    // A second import is refused and says why; the journal stays open as it was.
    errors.clear();
    import(DataFile("DateTestDatabase.mdb"), QStringLiteral("DateTest"));
    ASSERT_EQ(errors.size(), 1) << infos.join('\n').toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Журнал уже есть"))) << errors[0].toStdString();
    EXPECT_EQ(form.Journal().Query().RecordCount(), 3);
}

TEST(AccessImportDialog, TakesTheAnalysisTableWithoutAsking)
{
    EXPECT_EQ(DefaultImportTable({ "alias", "Analysis" }), QStringLiteral("Analysis"));
    EXPECT_EQ(DefaultImportTable({ "alias", "analysis_old" }), QString());
    EXPECT_EQ(DefaultImportTable({}), QString());
}

} // namespace
