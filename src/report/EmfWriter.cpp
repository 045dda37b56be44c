/*
 * Assembles an enhanced metafile in memory. TEmfStream appends little-endian fields and frames
 * each record with its type and size. WriteHeader leaves the byte, record and handle totals at
 * zero, and PageToEmf patches them once the EOF record is written. Between them come the device
 * state and then the page items in order; a pen or font object is rebuilt in its fixed handle slot
 * only when an item's style index differs from the last one used. Text advances come from one
 * TFontMeasure per font, created on first use.
 */
#include "report/EmfWriter.h"

#include "report/RecordedPage.h"
#include "report/ReportTarget.h"
#include "report/TextMeasure.h"

#include <QIODevice>
#include <cmath>
#include <cstring>

namespace {

// Little-endian record assembly; every record is padded to a multiple of four bytes.
class TEmfStream {
public:
    // Least significant byte first: 0x01020304 is appended as 04 03 02 01.
    void U32(quint32 v)
    {
        for (int i = 0; i < 4; ++i)
            fData.append(char((v >> (8 * i)) & 0xff));
    }
    void I32(qint32 v) { U32(quint32(v)); }
    void U16(quint16 v)
    {
        fData.append(char(v & 0xff));
        fData.append(char(v >> 8));
    }
    void U8(quint8 v) { fData.append(char(v)); }
    // The float's IEEE bits are copied unchanged, which is how the format stores its scale fields.
    void F32(float v)
    {
        quint32 bits;
        std::memcpy(&bits, &v, 4);
        U32(bits);
    }
    void Utf16(QStringView s)
    {
        for (QChar c : s)
            U16(c.unicode());
    }
    void Pad()
    {
        while (fData.size() % 4)
            fData.append('\0');
    }
    // Writes over bytes already appended; 'at' must leave four bytes before the end.
    void PatchU32(qsizetype at, quint32 v)
    {
        for (int i = 0; i < 4; ++i)
            fData[at + i] = char((v >> (8 * i)) & 0xff);
    }
    qsizetype Size() const { return fData.size(); }
    QByteArray& Data() { return fData; }

    // Starts a record; End patches its size and counts it.
    qsizetype Begin(quint32 type)
    {
        const qsizetype at = fData.size();
        U32(type);
        U32(0);
        return at;
    }
    void End(qsizetype at)
    {
        Pad();
        // The size includes the padding, so the next record starts on a four-byte boundary.
        PatchU32(at + 4, quint32(fData.size() - at));
        ++fRecords;
    }
    void Simple(quint32 type, quint32 value)
    {
        const qsizetype at = Begin(type);
        U32(value);
        End(at);
    }
    int Records() const { return fRecords; }

private:
    QByteArray fData;
    int fRecords = 0;
};

// A COLORREF puts red in the low byte: red 0x10, green 0x20, blue 0x30 give 0x00302010, and alpha
// is dropped.
quint32 ColorRef(QRgb c) { return quint32(qRed(c)) | quint32(qGreen(c)) << 8 | quint32(qBlue(c)) << 16; }

const quint32 kStockNullBrush = 0x80000005;

// Page units per inch; the reference device has one pixel per unit.
const double kPpi = 1200.0;

// Handle 1 holds the pen, handle 2 the font; each is replaced when the style changes.
const quint32 kPenHandle = 1;
const quint32 kFontHandle = 2;

// Where the header's totals go once the records are written.
struct THeaderTotals {
    qsizetype BytesAt;
    qsizetype HandlesAt;
};

// The bounds and the frame are inclusive rectangles, hence the - 1. For w = 9921 the frame's right
// is lround(20999.1) - 1 = 20998 hundredths of a millimetre.
THeaderTotals WriteHeader(TEmfStream& s, int w, int h, const QString& description)
{
    const qsizetype header = s.Begin(emrHeader);
    s.I32(0);
    s.I32(0);
    s.I32(w - 1);
    s.I32(h - 1);
    s.I32(0);
    s.I32(0);
    s.I32(int(std::lround(w * 2540.0 / kPpi)) - 1);
    s.I32(int(std::lround(h * 2540.0 / kPpi)) - 1);
    s.U32(0x464D4520); // " EMF"
    s.U32(0x00010000);
    const qsizetype bytesAt = s.Size();
    s.U32(0); // bytes, patched
    s.U32(0); // records, patched
    const qsizetype handlesAt = s.Size();
    s.U16(0); // handles, patched
    s.U16(0);
    // The description is stored as UTF-16: a fixed program name, a NUL, the text and two NULs; its
    // count is in characters.
    const QString desc = description.isEmpty()
        ? QString()
        : QStringLiteral("veskor") + QChar(0) + description + QChar(0) + QChar(0);
    s.U32(quint32(desc.size()));
    // 108 is the byte offset right after the fixed header fields written above, where Utf16(desc)
    // places the text.
    s.U32(desc.isEmpty() ? 0 : 108);
    s.U32(0); // palette entries
    s.I32(w);
    s.I32(h);
    // The device size in millimetres, then in micrometres below: 9921 units give 210 mm and 209993
    // µm.
    s.I32(int(std::lround(w * 25.4 / kPpi)));
    s.I32(int(std::lround(h * 25.4 / kPpi)));
    s.U32(0); // pixel format size
    s.U32(0); // pixel format offset
    s.U32(0); // no OpenGL records
    s.I32(int(std::lround(w * 25400.0 / kPpi)));
    s.I32(int(std::lround(h * 25400.0 / kPpi)));
    s.Utf16(desc);
    s.End(header);
    return { bytesAt, handlesAt };
}

void WriteDeviceState(TEmfStream& s)
{
    s.Simple(emrSetMapMode, 1); // MM_TEXT: logical units are the reference device's pixels
    s.Simple(emrSetBkMode, 1); // TRANSPARENT
    s.Simple(emrSetTextAlign, 24); // TA_BASELINE | TA_LEFT | TA_NOUPDATECP
    // The stock null brush keeps any filled shape from being painted.
    s.Simple(emrSelectObject, kStockNullBrush);
}

void SelectPen(TEmfStream& s, const TPagePen& p, bool replacing)
{
    // The old pen in handle 1 is deleted before the handle is created again, since the slot cannot
    // hold two objects.
    if (replacing)
        s.Simple(emrDeleteObject, kPenHandle);
    const qsizetype at = s.Begin(emrCreatePen);
    s.U32(kPenHandle);
    s.U32(0); // PS_SOLID
    s.I32(p.Width);
    s.I32(0);
    s.U32(ColorRef(p.Color));
    s.End(at);
    s.Simple(emrSelectObject, kPenHandle);
}

void WriteLine(TEmfStream& s, const TPageItem& item)
{
    // Each line is its own move and draw, so lines need not join.
    qsizetype at = s.Begin(emrMoveToEx);
    s.I32(item.A.x());
    s.I32(item.A.y());
    s.End(at);
    at = s.Begin(emrLineTo);
    s.I32(item.B.x());
    s.I32(item.B.y());
    s.End(at);
}

void SelectFont(TEmfStream& s, const TPageFont& f, bool replacing)
{
    if (replacing)
        s.Simple(emrDeleteObject, kFontHandle);
    const qsizetype at = s.Begin(emrExtCreateFontIndirectW);
    s.U32(kFontHandle);
    // A negative height asks for the character height rather than the cell height, matching how
    // the page measured the font.
    s.I32(-f.Height); // negative: the em height, as the page measured it
    s.I32(0);
    s.I32(0);
    s.I32(0);
    s.I32(f.Bold ? 700 : 400);
    s.U8(f.Italic ? 1 : 0);
    s.U8(0);
    s.U8(0);
    s.U8(1); // DEFAULT_CHARSET: the text is Unicode
    s.U8(0);
    s.U8(0);
    s.U8(4); // ANTIALIASED_QUALITY
    s.U8(0);
    // The face name field is 32 UTF-16 units: at most 31 characters plus at least one NUL.
    QString face = f.Family.left(31);
    face.resize(32, QChar(0));
    s.Utf16(face);
    s.End(at);
    s.Simple(emrSelectObject, kFontHandle);
    s.Simple(emrSetTextColor, ColorRef(f.Color));
}

// Rounding each advance on its own would drift along a line; rounding the running
// position keeps every glyph within half a unit of its place on the page.
std::vector<qint32> RoundedAdvances(const std::vector<qreal>& adv, int n, int& placed)
{
    std::vector<qint32> dx(static_cast<size_t>(n));
    qreal run = 0;
    placed = 0;
    // For advances 2.4, 2.4 and 2.4 the running position rounds to 2, 5 and 7, giving dx 2, 3 and
    // 2, where rounding each advance alone gives 6.
    for (int i = 0; i < n; ++i) {
        run += adv[size_t(i)];
        const int pos = int(std::lround(run));
        dx[size_t(i)] = pos - placed;
        placed = pos;
    }
    return dx;
}

void WriteText(TEmfStream& s, const TPageItem& item, const TFontMeasure& m)
{
    const float scale = float(2540.0 / kPpi);
    const int n = int(item.Text.size());
    int placed = 0;
    const std::vector<qint32> dx = RoundedAdvances(m.Advances(item.Text), n, placed);
    const QRect bounds(
        item.A.x(), item.A.y() - m.Ascent(), std::max(1, placed), std::max(1, m.LineHeight()));
    const QRect clip = item.Clip.isEmpty() ? bounds : item.Clip;

    const qsizetype at = s.Begin(emrExtTextOutW);
    s.I32(bounds.left());
    s.I32(bounds.top());
    s.I32(bounds.right());
    s.I32(bounds.bottom());
    s.U32(1); // GM_COMPATIBLE
    // The scale is 2540 / 1200 hundredths of a millimetre per device pixel, the same units as the
    // frame.
    s.F32(scale);
    s.F32(scale);
    s.I32(item.A.x());
    s.I32(item.A.y());
    s.U32(quint32(n));
    // 76 is the byte count of the fields written before the string, from the record type to offDx.
    const quint32 offString = 76;
    // The string is padded to four bytes: 3 characters take 6 bytes, rounded to 8, so offDx is 84.
    const quint32 offDx = offString + quint32((n * 2 + 3) / 4 * 4);
    s.U32(offString);
    s.U32(item.Clip.isEmpty() ? 0 : 4); // ETO_CLIPPED
    s.I32(clip.left());
    s.I32(clip.top());
    // Unlike QRect::right(), left + width is exclusive here.
    s.I32(clip.left() + clip.width());
    s.I32(clip.top() + clip.height());
    s.U32(offDx);
    s.Utf16(item.Text);
    s.Pad();
    for (qint32 d : dx)
        s.I32(d);
    s.End(at);
}

void WriteEof(TEmfStream& s)
{
    const qsizetype eof = s.Begin(emrEof);
    s.U32(0);
    // No palette: 16 is the offset right after the four fields before it, and 20 is this record's
    // size.
    s.U32(16);
    s.U32(20);
    s.End(eof);
}

} // namespace

QByteArray TEmfWriter::PageToEmf(const TRecordedPage& page, const QString& description)
{
    TEmfStream s;
    const THeaderTotals totals = WriteHeader(
        s, std::max(1, page.Size.width()), std::max(1, page.Size.height()), description);
    WriteDeviceState(s);

    int pen = -1;
    int font = -1;
    // One measure per font index; a font's first text builds it and later texts reuse it.
    std::vector<std::unique_ptr<TFontMeasure>> measures(page.Fonts.size());
    for (const TPageItem& item : page.Items) {
        if (item.Kind == pikLine) {
            // A line whose pen index is beyond the page's pens is drawn with the pen that is
            // current.
            if (item.Style != pen && item.Style < int(page.Pens.size())) {
                SelectPen(s, page.Pens[size_t(item.Style)], pen >= 0);
                pen = item.Style;
            }
            WriteLine(s, item);
            continue;
        }
        // Empty texts and texts whose font index is out of range are skipped with no record at
        // all.
        if (item.Style >= int(page.Fonts.size()) || item.Text.isEmpty())
            continue;
        const TPageFont& f = page.Fonts[size_t(item.Style)];
        if (item.Style != font) {
            SelectFont(s, f, font >= 0);
            font = item.Style;
        }
        auto& m = measures[size_t(item.Style)];
        if (!m)
            m = std::make_unique<TFontMeasure>(f);
        WriteText(s, item, *m);
    }
    // Each object made is deleted before EOF; pen and font stay -1 when no item used one.
    if (pen >= 0)
        s.Simple(emrDeleteObject, kPenHandle);
    if (font >= 0)
        s.Simple(emrDeleteObject, kFontHandle);
    WriteEof(s);

    s.PatchU32(totals.BytesAt, quint32(s.Size()));
    // Records are counted in End, so the total includes the header, the EOF and every Simple
    // record.
    s.PatchU32(totals.BytesAt + 4, quint32(s.Records()));
    QByteArray& data = s.Data();
    data[totals.HandlesAt] = char(3); // the table's unused entry 0, the pen and the font
    data[totals.HandlesAt + 1] = 0;
    return data;
}

bool TEmfWriter::Save(const TRecordedPage& page, const QString& fileName,
                      const QString& description, QString* error)
{
    return WriteReportFile(
        fileName,
        [&](QIODevice& file) {
            // An empty string is success; a write error returns the device's message.
            return file.write(PageToEmf(page, description)) < 0 ? file.errorString() : QString();
        },
        error);
}
