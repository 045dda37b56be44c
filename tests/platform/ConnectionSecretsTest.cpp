#include "platform/db/ConnectionSecrets.h"
#include "messages/Trace.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ConnectionSecrets, PasswordsOfEveryFormAreMasked)
{
    const struct {
        const char* Text;
        const char* Expected;
    } cases[] = {
        { "DRIVER={PostgreSQL Unicode};DATABASE=nodb;PWD=SECRET",
            "DRIVER={PostgreSQL Unicode};DATABASE=nodb;PWD=***" },
        { "DSN=lab;pwd=SECRET;UID=ivanov", "DSN=lab;pwd=***;UID=ivanov" },
        { "DSN=lab; Password = SECRET ;UID=ivanov", "DSN=lab; Password = ***;UID=ivanov" },
        { "DRIVER=x;PASSWORD=my secret word", "DRIVER=x;PASSWORD=***" },
        { "DRIVER=x;PWD={a;b}}c};UID=u", "DRIVER=x;PWD=***;UID=u" },
        { "DRIVER=x;PWD={unclosed;UID=u", "DRIVER=x;PWD=***" },
        { "host=srv dbname=lab user=ivanov password=SECRET",
            "host=srv dbname=lab user=ivanov password=***" },
        { "host=srv password=SECRET dbname=lab", "host=srv password=*** dbname=lab" },
        { "host=srv password='a \\' b' dbname=lab", "host=srv password=*** dbname=lab" },
        { "postgresql://ivanov:SECRET@srv:5432/lab", "postgresql://ivanov:***@srv:5432/lab" },
        { "postgres://ivanov:p%40ss@srv/lab?sslmode=require",
            "postgres://ivanov:***@srv/lab?sslmode=require" },
        { "postgresql://srv/lab?user=ivanov&password=SECRET&sslmode=require",
            "postgresql://srv/lab?user=ivanov&password=***&sslmode=require" },
        // Nothing that is no password is touched.
        { "postgresql://ivanov@srv/lab", "postgresql://ivanov@srv/lab" },
        { "DSN=lab;UID=pwd;PWDX=1;newpassword=2", "DSN=lab;UID=pwd;PWDX=1;newpassword=2" },
        { "/home/lab/vsk-msk.db", "/home/lab/vsk-msk.db" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaskConnectionSecrets(QString::fromUtf8(c.Text)).toStdString(), c.Expected)
            << c.Text;
}

// A connection that fails names its source in the message the user sees and the log keeps,
// never with the password typed into it.
TEST(ConnectionSecrets, AFailedConnectionNamesItsSourceWithoutThePassword)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("trace.log");
    ASSERT_TRUE(OpenTraceLog(log));
    const char* const connections[] = {
        "DRIVER={No Such Driver};DATABASE=nodb;UID=lab;PWD=SECRET1",
        "DRIVER={No Such Driver};DATABASE=nodb;UID=lab;Password={SECRET2;x}",
    };
    for (const char* c : connections) {
        TDbConnection db(dir.path());
        db.SetConnectionString(QString::fromUtf8(c));
        try {
            db.Open();
            ADD_FAILURE() << c << " opened";
        } catch (const EDatabaseError& e) {
            TraceText(e.Message(), TRACE_ERROR);
            EXPECT_TRUE(e.Message().contains("DATABASE=nodb")) << e.Message().toStdString();
            EXPECT_FALSE(e.Message().contains("SECRET")) << e.Message().toStdString();
        }
    }
    CloseTraceLog();
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    EXPECT_TRUE(written.contains("nodb"));
    EXPECT_FALSE(written.contains("SECRET"));
}

} // namespace
