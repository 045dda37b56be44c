/*
 * Builds a main window over a fresh 40-record demo journal in its own temporary folder for each
 * test. The Qt application is created once per suite and the default locale is fixed to Russian.
 * SetUp seeds the folder, builds the form, collects errors and info messages into lists, answers
 * every confirmation yes, and waits for the window to appear. Helpers find a field's column by
 * name and read values through a separate SQLite connection, so tests can check what reached the
 * file apart from the form's own query.
 */
#pragma once

#include "journal/DemoJournal.h"
#include "app/MainForm.h"

#include <QApplication>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

// The main window over a demo journal of 40 records in a folder of its own; errors and
// questions are collected instead of shown.
class MainFormTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        // These are static because QApplication keeps references to argc and argv for its whole
        // lifetime; locals would dangle once this function returns.
        static int argc = 1;
        static char name[] = "app_main_form_tests";
        static char* argv[] = { name, nullptr };
        // Qt allows one application object per process, so later suites reuse the first one.
        if (!QApplication::instance())
            new QApplication(argc, argv);
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }

protected:

    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        DemoJournal::EnsureFiles(fDir.path(), 40);
        fForm = std::make_unique<TMainForm>(fDir.path());
        fForm->SetErrorSink([this](const QString& m) { fErrors << m; });
        // Every confirmation is answered yes; tests that need a refusal install their own sink.
        fForm->SetConfirmSink([](const QString&) { return true; });
        fForm->SetInfoSink([this](const QString& m) { fInfos << m; });
        fForm->show();
        // Input is sent only after the window is exposed, so geometry and focus exist.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fForm.get()));
    }

    TDbQuery& Query() { return fForm->Journal().Query(); }

    // Gives the field's position in the query, or -1 when no field has that name; the table uses
    // it as a column, and the form grid uses it plus one as a row.
    int ColumnOf(const QString& fieldName)
    {
        for (int i = 0; i < Query().FieldCount(); ++i)
            if (Query().Field(i).FieldName() == fieldName)
                return i;
        return -1;
    }

    // What the journal file holds, read on a connection of its own.
    QVariant Stored(const QString& sql, const QVariant& bound = QVariant()) const
    {
        // Each call needs a fresh connection name, so it clashes neither with the form's
        // connection nor with an earlier call.
        const QString name = QUuid::createUuid().toString();
        QVariant value;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
            db.setDatabaseName(fDir.filePath("vsk-msk.db"));
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            q.prepare(sql);
            if (bound.isValid())
                q.addBindValue(bound);
            // Only the first column of the first row is read; a failed statement or an empty
            // result returns an invalid QVariant.
            if (q.exec() && q.next())
                value = q.value(0);
        }
        // The inner block has already destroyed db and q, so no object still uses the connection
        // when it is removed.
        QSqlDatabase::removeDatabase(name);
        return value;
    }

    QTemporaryDir fDir;
    std::unique_ptr<TMainForm> fForm;
    QStringList fErrors;
    QStringList fInfos;
};
