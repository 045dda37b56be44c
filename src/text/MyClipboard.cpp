/*
 * Wraps a platform clipboard so that writes inside an Open/Close bracket collect in one pending
 * QMimeData and reach the system as one SetData when the outermost bracket closes. The pending
 * data starts as a copy of the system's current formats unless Clear empties it first. Reads look
 * at the pending data first, so a bracket sees its own writes. Text is kept both as zero-ended
 * little-endian UTF-16 under a private type and as UTF-8 plain text, and HTML both with its offset
 * header and bare. Components travel as a versioned QDataStream of their class name and stored Qt
 * properties, under a MIME type built from a format name.
 */
#include "text/MyClipboard.h"

#include <QBuffer>
#include <QDataStream>
#include <QIODevice>
#include <QMetaProperty>
#include <QMimeData>
#include <QStringDecoder>
#include <QUrl>

#include <new>

const QString TMyClipboard::UnicodeTextMime = QStringLiteral("application/x-veskor-unicode-text");
const QString TMyClipboard::HtmlFormatMime = QStringLiteral("application/x-veskor-html-format");
const QString TMyClipboard::QxfFormatMime = QStringLiteral("application/x-veskor-qxfv-format");

namespace {

const QString PlainMime = QStringLiteral("text/plain");
const QString HtmlMime = QStringLiteral("text/html");

// The bytes before the first zero byte, or all of them when there is none.
QByteArray UpToZero(const QByteArray& B)
{
    const qsizetype Z = B.indexOf('\0');
    return Z < 0 ? B : B.left(Z);
}

// Some programs offer their HTML in UTF-16, with or without a byte-order
// mark; cut at the first zero byte it would be a lone "<". Anything else is
// taken for the UTF-8 the HTML reader expects.
QByteArray HtmlAsUtf8(const QByteArray& B)
{
    const auto Byte = [&](qsizetype I) { return quint8(B[I]); };
    const auto Decode = [](QStringDecoder::Encoding E, const QByteArray& Bytes) {
        QStringDecoder Decoder(E);
        const QString Text = Decoder(Bytes);
        return Text.toUtf8();
    };
    // Fewer than two bytes can hold neither a mark nor a UTF-16 unit, so they are returned as they
    // are.
    if (B.size() < 2)
        return B;
    // A byte-order mark decides the byte order and is dropped before decoding.
    if (Byte(0) == 0xFF && Byte(1) == 0xFE)
        return Decode(QStringDecoder::Utf16LE, B.mid(2));
    if (Byte(0) == 0xFE && Byte(1) == 0xFF)
        return Decode(QStringDecoder::Utf16BE, B.mid(2));
    // Without a mark, a non-zero byte followed by a zero one is read as little-endian UTF-16,
    // which is how ASCII text looks in that form: "<" comes as 3C 00. Big-endian data without a
    // mark falls through unchanged.
    if (Byte(0) != 0 && Byte(1) == 0)
        return Decode(QStringDecoder::Utf16LE, B);
    return B;
}

}

TMyClipboard::TMyClipboard(IPlatformClipboard* Platform)
    : fPlatform(Platform)
{
}

TMyClipboard::~TMyClipboard() = default;

TMyClipboard& TMyClipboard::Instance()
{
    // Created on first use and shared by the whole process. It has no platform until SetPlatform
    // is called.
    static TMyClipboard C;
    return C;
}

void TMyClipboard::Open()
{
    // Only the outermost Open needs a platform; nested Opens just count.
    if (fOpenCount == 0 && !fPlatform)
        throw EClipboardError(QStringLiteral("Не удаётся открыть буфер обмена"));
    ++fOpenCount;
}

void TMyClipboard::Close()
{
    if (fOpenCount == 0)
        return;
    // Inner Closes only count down, and the writes stay pending until the outermost one.
    if (--fOpenCount > 0)
        return;
    // The pending data is moved out before it is handed over, so nothing stays pending even if
    // SetData throws. With no platform, the writes are discarded.
    std::unique_ptr<QMimeData> Data = std::move(fPending);
    if (Data && fPlatform)
        fPlatform->SetData(Data.release());
}

void TMyClipboard::CloseQuietly() noexcept
{
    try {
        // Any failure of the final hand-over is swallowed.
        Close();
    } catch (...) {
    }
}

QMimeData& TMyClipboard::Pending()
{
    if (!fPending) {
        // Writes add to what is there unless the bracket cleared it first.
        fPending = std::make_unique<QMimeData>();
        if (const QMimeData* D = fPlatform ? fPlatform->Data() : nullptr)
            for (const QString& F : D->formats())
                fPending->setData(F, D->data(F));
    }
    return *fPending;
}

const QMimeData* TMyClipboard::Current() const
{
    // Inside a bracket, reads see the pending writes rather than the system's data.
    if (fPending)
        return fPending.get();
    return fPlatform ? fPlatform->Data() : nullptr;
}

void TMyClipboard::Clear()
{
    // Outside another bracket, the empty data reaches the system at once and empties the
    // clipboard. Inside one, later writes start from nothing instead of from the system's data.
    TClipboardBracket B(*this);
    fPending = std::make_unique<QMimeData>();
}

void TMyClipboard::SetBuffer(const QString& Mime, const QByteArray& Bytes)
{
    // Each write opens its own bracket, so a single write outside any bracket is one change of the
    // clipboard.
    TClipboardBracket B(*this);
    Pending().setData(Mime, Bytes);
}

QByteArray TMyClipboard::GetBuffer(const QString& Mime) const
{
    const QMimeData* D = Current();
    return D && D->hasFormat(Mime) ? D->data(Mime) : QByteArray();
}

bool TMyClipboard::HasFormat(const QString& Mime) const
{
    const QMimeData* D = Current();
    return D && D->hasFormat(Mime);
}

int TMyClipboard::FormatCount() const
{
    const QMimeData* D = Current();
    return D ? int(D->formats().size()) : 0;
}

QString TMyClipboard::AsText() const
{
    // Plain text is read as UTF-8 and cut at the first zero byte.
    return QString::fromUtf8(UpToZero(GetBuffer(PlainMime)));
}

QString TMyClipboard::AsWideText() const
{
    // Outside another bracket, this throws EClipboardError when there is no platform, unlike
    // AsText.
    TClipboardBracket B(const_cast<TMyClipboard&>(*this));
    if (HasFormat(UnicodeTextMime)) {
        const QByteArray Bytes = GetBuffer(UnicodeTextMime);
        // Whole code units only, up to the first zero one: an odd or
        // unterminated block is read no further than it goes.
        QString Result;
        for (qsizetype I = 0; I + 1 < Bytes.size(); I += 2) {
            // Low byte first: the bytes 41 00 42 00 00 00 read as "AB".
            const char16_t U = char16_t(quint8(Bytes[I]) | (quint8(Bytes[I + 1]) << 8));
            if (U == 0)
                break;
            Result += QChar(U);
        }
        return Result;
    }
    return AsText();
}

void TMyClipboard::SetAsWideText(const QString& Value)
{
    TClipboardBracket B(*this);
    QByteArray Bytes;
    Bytes.reserve((Value.size() + 1) * 2);
    // Each code unit goes low byte first, followed by a zero unit, so "AB" becomes 41 00 42 00 00
    // 00.
    for (QChar C : Value) {
        Bytes.append(char(C.unicode() & 0xFF));
        Bytes.append(char(C.unicode() >> 8));
    }
    Bytes.append('\0');
    Bytes.append('\0');
    SetBuffer(UnicodeTextMime, Bytes);
    // Other programs of this desktop read plain text as UTF-8.
    SetBuffer(PlainMime, Value.toUtf8());
}

QByteArray TMyClipboard::HtmlHeader(qsizetype BodyBytes)
{
    // With a 4-digit start and a 9-digit end, the header is 13 + 16 + 19 = 48 bytes, so StartHTML
    // equals HtmlHeaderLength. Example: BodyBytes 100 gives StartHTML:0048 and EndHTML:000000148.
    return QStringLiteral("Version:0.9\r\nStartHTML:%1\r\nEndHTML:%2\r\n")
        .arg(HtmlHeaderLength, 4, 10, QLatin1Char('0'))
        .arg(qint64(HtmlHeaderLength + BodyBytes), 9, 10, QLatin1Char('0'))
        .toLatin1();
}

QByteArray TMyClipboard::AsHTML() const
{
    TClipboardBracket B(const_cast<TMyClipboard&>(*this));
    // The private form is preferred; only bare HTML goes through the UTF-16 check.
    if (HasFormat(HtmlFormatMime))
        return UpToZero(GetBuffer(HtmlFormatMime));
    return UpToZero(HtmlAsUtf8(GetBuffer(HtmlMime)));
}

void TMyClipboard::SetAsHTML(const QByteArray& Value)
{
    TClipboardBracket B(*this);
    // EndHTML counts the body's bytes after the header, and the bare body is written under
    // text/html as well, in the same bracket.
    SetBuffer(HtmlFormatMime, HtmlHeader(Value.size()) + Value);
    SetBuffer(HtmlMime, Value);
}

QByteArray TMyClipboard::AsQXF() const
{
    TClipboardBracket B(const_cast<TMyClipboard&>(*this));
    return UpToZero(GetBuffer(QxfFormatMime));
}

void TMyClipboard::SetAsQXF(const QByteArray& Value)
{
    // SetBuffer brackets the write itself.
    SetBuffer(QxfFormatMime, Value);
}

void TMyClipboard::SetFormat(const QString& Mime, QIODevice& Stream)
{
    TClipboardBracket B(*this);
    // The whole stream is taken from its start, whatever its current position.
    Stream.seek(0);
    SetBuffer(Mime, Stream.readAll());
}

void TMyClipboard::GetFormat(const QString& Mime, QIODevice& Stream) const
{
    TClipboardBracket B(const_cast<TMyClipboard&>(*this));
    // An absent format leaves Stream untouched, which GetComponent reads as an empty buffer.
    if (!HasFormat(Mime))
        return;
    const QByteArray Bytes = GetBuffer(Mime);
    Stream.seek(0);
    Stream.write(Bytes);
}

namespace {

// Bumped when the layout below changes, so an older program's bytes are
// refused rather than misread.
constexpr quint32 ComponentStreamMagic = 0x56534B43; // "VSKC"
constexpr quint16 ComponentStreamVersion = 1;

}

// Example: "My Grid" becomes "application/x-veskor-format.My%20Grid".
QString TMyClipboard::FormatMime(const QString& FormatName)
{
    // Any name a caller registers must become a valid MIME subtype; the
    // percent form keeps distinct names distinct.
    return QStringLiteral("application/x-veskor-format.")
        + QString::fromLatin1(QUrl::toPercentEncoding(FormatName));
}

void TMyClipboard::PutComponent(const QString& FormatName, const QObject& Component)
{
    // An empty name writes nothing.
    if (FormatName.isEmpty())
        return;
    QByteArray Bytes;
    {
        // The data stream lives in its own scope, so it is finished with the bytes before the
        // buffer reads them.
        QDataStream Out(&Bytes, QIODevice::WriteOnly);
        // The version is fixed on both sides, so the QVariant layout matches between writer and
        // reader.
        Out.setVersion(QDataStream::Qt_6_0);
        const QMetaObject* Meta = Component.metaObject();
        // Layout: magic, layout version, class name, property count, then a name and a value for
        // each property.
        Out << ComponentStreamMagic << ComponentStreamVersion << QByteArray(Meta->className());
        QList<QMetaProperty> Stored;
        for (int I = 0; I < Meta->propertyCount(); ++I) {
            const QMetaProperty P = Meta->property(I);
            // Only the properties that GetComponent can set back are written.
            if (P.isStored() && P.isWritable() && P.isReadable())
                Stored.append(P);
        }
        Out << quint32(Stored.size());
        for (const QMetaProperty& P : Stored)
            Out << QByteArray(P.name()) << P.read(&Component);
    }
    QBuffer Stream(&Bytes);
    Stream.open(QIODevice::ReadOnly);
    TClipboardBracket B(*this);
    SetFormat(FormatMime(FormatName), Stream);
}

std::unique_ptr<QObject> TMyClipboard::GetComponent(const QString& FormatName, const QMetaObject& Kind) const
{
    if (FormatName.isEmpty())
        return nullptr;
    QBuffer Stream;
    Stream.open(QIODevice::ReadWrite);
    GetFormat(FormatMime(FormatName), Stream);
    // Nothing written means the format is absent or empty.
    if (Stream.size() == 0)
        return nullptr;
    // GetFormat leaves the position after its write.
    Stream.seek(0);
    QDataStream In(&Stream);
    In.setVersion(QDataStream::Qt_6_0);
    quint32 Magic = 0;
    quint16 Version = 0;
    QByteArray ClassName;
    quint32 Count = 0;
    In >> Magic >> Version >> ClassName >> Count;
    // The class name must match Kind exactly, so data of a subclass or a base class is refused.
    if (In.status() != QDataStream::Ok || Magic != ComponentStreamMagic
        || Version != ComponentStreamVersion || ClassName != Kind.className())
        return nullptr;
    // newInstance gives null when Kind has no usable constructor.
    std::unique_ptr<QObject> Component(Kind.newInstance());
    if (!Component)
        return nullptr;
    // The counts come from outside: each read checks the stream, so a count
    // larger than the data ends at the data's end, and a list that claims
    // more items than memory holds is refused rather than ending the program.
    try {
        for (quint32 I = 0; I < Count; ++I) {
            QByteArray Name;
            QVariant Value;
            In >> Name >> Value;
            if (In.status() != QDataStream::Ok)
                return nullptr;
            const int Index = Kind.indexOfProperty(Name.constData());
            // An unknown property name, or a value that cannot be set, discards the whole object.
            if (Index < 0 || !Kind.property(Index).write(Component.get(), Value))
                return nullptr;
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return Component;
}

void ClipboardCopyText(const QString& Text)
{
    TMyClipboard& C = TMyClipboard::Instance();
    TClipboardBracket B(C);
    // Clearing in the same bracket means the system receives only the new text formats, in one
    // change.
    C.Clear();
    C.SetAsWideText(Text);
}

void ClipboardCopy(const QByteArray& Html, const QString& Text)
{
    TMyClipboard& C = TMyClipboard::Instance();
    TClipboardBracket B(C);
    C.Clear();
    // HTML and text go in one bracket with the clear, so the system sees them as one change.
    C.SetAsHTML(Html);
    C.SetAsWideText(Text);
}

bool ClipboardHasData()
{
    try {
        return TMyClipboard::Instance().HasData();
    } catch (const EClipboardError&) {
        return false;
    }
}
