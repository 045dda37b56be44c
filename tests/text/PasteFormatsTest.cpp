// Clipboard HTML as other programs put it there, each reduced to what
// matters to a paste: its prologue and styles, how it writes rows, cells,
// spans, empty cells and line breaks.
#include "text/MyClipboard.h"
#include "text/PastedCells.h"

#include <gtest/gtest.h>

namespace {

// "col,row=text" with CR and LF shown as \r and \n, for a paste at (1, 1).
QStringList Paste(const QByteArray& Html, const QString& Text = QString(), bool Values = false)
{
    QStringList Log;
    // Values is passed on unchanged; in the spreadsheet test with a Windows header it picks a
    // cell's shown value over its x:fmla formula. Cells with no text never appear in the log.
    for (const TPastedCell& C : ReadPastedCells(Html, Text, 1, 1, Values, 50, 50)) {
        QString T = C.Text;
        // Line breaks are escaped so that each expected entry fits in one string literal; a CR LF
        // inside a cell appears as \r\n.
        T.replace(u'\r', QLatin1String("\\r")).replace(u'\n', QLatin1String("\\n"));
        Log << QStringLiteral("%1,%2=%3").arg(C.Col).arg(C.Row).arg(T);
    }
    return Log;
}

// The Windows "HTML Format" header with offsets that are right.
QByteArray WithHeader(const QByteArray& Before, const QByteArray& Fragment, const QByteArray& After)
{
    // Each of the four numbers takes ten characters, so the header length does not depend on the
    // values written into it.
    const QByteArray Template = "Version:0.9\r\nStartHTML:%1\r\nEndHTML:%2\r\n"
                                "StartFragment:%3\r\nEndFragment:%4\r\n";
    // Filling each field with 0 at width 10 pads it with spaces to the same ten characters the
    // zero-padded numbers take later. This measures the final header: 13 + 22 + 20 + 26 + 24 = 105
    // bytes.
    const qsizetype HeaderSize
        = QString::fromLatin1(Template).arg(0, 10).arg(0, 10).arg(0, 10).arg(0, 10).size();
    // Offsets count from the start of the whole data; with the 22-byte Before of the
    // word-processor test, StartFragment is 105 + 22 = 127.
    const qsizetype Start = HeaderSize + Before.size();
    const qsizetype End = Start + Fragment.size();
    // StartHTML is the header size because Before follows directly; EndHTML is the total length
    // once After is added.
    const QByteArray Header = QString::fromLatin1(Template)
                                  .arg(HeaderSize, 10, 10, QLatin1Char('0'))
                                  .arg(End + After.size(), 10, 10, QLatin1Char('0'))
                                  .arg(Start, 10, 10, QLatin1Char('0'))
                                  .arg(End, 10, 10, QLatin1Char('0'))
                                  .toLatin1();
    return Header + Before + Fragment + After;
}

}

TEST(PasteFormats, LibreOfficeCalc)
{
    // Spreadsheet export: the <BR>-only cell is left out and the COLSPAN=2 cell sits at column 2.
    // &amp; is decoded and the trailing space is trimmed. The shown 17,5 is used rather than
    // SDVAL.
    const QByteArray Html = R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0 Transitional//EN">
<HTML>
<HEAD>
	<META HTTP-EQUIV="CONTENT-TYPE" CONTENT="text/html; charset=utf-8"/>
	<TITLE></TITLE>
	<STYLE>
		<!--
		BODY,DIV,TABLE,THEAD,TBODY,TFOOT,TR,TH,TD,P { font-family:"Liberation Sans"; font-size:x-small }
		 -->
	</STYLE>
</HEAD>
<BODY TEXT="#000000">
<TABLE FRAME=VOID CELLSPACING=0 COLS=3 RULES=NONE BORDER=0>
	<COLGROUP><COL WIDTH=86><COL WIDTH=86><COL WIDTH=86></COLGROUP>
	<TBODY>
		<TR>
			<TD WIDTH=86 HEIGHT=17 ALIGN=LEFT>Иванов И.И.</TD>
			<TD WIDTH=86 ALIGN=RIGHT SDVAL="17.5" SDNUM="1049;">17,5</TD>
			<TD WIDTH=86 ALIGN=LEFT><BR></TD>
		</TR>
		<TR>
			<TD HEIGHT=17 ALIGN=LEFT>кровь &amp; моча</TD>
			<TD COLSPAN=2 ALIGN=CENTER>не обнаружено </TD>
			</TR>
	</TBODY>
</TABLE>
</BODY>
</HTML>
)";
    EXPECT_EQ(Paste(Html),
        (QStringList { "1,1=Иванов И.И.", "2,1=17,5", "1,2=кровь & моча", "2,2=не обнаружено" }));
}

TEST(PasteFormats, LibreOfficeWriter)
{
    const QByteArray Html
        = R"(<meta http-equiv="content-type" content="text/html; charset=utf-8"><title></title><meta name="generator" content="LibreOffice"><style type="text/css">@page { size: 21cm 29.7cm; margin: 2cm } p { line-height: 115%; margin-bottom: 0.25cm } td p { orphans: 0; widows: 0 }</style><table width="100%" cellpadding="4" cellspacing="0"><col width="128*"/><col width="128*"/><tr valign="top"><td width="50%" style="border-top: 1px solid #000000; border-bottom: 1px solid #000000; padding: 0.1cm"><p>Шифр</p></td><td width="50%" style="border: 1px solid #000000; padding: 0.1cm"><p>Результат</p></td></tr><tr valign="top"><td width="50%" style="border-bottom: 1px solid #000000; padding: 0.1cm"><p>А-17</p></td><td width="50%" style="border: 1px solid #000000; padding: 0.1cm"><p>этанол 0,8 ‰</p><p>17.12 </p></td></tr></table><p style="line-height: 100%; margin-bottom: 0cm"><br/></p>)";
    // Two paragraphs in one cell become two lines joined by CR LF. The paragraph after the table,
    // which holds only <br/>, adds no cell.
    EXPECT_EQ(Paste(Html),
        (QStringList { "1,1=Шифр", "2,1=Результат", "1,2=А-17", "2,2=этанол 0,8 ‰\\r\\n17.12" }));
}

TEST(PasteFormats, BrowserSpreadsheet)
{
    // data-sheets-value is passed over in favour of the shown 12,5. A <br> inside a cell becomes
    // CR LF, and the empty last cell is left out.
    const QByteArray Html
        = R"(<meta charset='utf-8'><google-sheets-html-origin><style type="text/css"><!--td {border: 1px solid #cccccc;}br {mso-data-placement:same-cell;}--></style><table xmlns="http://www.w3.org/1999/xhtml" cellspacing="0" cellpadding="0" dir="ltr" border="1" style="table-layout:fixed;font-size:10pt;font-family:Arial;width:0px;border-collapse:collapse;border:none"><colgroup><col width="100"/><col width="100"/></colgroup><tbody><tr style="height:21px;"><td style="overflow:hidden;padding:2px 3px 2px 3px;vertical-align:bottom;">Проба</td><td style="overflow:hidden;padding:2px 3px 2px 3px;vertical-align:bottom;text-align:right;" data-sheets-value="{&quot;1&quot;:3,&quot;3&quot;:12.5}">12,5</td></tr><tr style="height:21px;"><td style="overflow:hidden;padding:2px 3px 2px 3px;vertical-align:bottom;wrap-strategy:4;white-space:normal;word-wrap:break-word;">строка 1<br>строка 2</td><td style="overflow:hidden;padding:2px 3px 2px 3px;vertical-align:bottom;"></td></tr></tbody></table>)";
    EXPECT_EQ(Paste(Html), (QStringList { "1,1=Проба", "2,1=12,5", "1,2=строка 1\\r\\nстрока 2" }));
}

TEST(PasteFormats, BrowserDocument)
{
    const QByteArray Html
        = R"(<meta charset="utf-8"><b style="font-weight:normal;" id="docs-internal-guid-5c1e2f3a-7fff-1a2b-3c4d-5e6f70819203"><div dir="ltr" style="margin-left:0pt;" align="left"><table style="border:none;border-collapse:collapse;"><colgroup><col width="301" /><col width="301" /></colgroup><tbody><tr style="height:0pt"><td style="border-left:solid #000000 1pt;border-right:solid #000000 1pt;vertical-align:top;padding:5pt 5pt 5pt 5pt;overflow:hidden;overflow-wrap:break-word;"><p dir="ltr" style="line-height:1.2;margin-top:0pt;margin-bottom:0pt;"><span style="font-size:11pt;font-family:Arial,sans-serif;color:#000000;font-weight:400;">Дата</span></p></td><td style="vertical-align:top;padding:5pt 5pt 5pt 5pt;"><p dir="ltr" style="line-height:1.2;margin-top:0pt;margin-bottom:0pt;"><span style="font-size:11pt;">12.03.2024</span><span style="font-size:11pt;"><br /></span><span style="font-size:11pt;">утро</span></p></td></tr></tbody></table></div></b>)";
    // The table is reached through wrapping <b> and <div> elements; a <br /> between spans of one
    // paragraph gives one CR LF.
    EXPECT_EQ(Paste(Html), (QStringList { "1,1=Дата", "2,1=12.03.2024\\r\\nутро" }));
}

TEST(PasteFormats, WindowsHtmlFormatFromASpreadsheet)
{
    // None of this prologue becomes a cell, not even the sheet name inside the conditional
    // comment.
    const QByteArray Before = R"(<html xmlns:v="urn:schemas-microsoft-com:vml"
xmlns:o="urn:schemas-microsoft-com:office:office"
xmlns:x="urn:schemas-microsoft-com:office:excel"
xmlns="http://www.w3.org/TR/REC-html40">
<head>
<meta http-equiv=Content-Type content="text/html; charset=utf-8">
<style>
<!--table
	{mso-displayed-decimal-separator:"\,";}
td
	{padding-top:1px;
	mso-number-format:General;}
-->
</style>
<!--[if gte mso 9]><xml>
 <x:ExcelWorkbook><x:ExcelWorksheets><x:ExcelWorksheet><x:Name>Лист1</x:Name></x:ExcelWorksheet></x:ExcelWorksheets></x:ExcelWorkbook>
</xml><![endif]-->
</head>
<body link="#0563C1" vlink="#954F72">
<table border=0 cellpadding=0 cellspacing=0 width=384 style='border-collapse:
 collapse;width:288pt'>
<!--StartFragment-->)";
    const QByteArray Fragment = R"(
 <col width=64 span=6 style='width:48pt'>
 <tr height=20 style='height:15.0pt'>
  <td height=20 class=xl65 width=64 style='height:15.0pt;width:48pt'>Begin:</td>
  <td colspan=4 class=xl66 style='mso-ignore:colspan'>Eind temperatuur:</td>
  <td align=right x:num>36,6</td>
 </tr>
 <tr height=20 style='height:15.0pt'>
  <td height=20 style='height:15.0pt'></td>
  <td align=right x:num="3" x:fmla="=1+2">3</td>
  <td class=xl67>a &lt; b</td>
 </tr>
)";
    const QByteArray After = "<!--EndFragment-->\r\n</table>\r\n</body>\r\n</html>\r\n";
    const QByteArray Data = WithHeader(Before, Fragment, After);
    // mso-ignore:colspan does not cancel colspan=4. The cell at column 2 spans four columns, so
    // 36,6 lands at 2 + 4 = 6. The empty first cell of row 2 is not logged but still takes column
    // 1.
    EXPECT_EQ(Paste(Data),
        (QStringList {
            "1,1=Begin:", "2,1=Eind temperatuur:", "6,1=36,6", "2,2==1+2", "3,2=a < b" }));
    // With Values set, the x:fmla formula gives way to the cell's shown 3.
    EXPECT_EQ(Paste(Data, QString(), true),
        (QStringList { "1,1=Begin:", "2,1=Eind temperatuur:", "6,1=36,6", "2,2=3", "3,2=a < b" }));
}

TEST(PasteFormats, WindowsHtmlFormatFromAWordProcessor)
{
    const QByteArray Before = "<html><body lang=RU>\r\n";
    // Field-code text inside [if supportFields] comments is dropped, as is the framed text and
    // nested table inside the [if gte vml 1] shape. The fallback image gives nothing. The cell
    // whose only content is &nbsp; keeps its no-break space.
    const QByteArray Fragment
        = R"(<!--StartFragment--><table class=MsoTableGrid border=1 cellspacing=0 cellpadding=0
 style='border-collapse:collapse;border:none'>
 <tr>
  <td width=200 valign=top style='width:150pt;padding:0cm 5.4pt 0cm 5.4pt'>
  <p class=MsoNormal>17.12 <o:p></o:p></p>
  </td>
  <td width=200 valign=top style='width:150pt'>
  <p class=MsoNormal><!--[if supportFields]><span style='mso-element:field-begin'></span><span
  style='mso-spacerun:yes'> </span>FORMTEXT <![endif]--><!--[if gte mso 9]><xml>
   <w:data>FFFFFFFF00000000000003006600690065006C0064000000000000000000000000000000000000</w:data>
  </xml><![endif]--><!--[if supportFields]><span style='mso-element:field-separator'></span><![endif]-->Фамилия<!--[if supportFields]><span
  style='mso-element:field-end'></span><![endif]--><o:p></o:p></p>
  </td>
 </tr>
 <tr>
  <td valign=top><p class=MsoNormal><!--[if gte vml 1]><v:shape id="Text_Box_1" type="#_x0000_t202"><v:textbox><![if !mso]><table cellpadding=0 cellspacing=0 width="100%"><tr><td><![endif]><div><p class=MsoNormal>В рамке</p></div><![if !mso]></td></tr></table><![endif]></v:textbox></v:shape><![endif]--><![if !vml]><img width=100 height=50 src="file:///C:/Temp/clip_image001.gif" v:shapes="Text_Box_1"><![endif]>Рисунок</p></td>
  <td valign=top><p class=MsoNormal><o:p>&nbsp;</o:p></p></td>
 </tr>
</table><!--EndFragment-->)";
    const QByteArray Data = WithHeader(Before, Fragment, "\r\n</body></html>");
    // The text after the field and the picture survives, and 17.12 loses its trailing space.
    EXPECT_EQ(
        Paste(Data), (QStringList { "1,1=17.12", "2,1=Фамилия", "1,2=Рисунок", "2,2=\u00A0" }));
}

TEST(PasteFormats, SpacesAndBreaksAsABrowserShowsThem)
{
    // &#32; and &#x20; decode to spaces and so are trimmed at the cell ends, but &#160; decodes to
    // a no-break space that is kept. A paragraph end and a following <br> each give a line break.
    // Malformed references stay as written.
    struct {
        const char* Name;
        QByteArray Html;
        QStringList Expected;
    } const Cases[] = {
        { "spaces written as references are trimmed at the ends",
            "<table><tr><td>&#32;a&#32;b&#x20;</td><td>&#160;c&#32;&#33;</td></tr></table>",
            { "1,1=a b", "2,1=\u00a0c !" } },
        { "a break after a paragraph leaves a blank line",
            "<table><tr><td><p>a</p><br>b</td><td>c<br>d</td></tr></table>",
            { "1,1=a\\r\\n\\r\\nb", "2,1=c\\r\\nd" } },
        { "references that are no space stay", "<table><tr><td>&#3x2;&#;&#x;</td></tr></table>",
            { "1,1=&#3x2;&#;&#x;" } },
    };
    for (const auto& C : Cases)
        EXPECT_EQ(Paste(C.Html), C.Expected) << C.Name;
}

TEST(PasteFormats, WhatIsNoTableFallsBackToTheText)
{
    // Without a table, the plain text is used. A table, even one of only empty cells, gives no
    // cells, and its text is not used instead. A header with nothing after it counts as no table,
    // and binary data yields nothing.
    struct {
        const char* Name;
        QByteArray Html;
        QString Text;
        QStringList Expected;
    } const Cases[] = {
        { "paragraph with its text", "<meta charset='utf-8'><p>Just <b>words</b></p>",
            QStringLiteral("Just words"), { "1,1=Just words" } },
        { "picture only", "<img src=\"data:image/png;base64,iVBORw0KGgo=\">", QString(), {} },
        { "empty clipboard", "", QString(), {} },
        { "text only", "", QStringLiteral("a\tb\r\n\tc\r\n"), { "1,1=a", "2,1=b", "2,2=c" } },
        { "table of empty cells", "<table><tr><td></td><td><br></td></tr></table>",
            QStringLiteral("x"), {} },
        { "header only", "Version:0.9\r\nStartHTML:0048\r\nEndHTML:000000048\r\n",
            QStringLiteral("t"), { "1,1=t" } },
        { "binary", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), QString(), {} },
    };
    // In the text-only case, tabs split columns and CR LF splits rows. The empty field before \tc
    // gives no cell but moves c to column 2, and the last CR LF opens no row.
    for (const auto& C : Cases)
        EXPECT_EQ(Paste(C.Html, C.Text), C.Expected) << C.Name;
}

TEST(PasteFormats, ACellEditorTakesOneSpreadsheetCellWithoutItsLineBreak)
{
    // EditorPasteText removes one trailing LF, CR LF or CR only when that break is the text's sole
    // line break, so one copied cell pastes without it and \r\n alone becomes empty. Text with two
    // or more breaks, as in a\n\n, stays whole.
    struct {
        const char* Name;
        QString Text;
        QString Expected;
    } const Cases[] = {
        { "cell with LF", QStringLiteral("Кузнецова К.К.\n"), QStringLiteral("Кузнецова К.К.") },
        { "cell with CR LF", QStringLiteral("1966\r\n"), QStringLiteral("1966") },
        { "cell with CR", QStringLiteral("1966\r"), QStringLiteral("1966") },
        { "empty cell", QStringLiteral("\r\n"), QString() },
        { "typed text", QStringLiteral("без перевода"), QStringLiteral("без перевода") },
        { "lines of a text", QStringLiteral("один\nдва\n"), QStringLiteral("один\nдва\n") },
        { "only the last break goes", QStringLiteral("a\n\n"), QStringLiteral("a\n\n") },
        { "nothing", QString(), QString() },
    };
    for (const auto& C : Cases)
        EXPECT_EQ(EditorPasteText(C.Text), C.Expected) << C.Name;
}
