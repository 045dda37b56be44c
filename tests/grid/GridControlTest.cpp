/*
 * Tests the grid's window control and the helpers around it. These are the scroll throttle that
 * thins out thumb tracking, the scroll bars and grip, focus handling of a hidden selection, and
 * the tooltip font shared by live controls. They also include the context menu and its merging
 * with a user menu, pointer shapes, an external scroll bar and the border. TClock swaps the
 * throttle's clock for a field the test moves by hand, so timing rules are checked without
 * waiting. The control tests start TestApplication first, because the control is a widget.
 */
#include "TestApplication.h"
#include "grid/GridObject.h"
#include "grid/Undo.h"
#include "grid/control/GridContextMenu.h"
#include "grid/control/GridControl.h"
#include "grid/control/GridCursors.h"
#include "grid/control/ScrollThrottle.h"
#include "text/MyClipboard.h"

#include <QFocusEvent>
#include <QMenu>
#include <QScrollBar>
#include <QToolTip>

#include <memory>

#include <gtest/gtest.h>

namespace {

struct TClock {
    qint64 Now = 1000;
    TClock()
    {
        // Reset clears what the throttle remembers from earlier calls, so a previous test cannot
        // decide the first pass.
        TScrollThrottle::Reset();
        TScrollThrottle::SetClock([this] { return Now; });
    }
    // Clears the injected clock so the lambda, which holds this, is not called after the clock
    // object is gone.
    ~TClock() { TScrollThrottle::SetClock({}); }
};

// Returns the first action of M whose text matches exactly, or null when none does.
QAction* ByText(QMenu* M, const QString& Text)
{
    for (QAction* A : M->actions())
        if (A->text() == Text)
            return A;
    return nullptr;
}

}

TEST(ScrollThrottle, BurstsOfLargeTracksPassOnlyAtTheEndsAndAfterAPause)
{
    TClock Clock;
    struct {
        qint64 At;
        int Pos;
        bool Passes;
        const char* Why;
    } Steps[] = {
        { 1000, 50, true, "first after a pause" },
        { 1005, 70, false, "within 20 ms, 20 away" },
        { 1010, 75, true, "5 from the last seen" },
        { 1015, 0, true, "the start of the bar" },
        { 1018, 500, true, "the maximum" },
        { 1019, 300, false, "within 20 ms of the last passed" },
        { 1045, 100, true, "after 20 ms" },
    };
    // At 1000 the track passes as the first one. At 1005 it is 20 positions away within 5 ms and
    // is dropped; at 1010 it is only 5 from the last seen 70 and passes. Position 0 and the
    // maximum 500 pass. At 1019, 300 is within 20 ms of 1018 and is dropped, and at 1045, 27 ms
    // on, it passes.
    for (const auto& S : Steps) {
        Clock.Now = S.At;
        EXPECT_EQ(TScrollThrottle::Pass(true, S.Pos, 500), S.Passes) << S.Why;
    }
    EXPECT_TRUE(TScrollThrottle::Pass(false, 400, 500)) << "other notifications always pass";
}

TEST(GridControl, ThumbDragEndsWhereTheThumbIsAndTracksWithTheTimer)
{
    TestApplication();
    TClock Clock;
    TGridControl C;
    C.resize(400, 300);
    C.Grid().SetRowCount(100000);
    // A track only stores the position and starts a 99 ms timer; the grid moves when the timer
    // fires, to top row 101 for position 100.
    C.ScrollEvent(1, scTrack, 100);
    EXPECT_EQ(C.TimerInterval(), 99);
    EXPECT_EQ(C.Grid().TopRow(), 1) << "a track waits for the timer";
    C.FireTimer();
    EXPECT_EQ(C.Grid().TopRow(), 101);
    // Five ms later, a jump to 5000 is dropped by the throttle, so the timer moves nothing.
    Clock.Now += 5;
    C.ScrollEvent(1, scTrack, 5000);
    C.FireTimer();
    EXPECT_EQ(C.Grid().TopRow(), 101) << "dropped by the throttle";
    C.ScrollEvent(1, scPosition, 5000);
    // End of scroll applies the released position itself, stops the timer and leaves the bar at
    // 5000.
    C.ScrollEvent(1, scEndScroll, 5000);
    EXPECT_EQ(C.Grid().TopRow(), 5001) << "the release takes its own position";
    EXPECT_EQ(C.TimerInterval(), 0);
    EXPECT_EQ(C.VertScrollBar()->value(), 5000);
}

TEST(GridControl, SeparateBarsAndGripFollowWhatNeedsScrolling)
{
    TestApplication();
    TGridControl C;
    // With this off, the control uses its own scroll bar widgets and a grip.
    C.SetWinScrolling(false);
    C.resize(300, 200);
    C.Grid().SetColCount(20);
    C.Grid().SetRowCount(50);
    C.UpdateScrollBars();
    ASSERT_TRUE(C.HorzScrollBar() && C.VertScrollBar() && C.GridGrab());
    EXPECT_TRUE(C.HorzScrollBar()->isVisibleTo(&C));
    EXPECT_TRUE(C.VertScrollBar()->isVisibleTo(&C));
    EXPECT_TRUE(C.GridGrab()->isVisibleTo(&C));
    // With two columns nothing needs horizontal scrolling, so that bar and the grip are hidden and
    // the vertical bar runs the full 200 pixels.
    C.Grid().SetColCount(2);
    C.UpdateScrollBars();
    EXPECT_FALSE(C.HorzScrollBar()->isVisibleTo(&C));
    EXPECT_FALSE(C.GridGrab()->isVisibleTo(&C));
    EXPECT_EQ(C.VertScrollBar()->height(), 200) << "the only bar runs the full length";
    // The client area ends just left of the vertical bar.
    EXPECT_EQ(C.ClientRect().right(), 299 - C.VertScrollBar()->width());
}

TEST(GridControl, FocusKeepsTheGridsOwnHideSelection)
{
    TestApplication();
    TGridControl C;
    C.Grid().SetHideSelection(true);
    QFocusEvent In(QEvent::FocusIn);
    // Focus in leaves the grid's own setting alone.
    QApplication::sendEvent(&C, &In);
    EXPECT_TRUE(C.Grid().HideSelection());
    // Saving for a drop-down turns hiding off until the next focus in, which puts the saved value
    // back.
    C.SaveHideSelectionForDropDown();
    EXPECT_FALSE(C.Grid().HideSelection());
    QApplication::sendEvent(&C, &In);
    EXPECT_TRUE(C.Grid().HideSelection()) << "restored after the drop list";
}

TEST(GridControl, HintsTakeTheWideFontWhileGridsLive)
{
    TestApplication();
    QFont Before = QToolTip::font();
    Before.setFamily(QStringLiteral("Serif"));
    QToolTip::setFont(Before);
    // Each live control switches the tooltip font to the wide family but keeps the point size. The
    // previous font comes back only when the last control is gone.
    auto First = std::make_unique<TGridControl>();
    auto Second = std::make_unique<TGridControl>();
    EXPECT_EQ(QToolTip::font().family(), QStringLiteral("Arial Unicode MS"));
    EXPECT_EQ(QToolTip::font().pointSizeF(), Before.pointSizeF()) << "the size stays";
    First.reset();
    EXPECT_EQ(QToolTip::font().family(), QStringLiteral("Arial Unicode MS")) << "one grid is left";
    Second.reset();
    EXPECT_EQ(QToolTip::font(), Before);
    // The next grid takes the font again and gives the same one back.
    {
        TGridControl Again;
        EXPECT_EQ(QToolTip::font().family(), QStringLiteral("Arial Unicode MS"));
    }
    EXPECT_EQ(QToolTip::font(), Before);
}

TEST(GridControl, ContextMenuItemsAndTheirEnabling)
{
    TestApplication();
    TGridControl C;
    C.Grid().SetColCount(5);
    C.Grid().SetRowCount(5);
    TGridContextMenu& M = C.ContextMenu();
    QStringList Captions;
    // A separator is listed as - so the whole item order can be compared at once.
    for (QAction* A : M.Menu()->actions())
        Captions << (A->isSeparator() ? QStringLiteral("-") : A->text());
    EXPECT_EQ(Captions,
        (QStringList { "Отменить ", "-", "Вырезать", "Копировать", "Вставить",
            "Специальная вставка ...", "-", "Выделить всё", "-", "Очистить содержимое" }));

    C.PrepareContextMenu();
    // With nothing to undo, the item is disabled and its caption says so. After an edit it names
    // the undo list's context and undoes the edit when triggered.
    EXPECT_EQ(M.fmUndo->text(), QStringLiteral("Нельзя отменить"));
    EXPECT_FALSE(M.fmUndo->isEnabled());
    C.Grid().SetCellValue(1, 1, QStringLiteral("x"));
    C.PrepareContextMenu();
    EXPECT_EQ(M.fmUndo->text(), QStringLiteral("Отменить ") + C.Grid().UndoList()->Context());
    EXPECT_TRUE(M.fmUndo->isEnabled());
    M.fmUndo->trigger();
    EXPECT_EQ(C.Grid().GetCellText(1, 1, TCellStates()), QString());

    // Text on the clipboard enables paste. A read-only grid hides cut and clear and disables
    // paste, and turning undo off hides the undo item.
    ClipboardCopyText(QStringLiteral("x"));
    C.PrepareContextMenu();
    EXPECT_TRUE(M.fmPaste->isEnabled()) << "something to paste";
    C.Grid().SetReadOnly(true);
    C.PrepareContextMenu();
    EXPECT_FALSE(M.fmCut->isVisible());
    EXPECT_FALSE(M.fmClear->isVisible());
    EXPECT_FALSE(M.fmPaste->isEnabled());
    C.Grid().SetUndoEnabled(false);
    C.PrepareContextMenu();
    EXPECT_FALSE(M.fmUndo->isVisible());
}

TEST(GridControl, MenuItemsAreTheGridsKeystrokes)
{
    TestApplication();
    TGridControl C;
    std::vector<std::pair<int, Qt::KeyboardModifiers>> Keys;
    // Records each key the menu sends and reports it as handled.
    C.OnKeyDown = [&](int Key, Qt::KeyboardModifiers M) {
        Keys.emplace_back(Key, M);
        return true;
    };
    TGridContextMenu& M = C.ContextMenu();
    for (QAction* A : { M.fmCut, M.fmCopy, M.fmPaste, M.fmPasteValues, M.fmPasteFormulae,
             M.fmSelectAll, M.fmClear })
        A->trigger();
    const std::vector<std::pair<int, Qt::KeyboardModifiers>> Expected {
        { 88, Qt::ControlModifier }, { 67, Qt::ControlModifier }, { 86, Qt::ControlModifier },
        { 86, Qt::ControlModifier | Qt::AltModifier }, { 86, Qt::ControlModifier },
        { 65, Qt::ControlModifier }, { Qt::Key_Delete, Qt::NoModifier } };
    // Each item is forwarded as the grid's keystroke, mostly with Ctrl. Paste values adds Alt,
    // paste formulae sends the same key as paste, and clear sends Delete with no modifier.
    EXPECT_EQ(Keys, Expected);
}

TEST(GridControl, UserMenuIsMergedOnceAndClicksTheUsersItem)
{
    TestApplication();
    TGridControl C;
    QMenu User;
    int Clicks = 0;
    QObject::connect(User.addAction(QStringLiteral("Первый")), &QAction::triggered, [&] { ++Clicks; });
    QMenu* Sub = User.addMenu(QStringLiteral("Ещё"));
    QObject::connect(Sub->addAction(QStringLiteral("Второй")), &QAction::triggered, [&] { Clicks += 10; });
    C.SetPopupMenu(&User);
    QMenu* Menu = nullptr;
    // The menu is prepared twice to show that the user's items are merged only once.
    for (int Opening = 0; Opening < 2; ++Opening)
        Menu = C.PrepareContextMenu();
    const QList<QAction*> Items = Menu->actions();
    // Items 10 to 12 are the separator, the copy of the user's action and the copy of its submenu.
    ASSERT_EQ(Items.size(), 13) << "ten own items, a separator and two copies, once";
    EXPECT_TRUE(Items[10]->isSeparator());
    EXPECT_EQ(Items[11]->text(), QStringLiteral("Первый"));
    ASSERT_NE(Items[12]->menu(), nullptr);
    ByText(Menu, QStringLiteral("Первый"))->trigger();
    ByText(Items[12]->menu(), QStringLiteral("Второй"))->trigger();
    // The copies trigger the user's originals: 1 from the first item and 10 from the submenu item.
    EXPECT_EQ(Clicks, 11);
    C.SetPopupMenu(nullptr);
    // With no user menu, only the ten own items are left.
    EXPECT_EQ(C.PrepareContextMenu()->actions().size(), 10);
}

TEST(GridControl, EveryPointerShapeLoads)
{
    TestApplication();
    // Every id from the first named shape to the last must load; an unknown id does not load and
    // yields the arrow.
    for (int N = gcrExcelCross; N <= gcrCopyDrag; ++N)
        EXPECT_TRUE(GridCursorLoaded(N)) << N;
    EXPECT_FALSE(GridCursorLoaded(99));
    EXPECT_EQ(GridCursor(99).shape(), Qt::ArrowCursor);
}

TEST(GridControl, ABarKeptElsewhereAndASingleBorder)
{
    TestApplication();
    TGridControl C;
    C.resize(300, 200);
    C.Grid().SetRowCount(500);
    QScrollBar Outside(Qt::Vertical);
    int Asked = 0;
    // Kind 1 gets the outside bar and any other kind gets none, and the return value matches that
    // choice.
    C.OnGetScrollBar = [&](TGridObject* Sender, int Kind, QScrollBar*& Bar) {
        EXPECT_EQ(Sender, &C.Grid());
        ++Asked;
        Bar = Kind == 1 ? &Outside : nullptr;
        return Kind == 1;
    };
    C.UpdateScrollBars();
    C.UpdateScrollBars();
    EXPECT_GE(Asked, 2);
    EXPECT_GT(Outside.maximum(), 400);
    EXPECT_EQ(Outside.value(), 0);
    // UpdateScrollBars ran twice, yet one step moves the top row from 1 to 2 only once, so the
    // second update did not make the step count twice.
    Outside.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(C.Grid().TopRow(), 2) << "one step, taken once although asked twice";
    EXPECT_EQ(Outside.value(), 1);

    const QRect Before = C.ClientRect();
    // A single border takes one pixel from each side of the client area, and a mouse at its new
    // top-left still maps to cell (0, 0).
    C.SetBorderStyle(bsSingle);
    EXPECT_EQ(C.ClientRect().topLeft(), Before.topLeft() + QPoint(1, 1));
    EXPECT_EQ(C.ClientRect().right(), Before.right() - 1);
    EXPECT_EQ(C.ClientRect().bottom(), Before.bottom() - 1);
    EXPECT_EQ(C.Grid().MouseToCell(C.ClientRect().left(), C.ClientRect().top()),
        (TGridCell { 0, 0 }));
}
