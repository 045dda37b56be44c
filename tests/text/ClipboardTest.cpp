/*
 * Checks TMyClipboard against the real Qt clipboard: the exact bytes each format writes, how it
 * reads data that other programs offer, the Open/Close bracket that gathers writes into one
 * change, and components copied through their stored properties. Each test builds a
 * TClipboardFixture, which makes sure one QGuiApplication exists, empties the system clipboard and
 * connects TMyClipboard to a TQtClipboard. Raw then reads bytes straight from QClipboard so they
 * can be compared. Tests that need foreign data put a QMimeData directly on QClipboard.
 * TNoClipboard is a platform whose every write throws.
 */
#include "platform/misc/QtClipboard.h"
#include "text/MyClipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {

QGuiApplication& App()
{
    // QGuiApplication keeps references to argc and argv for its whole life, so both are static;
    // Argv ends with nullptr as a C argv does.
    static int Argc = 1;
    static char Name[] = "test";
    static char* Argv[] = { Name, nullptr };
    // Created on the first call and never deleted, so every test in the process shares one
    // application and one clipboard.
    static auto* A = new QGuiApplication(Argc, Argv);
    return *A;
}

struct TClipboardFixture {
    // Declared before C, so it is constructed first and outlives C, which holds its address.
    TQtClipboard Platform;
    TMyClipboard C { &Platform };
    TClipboardFixture()
    {
        App();
        // Empties the shared clipboard so that no test sees what an earlier one left.
        QGuiApplication::clipboard()->clear();
    }
    // Reads a format's bytes directly from the system clipboard, bypassing TMyClipboard, so the
    // checks see exactly what was written.
    QByteArray Raw(const QString& Mime) { return QGuiApplication::clipboard()->mimeData()->data(Mime); }
};

// A component with a few stored properties of different kinds.
class TSample : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER fCaption)
    Q_PROPERTY(int Width MEMBER fWidth)
    Q_PROPERTY(QStringList Items MEMBER fItems)
public:
    // Q_INVOKABLE lets the meta-object system build a TSample from staticMetaObject alone.
    Q_INVOKABLE explicit TSample(QObject* Parent = nullptr)
        : QObject(Parent)
    {
    }
    QString fCaption;
    int fWidth = 0;
    QStringList fItems;
};

class TOther : public QObject {
    Q_OBJECT
public:
    // A second class with its own meta-object, so that reading a component under the wrong class
    // can be checked.
    Q_INVOKABLE TOther() = default;
};

// The platform that is never there.
struct TNoClipboard : IPlatformClipboard {
    const QMimeData* Data() const override { return nullptr; }
    void SetData(QMimeData* D) override
    {
        // SetData takes ownership of D, so D is freed before the throw.
        delete D;
        throw EClipboardError(QStringLiteral("busy"));
    }
};

}

TEST(Clipboard, FormatsByteForByte)
{
    TClipboardFixture F;
    F.C.SetAsHTML(QByteArray());
    // The header for empty HTML is 13 + 16 + 19 = 48 bytes, so StartHTML is 48, and EndHTML, with
    // nothing after the header, is also 48.
    EXPECT_EQ(F.Raw(TMyClipboard::HtmlFormatMime),
        QByteArray("Version:0.9\r\nStartHTML:0048\r\nEndHTML:000000048\r\n"));
    EXPECT_EQ(F.Raw(TMyClipboard::HtmlFormatMime).size(), 48);

    const QByteArray Html(120, 'h');
    F.C.SetAsHTML(Html);
    // With 120 bytes of HTML, EndHTML becomes 48 + 120 = 168; the header keeps its length because
    // the numbers are zero-padded.
    EXPECT_EQ(F.Raw(TMyClipboard::HtmlFormatMime),
        QByteArray("Version:0.9\r\nStartHTML:0048\r\nEndHTML:000000168\r\n") + Html);
    EXPECT_EQ(F.Raw(QStringLiteral("text/html")), Html) << "for other programs, without header";

    F.C.SetAsWideText(QStringLiteral("ab"));
    // UTF-16 little-endian plus one terminating zero unit: 2 characters give 3 units, which is 6
    // bytes.
    EXPECT_EQ(F.Raw(TMyClipboard::UnicodeTextMime), QByteArray("a\0b\0\0\0", 6));
    EXPECT_EQ(F.Raw(QStringLiteral("text/plain")), QByteArray("ab"));
    EXPECT_EQ(F.C.AsWideText(), QStringLiteral("ab"));

    // The QXF bytes go out and come back unchanged, including the non-printing \x01.
    F.C.SetAsQXF(QByteArray("q\x01x"));
    EXPECT_EQ(F.Raw(TMyClipboard::QxfFormatMime), QByteArray("q\x01x"));
    EXPECT_EQ(F.C.AsQXF(), QByteArray("q\x01x"));
}

TEST(Clipboard, ReadingTakesWhatOthersOfferAndStopsAtTheData)
{
    TClipboardFixture F;
    auto* D = new QMimeData;
    D->setText(QStringLiteral("только текст"));
    QGuiApplication::clipboard()->setMimeData(D);
    // Plain text alone gives an empty AsHTML result rather than the text wrapped as HTML.
    EXPECT_EQ(F.C.AsHTML(), QByteArray()) << "text alone has no HTML";
    EXPECT_EQ(F.C.AsWideText(), QStringLiteral("только текст"));

    D = new QMimeData;
    D->setHtml(QStringLiteral("<b>x</b>"));
    QGuiApplication::clipboard()->setMimeData(D);
    EXPECT_EQ(F.C.AsHTML(), QByteArray("<b>x</b>")) << "another program's HTML";

    const QString Cell = QStringLiteral("<td>Ёж</td>");
    // Raw UTF-16 in the byte order of QString's storage. It is offered once after a byte order
    // mark and once without one.
    const QByteArray Utf16(reinterpret_cast<const char*>(Cell.utf16()), Cell.size() * 2);
    for (const QByteArray& Offered : { QByteArray("\xFF\xFE", 2) + Utf16, Utf16 }) {
        D = new QMimeData;
        D->setData(QStringLiteral("text/html"), Offered);
        QGuiApplication::clipboard()->setMimeData(D);
        EXPECT_EQ(F.C.AsHTML(), Cell.toUtf8()) << "HTML offered in UTF-16";
    }

    // An odd, unterminated UTF-16 block and a zero inside HTML.
    D = new QMimeData;
    // Three bytes hold one whole UTF-16 unit and half of another, with no terminating zero;
    // AsWideText keeps only the whole unit.
    D->setData(TMyClipboard::UnicodeTextMime, QByteArray("x\0y", 3));
    D->setData(TMyClipboard::HtmlFormatMime, QByteArray("ab\0cd", 5));
    QGuiApplication::clipboard()->setMimeData(D);
    EXPECT_EQ(F.C.AsWideText(), QStringLiteral("x"));
    // AsHTML stops at the first zero byte.
    EXPECT_EQ(F.C.AsHTML(), QByteArray("ab"));
    QBuffer Stream;
    Stream.open(QIODevice::ReadWrite);
    // GetFormat copies all the raw bytes, zero included, and leaves the stream just past them at
    // position 5.
    F.C.GetFormat(TMyClipboard::HtmlFormatMime, Stream);
    EXPECT_EQ(Stream.data(), QByteArray("ab\0cd", 5));
    EXPECT_EQ(Stream.pos(), 5);
}

TEST(Clipboard, OneBracketIsOneChangeAndACopyReplacesEverything)
{
    TClipboardFixture F;
    int Changes = 0;
    // The counter lives in this test; the connection must end with it, or a later test's
    // change of the clipboard would count into a gone variable.
    QObject Scope;
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &Scope, [&] { ++Changes; });
    // Opens nest: each Open needs a matching Close, and only the outer Close publishes the writes.
    F.C.Open();
    F.C.Open();
    F.C.SetAsHTML(QByteArray("<p>old</p>"));
    F.C.Close();
    EXPECT_EQ(Changes, 0) << "the inner Close does not close";
    F.C.SetAsWideText(QStringLiteral("old"));
    F.C.Close();
    // Both formats set inside the bracket arrive as a single change.
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(F.C.OpenCount(), 0);

    F.C.Open();
    // Clear inside the bracket drops the HTML written earlier, so the new text is not paired with
    // stale HTML.
    F.C.Clear();
    F.C.SetAsWideText(QStringLiteral("new"));
    F.C.Close();
    EXPECT_EQ(F.C.AsHTML(), QByteArray()) << "no older HTML to be pasted instead";
    EXPECT_EQ(F.C.AsWideText(), QStringLiteral("new"));

    TNoClipboard Busy;
    TMyClipboard Failing(&Busy);
    // A write without an explicit Open brackets itself; the throw from SetData still reaches the
    // caller.
    EXPECT_THROW(Failing.SetAsWideText(QStringLiteral("x")), EClipboardError);
    EXPECT_EQ(Failing.OpenCount(), 0) << "closed also on an error";
}

TEST(Clipboard, ComponentsTravelByTheirStoredProperties)
{
    TClipboardFixture F;
    const QString Name = QStringLiteral("Образец компонента");
    EXPECT_EQ(F.C.GetComponent(Name, TSample::staticMetaObject), nullptr) << "absent";

    TSample S;
    S.fCaption = QStringLiteral("Ф.И.О.");
    S.fWidth = 120;
    S.fItems = { QStringLiteral("кровь"), QStringLiteral("моча") };
    S.setObjectName(QStringLiteral("gcForm"));
    F.C.PutComponent(Name, S);
    // GetComponent returns a newly owned object of the class given by the meta-object, or null.
    const std::unique_ptr<QObject> Read = F.C.GetComponent(Name, TSample::staticMetaObject);
    ASSERT_NE(Read, nullptr);
    const auto* Copy = qobject_cast<const TSample*>(Read.get());
    ASSERT_NE(Copy, nullptr);
    EXPECT_EQ(Copy->fCaption, S.fCaption);
    EXPECT_EQ(Copy->fWidth, 120);
    EXPECT_EQ(Copy->fItems, S.fItems);
    // objectName comes back too, along with TSample's own properties.
    EXPECT_EQ(Copy->objectName(), QStringLiteral("gcForm"));

    EXPECT_EQ(F.C.GetComponent(Name, TOther::staticMetaObject), nullptr) << "another class";
    EXPECT_EQ(F.C.GetComponent(QStringLiteral("другое имя"), TSample::staticMetaObject), nullptr);

    // Data that was cut, or that is not a component at all, gives none.
    const QByteArray Whole = F.Raw(TMyClipboard::FormatMime(Name));
    // Three bad inputs are tried: the data cut by 3 bytes, the data cut to its first 9 bytes, and
    // bytes that were never a component. The size in the failure message tells which case failed.
    for (const QByteArray& Bad : { Whole.left(Whole.size() - 3), Whole.left(9), QByteArray("мусор") }) {
        auto* D = new QMimeData;
        D->setData(TMyClipboard::FormatMime(Name), Bad);
        QGuiApplication::clipboard()->setMimeData(D);
        EXPECT_EQ(F.C.GetComponent(Name, TSample::staticMetaObject), nullptr) << Bad.size();
    }
}

#include "ClipboardTest.moc"
