#include "report/PageFileSet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct TKilled { };

const auto kAll = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// A folder with an earlier run's five pages and a file of somebody else's.
class PageFileSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int n = 1; n <= 5; ++n)
            Write(Name(n), "old " + QByteArray::number(n));
        Write("page.emf", "not a page");
    }

    static QString Name(int n) { return TPageFileSet::PageFileName("page", n); }

    void Write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(fDir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Every entry of the folder with its bytes ("dir" for a folder).
    QStringList State() const
    {
        QStringList state;
        const QDir dir(fDir.path());
        for (const QString& name : dir.entryList(kAll, QDir::Name)) {
            QFile f(dir.filePath(name));
            state << name + ": "
                    + (f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : "dir");
        }
        return state;
    }

    static QStringList Run(const char* run, int pages)
    {
        QStringList state;
        for (int n = 1; n <= pages; ++n)
            state << Name(n) + ": " + run + " " + QString::number(n);
        state << "page.emf: not a page";
        state.sort();
        return state;
    }

    QTemporaryDir fDir;
};

// A run killed at any step leaves the earlier run's pages or, once the next run has
// finished what it left, its own; never some of each, and no folder of its own behind.
TEST_F(PageFileSetTest, AKillAtAnyStepLeavesOneRunsPages)
{
    const QStringList old = Run("old", 5);
    ASSERT_EQ(State(), old);
    for (const auto step : { TPageFileSet::psWrite, TPageFileSet::psMove }) {
        for (int page = 1; page <= 3; ++page) {
            const std::string name
                = (step == TPageFileSet::psWrite ? "writing page " : "moving page ")
                + std::to_string(page);
            TPageFileSet set(fDir.filePath("page"));
            set.SetFaultHook([&](TPageFileSet::TStep at, int n) {
                if (at == step && n == page)
                    throw TKilled();
            });
            EXPECT_THROW(
                set.Replace(3, [](int n) { return "new " + QByteArray::number(n); }), TKilled)
                << name;
            if (step == TPageFileSet::psWrite) {
                QStringList visible = State();
                visible.removeIf([](const QString& s) { return s.startsWith('.'); });
                EXPECT_EQ(visible, old) << name << ": the earlier pages changed";
            }

            QString error;
            EXPECT_TRUE(TPageFileSet(fDir.filePath("page")).FinishEarlierRuns(&error))
                << name << ": " << error.toStdString();
            EXPECT_EQ(State(), step == TPageFileSet::psWrite ? old : Run("new", 3)) << name;

            // The next run replaces whichever set is there.
            ASSERT_TRUE(TPageFileSet(fDir.filePath("page")).Replace(5, [](int n) {
                return "old " + QByteArray::number(n);
            }));
            ASSERT_EQ(State(), old) << name;
        }
    }
}

} // namespace
