/*
 * Paints a 400 by 200 grid control whose column 3 carries a drop list with its button always
 * shown, then checks single pixels in and around the button of cell (3, 3). The three tests cover
 * pictures set on the list, the pressed look after a mouse press, and the pressed look while the
 * list is open. Every check repaints the whole grid and compares against a copy taken either from
 * a plain paint or from a paint in another state.
 */
#include "TestApplication.h"
#include "grid/DropList.h"
#include "grid/GridObject.h"
#include "grid/control/GridControl.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Gives the image's bytes in the named format, the form in which SetButtonImage receives its
// picture.
QByteArray Encode(const QImage& I, const char* Format = "PNG")
{
    QByteArray Data;
    QBuffer B(&Data);
    B.open(QIODevice::WriteOnly);
    I.save(&B, Format);
    return Data;
}

QImage Solid(int W, int H, QColor C, QImage::Format Format = QImage::Format_ARGB32)
{
    QImage I(W, H, Format);
    I.fill(C);
    return I;
}

// Green all round a red middle, without an alpha channel: the green of the
// bottom-left pixel is what a transparent draw keys out.
QImage Keyed()
{
    QImage I = Solid(8, 8, Qt::green, QImage::Format_RGB32);
    QPainter(&I).fillRect(2, 2, 4, 4, Qt::red);
    return I;
}

// Each test gets a new control, grid and list, so no state left by one test can reach the next.
class ButtonPaint : public ::testing::Test {
public:
    ButtonPaint()
    {
        C.resize(400, 200);
        G().SetColCount(5);
        G().SetRowCount(10);
        G().SetDefaultRowHeight(30);
        G().SetDefaultColWidth(60);
        List.ButtonAlwaysVisible = true;
        // Every cell of column 3, (3, 3) included, gets List's button through the column head.
        G().Cols().GetHead(3)->SetDropList(&List);
    }
    // Detaches List in the body because members are destroyed in reverse order: List goes before
    // C, and the head would otherwise still point at it while C is torn down.
    ~ButtonPaint() override { G().Cols().GetHead(3)->SetDropList(nullptr); }

    TGridObject& G() { return C.Grid(); }
    // Asks the grid for the same rectangles it paints with, so the probes follow any change of
    // layout.
    QRect Button()
    {
        TDrawCellInfo Info;
        G().GetCellInfo(3, 3, TCellStates(), Info);
        return G().GetButtonRect(Info, G().GetTextRect(3, 3));
    }
    // Invalidates the whole grid so the paint covers the button whatever has changed, and copies
    // the bitmap because the next paint draws into it again.
    QImage Paint()
    {
        G().InvalidateGrid();
        C.PaintPending();
        return C.DrawBitmap().copy();
    }

    // TApp is declared first, so the test application exists before C is constructed.
    struct TApp {
        TApp() { TestApplication(); }
    } App;
    TGridControl C;
    TCustomDropList List;
};

} // namespace

// Each case paints once without a picture and once with one, keeping the same style and stretch
// setting. It then checks three probes: the button's centre, one pixel in from its top-left
// corner, and one pixel left of the button. Red expects the picture's red; Plain expects the pixel
// from the paint without a picture.
TEST_F(ButtonPaint, PicturesAreStretchedCentredCutOrKeyedAndBadBytesDrawNothing)
{
    enum TProbe { Red, Plain };
    // In the keyed case the 8 by 8 bitmap is stretched: its green border falls on the inner corner
    // and is keyed out to show the face, while its red middle covers the centre. The last two
    // cases give bytes that yield no picture.
    const struct {
        const char* Name;
        TButtonViewStyle Style;
        QByteArray Image;
        bool Stretch;
        TProbe Centre, InnerCorner, Outside;
    } Cases[] = {
        { "stretched over the button", bvsImage, Encode(Solid(2, 2, Qt::red)), true, Red, Red,
            Plain },
        { "centred at its own size", bvsImage, Encode(Solid(2, 2, Qt::red)), false, Red, Plain,
            Plain },
        { "a larger one cut to the button", bvsImage, Encode(Solid(80, 80, Qt::red)), false, Red,
            Red, Plain },
        { "a speed button shows it too", bvsSpeedButton, Encode(Solid(2, 2, Qt::red)), true, Red,
            Red, Plain },
        { "the key colour of a bitmap shows the face", bvsImage, Encode(Keyed(), "BMP"), true, Red,
            Plain, Plain },
        { "bytes that are no picture", bvsImage, QByteArray("not a picture at all"), true, Plain,
            Plain, Plain },
        { "a cut-off picture file", bvsImage, Encode(Solid(4, 4, Qt::red)).left(20), false, Plain,
            Plain, Plain },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        List.ButtonViewStyle = Case.Style;
        List.SetStretchImage(Case.Stretch);
        // Clearing the picture first makes Without the button of this style with nothing on it, so
        // a case never compares against the previous case's picture.
        List.SetButtonImage(QByteArray());
        const QRect B = Button();
        // A height of at least 10 keeps the three probes on distinct pixels, and keeps the corner
        // probe outside a 2 by 2 picture centred at its own size.
        ASSERT_GE(B.height(), 10);
        const QImage Without = Paint();
        List.SetButtonImage(Case.Image);
        const QImage With = Paint();
        const QPoint Probes[]
            = { B.center(), B.topLeft() + QPoint(1, 1), QPoint(B.left() - 1, B.center().y()) };
        const TProbe Expected[] = { Case.Centre, Case.InnerCorner, Case.Outside };
        for (int K = 0; K < 3; ++K) {
            const QPoint P = Probes[K];
            if (Expected[K] == Red)
                EXPECT_EQ(With.pixelColor(P), QColor(Qt::red)) << "probe " << K;
            else
                EXPECT_EQ(With.pixelColor(P), Without.pixelColor(P)) << "probe " << K;
        }
    }
}

// Presses the ellipsis button by moving to its centre and pressing the left button there. Once
// pressed, the top-left pixel becomes the black outline, the pixel inside it the white face, and
// the dots move onto Gap, which the unpressed paint leaves not black.
TEST_F(ButtonPaint, HeldButtonIsWhiteWithABlackOutlineAndItsGlyphMoves)
{
    List.ButtonViewStyle = bvsEllipsis;
    const QRect B = Button();
    const QPoint C0 = B.center();
    // Between the middle dot and the right one; the pushed-in dots move
    // onto it.
    const QPoint Gap(C0.x() + 1, C0.y() + 2);
    const QImage Up = Paint();
    EXPECT_NE(Up.pixelColor(B.topLeft()), QColor(Qt::black));
    EXPECT_NE(Up.pixelColor(Gap), QColor(Qt::black));
    G().MouseMove({}, C0.x(), C0.y());
    G().MouseDown(C0.x(), C0.y(), { ssLeft });
    ASSERT_TRUE(G().ButtonDown());
    const QImage Down = Paint();
    EXPECT_EQ(Down.pixelColor(B.topLeft()), QColor(Qt::black)) << "outline";
    EXPECT_EQ(Down.pixelColor(B.topLeft() + QPoint(1, 1)), QColor(Qt::white)) << "face";
    EXPECT_EQ(Down.pixelColor(Gap), QColor(Qt::black)) << "dots shifted";

    // A disabled button does not go down.
    G().MouseUp(mbLeft, {}, C0.x(), C0.y());
    // With ButtonEnabled false, the same move and press leave no black outline.
    List.ButtonEnabled = false;
    G().MouseMove({}, C0.x(), C0.y());
    G().MouseDown(C0.x(), C0.y(), { ssLeft });
    const QImage Disabled = Paint();
    EXPECT_NE(Disabled.pixelColor(B.topLeft()), QColor(Qt::black));
    G().MouseUp(mbLeft, {}, C0.x(), C0.y());
}

// Opening the list through DropDown on cell (3, 3), with no mouse press, must also draw the speed
// button pressed: outline at both corners, white face, and the unstretched 4 by 4 picture one
// pixel down and right. CloseUp brings the picture and corner back to the first paint.
TEST_F(ButtonPaint, SpeedButtonWithItsListOpenLooksPressed)
{
    List.ButtonViewStyle = bvsSpeedButton;
    List.ViewportStyle = vsList;
    List.List().Add(QStringLiteral("Один"));
    List.SetStretchImage(false);
    List.SetButtonImage(Encode(Solid(4, 4, Qt::red)));
    const QRect B = Button();
    ASSERT_GE(B.width(), 8);
    // Bounding box of the red pixels inside the button, empty when there are none; comparing boxes
    // checks where the picture moved without fixing where in the button it is drawn.
    auto RedBox = [&B](const QImage& I) {
        QRect Box;
        for (int Y = B.top(); Y <= B.bottom(); ++Y)
            for (int X = B.left(); X <= B.right(); ++X)
                if (I.pixelColor(X, Y) == QColor(Qt::red))
                    Box = Box.united(QRect(X, Y, 1, 1));
        return Box;
    };
    const QImage Up = Paint();
    ASSERT_FALSE(RedBox(Up).isEmpty());
    EXPECT_NE(Up.pixelColor(B.topLeft()), QColor(Qt::black));

    G().DropDown({ 3, 3 });
    ASSERT_TRUE(G().DropListOpen());
    const QImage Open = Paint();
    EXPECT_EQ(Open.pixelColor(B.topLeft()), QColor(Qt::black)) << "outline";
    EXPECT_EQ(Open.pixelColor(B.bottomRight()), QColor(Qt::black)) << "outline";
    EXPECT_EQ(Open.pixelColor(B.topLeft() + QPoint(1, 1)), QColor(Qt::white)) << "face";
    EXPECT_EQ(RedBox(Open), RedBox(Up).translated(1, 1)) << "the picture moves with the face";

    G().CloseUp();
    const QImage Closed = Paint();
    EXPECT_EQ(RedBox(Closed), RedBox(Up)) << "back up when the list closes";
    EXPECT_EQ(Closed.pixelColor(B.topLeft()), Up.pixelColor(B.topLeft()));
}
