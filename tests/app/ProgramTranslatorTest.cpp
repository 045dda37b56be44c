#include "app/ProgramTranslator.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

// The file dialog names the kinds of its entries in Russian, which the system's Qt
// translation does not.
TEST(ProgramTranslator, TheFileDialogsKindsAreRussianAndTheRestIsLeftToQt)
{
    static int argc = 1;
    static char name[] = "app_dialogs_tests";
    static char* argv[] = { name, nullptr };
    if (!QCoreApplication::instance())
        new QApplication(argc, argv);
    TProgramTranslator translator;
    QCoreApplication::installTranslator(&translator);
    EXPECT_EQ(QAbstractFileIconProvider().type(QFileInfo(QDir::tempPath())), "Папка");
    EXPECT_EQ(QAbstractFileIconProvider().type(QFileInfo(QDir::rootPath())), "Диск");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Folder"), "Folder")
        << "another context's text is not ours to answer";
    QCoreApplication::removeTranslator(&translator);
}
