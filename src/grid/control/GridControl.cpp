/*
 * Hosts a grid object in a Qt widget: Qt's mouse, wheel, key, input-method, focus and scroll-bar
 * events become calls on the owned TGridObject, and the grid object's requests (invalidation,
 * scrolling, painting, timer, cursor, capture, in-place editor, event hooks) come back here and
 * are served with Qt or passed to the On... callbacks. Painting goes through an off-screen RGB32
 * image: InvalidateRect and ScrollArea collect dirty areas in fPending, and paintEvent has
 * PaintPending let the grid paint each pending rectangle into the image before copying the event
 * region to the screen. Scroll bars, the control's own or ones the application supplies, are all
 * fed from the grid's scroll data in UpdateScrollBars and report back through ScrollEvent. A
 * separate canvas on a 1x1 image serves measuring, apart from painting.
 */
#include "grid/control/GridControl.h"

#include "grid/GridObject.h"
#include "grid/Undo.h"
#include "grid/control/DropListWindow.h"
#include "grid/control/GridContextMenu.h"
#include "grid/control/GridCursors.h"
#include "grid/control/GridGrab.h"
#include "grid/control/GridKeyMap.h"
#include "grid/control/InplaceEdit.h"
#include "grid/control/PainterCanvas.h"
#include "grid/control/ScrollThrottle.h"
#include "grid/model/GridTrace.h"
#include "platform/misc/QtClipboard.h"
#include "text/MyClipboard.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cstring>

namespace {

// Tells whether style S asks for a bar in the given direction; ssBoth asks for both, so ssVertical
// with Horizontal true gives false.
bool Wants(TScrollStyle S, bool Horizontal)
{
    return S == ssBoth || S == (Horizontal ? ssHorizontal : ssVertical);
}

// Moves the pixels of Area in an RGB32 image by (DX, DY); what moves out of
// Area is lost and what is uncovered keeps its old pixels until repainted.
void ScrollImage(QImage& Image, const QRect& Area, int DX, int DY)
{
    // Src holds only the pixels whose destination still lies in Area, clipped to the image; for
    // Area (0,0,100x100) and DY=10, Src is rows 0..89 and Dest rows 10..99.
    const QRect Src = Area.translated(-DX, -DY).intersected(Area).intersected(Image.rect());
    const QRect Dest = Src.translated(DX, DY);
    if (Src.isEmpty() || !Image.rect().contains(Dest))
        return;
    const qsizetype Line = Image.bytesPerLine();
    uchar* Bits = Image.bits();
    // RGB32 uses four bytes per pixel, so a row of Src is its width times four.
    const size_t Bytes = size_t(Src.width()) * 4;
    auto Move = [&](int Y) {
        std::memmove(Bits + (Y + DY) * Line + Dest.left() * 4, Bits + Y * Line + Src.left() * 4, Bytes);
    };
    // Rows are copied away from the direction of motion: moving down starts at the bottom so no
    // source row is overwritten before it is copied; memmove covers the overlap within a row.
    if (DY > 0)
        for (int Y = Src.bottom(); Y >= Src.top(); --Y)
            Move(Y);
    else
        for (int Y = Src.top(); Y <= Src.bottom(); ++Y)
            Move(Y);
}

// Mouse presses pass only Qt::LeftButton as B, so the state then names the button that went down,
// not every button held.
TShiftState ShiftOf(Qt::KeyboardModifiers M, Qt::MouseButtons B)
{
    TShiftState S;
    if (M & Qt::ShiftModifier)
        S.Include(ssShift);
    if (M & Qt::AltModifier)
        S.Include(ssAlt);
    if (M & Qt::ControlModifier)
        S.Include(ssCtrl);
    if (B & Qt::LeftButton)
        S.Include(ssLeft);
    if (B & Qt::RightButton)
        S.Include(ssRight);
    if (B & Qt::MiddleButton)
        S.Include(ssMiddle);
    return S;
}

// Named shapes map to Qt's built-in cursors; shapes from gpExcelCross up come from GridCursor, and
// any other value gives the arrow.
QCursor CursorOf(int Shape)
{
    switch (Shape) {
    case gpHandPoint: return QCursor(Qt::PointingHandCursor);
    case gpDrag: return QCursor(Qt::DragMoveCursor);
    case gpMultiDrag: return QCursor(Qt::DragCopyCursor);
    case gpIBeam: return QCursor(Qt::IBeamCursor);
    case gpHorzSplit: return QCursor(Qt::SplitHCursor);
    case gpVertSplit: return QCursor(Qt::SplitVCursor);
    default: break;
    }
    return Shape >= gpExcelCross ? GridCursor(Shape) : QCursor(Qt::ArrowCursor);
}

}

// The grid object is created after the timer hookup and the font, and the scroll bars are set up
// last, because UpdateScrollBars does nothing while no grid object exists.
TGridControl::TGridControl(QWidget* Parent)
    : QWidget(Parent)
    , fTimer(new QTimer(this))
    , fContextMenu(new TGridContextMenu(
          this, [this](int Key, Qt::KeyboardModifiers M) { KeyStroke(Key, M); }))
    , fMeasureImage(1, 1, QImage::Format_RGB32)
{
    // paintEvent covers every pixel from fImage, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    // Move events then arrive with no button held, which the hot cell and the hints need.
    setMouseTracking(true);
    setAttribute(Qt::WA_InputMethodEnabled);
    fMeasureCanvas = std::make_unique<TPainterCanvas>(&fMeasureImage, palette());
    // A program that did not give the clipboard service its platform still
    // gets the desktop's clipboard in its grids.
    if (!TMyClipboard::Instance().HasPlatform()) {
        // Static, so one clipboard adapter serves every control for the rest of the program; only
        // the first control that finds no platform sets it.
        static TQtClipboard Desktop;
        TMyClipboard::Instance().SetPlatform(&Desktop);
    }
    FontFromWidget();
    // The timer runs whatever SetTimerEvent last stored; an empty handler does nothing.
    connect(fTimer, &QTimer::timeout, this, [this] {
        if (fTimerEvent)
            fTimerEvent();
    });
    fGridObject = std::make_unique<TGridObject>(this);
    UpdateScrollBarControls();
}

// The timer is stopped so no timeout reaches fTimerEvent during teardown, and the grid object goes
// first, while the widget and its child widgets still exist.
TGridControl::~TGridControl()
{
    fContextMenu->RemoveMerged();
    fTimer->stop();
    fGridObject.reset();
}

// Copies the settings into the owned grid object through Assign; the object itself is kept.
void TGridControl::SetGrid(const TGridObject& Value) { fGridObject->Assign(Value); }

QWidget* TGridControl::GridGrab() const { return fGrab; }

// Without a pixel size the point size is turned into pixels at 96 per inch: 9 points give
// qRound(9*96/72) = 12, stored as height -12; the height is at least 1 pixel before negation.
void TGridControl::FontFromWidget()
{
    const QFont F = font();
    fFont.SetName(F.family());
    const int Pixels = F.pixelSize() > 0 ? F.pixelSize() : qRound(F.pointSizeF() * 96 / 72);
    fFont.SetHeight(-std::max(1, Pixels));
    TFontStyles S;
    if (F.bold())
        S.Include(fsBold);
    if (F.italic())
        S.Include(fsItalic);
    fFont.SetStyle(S);
}

// The measuring canvas takes the palette when built, so a palette change builds a new one on the
// same image; a font or palette change repaints the whole grid.
void TGridControl::changeEvent(QEvent* Event)
{
    if (Event->type() == QEvent::FontChange)
        FontFromWidget();
    if (Event->type() == QEvent::PaletteChange) {
        // The old canvas is released before the new one is made on the same image.
        fMeasureCanvas.reset();
        fMeasureCanvas = std::make_unique<TPainterCanvas>(&fMeasureImage, palette());
    }
    if (fGridObject
        && (Event->type() == QEvent::FontChange || Event->type() == QEvent::PaletteChange))
        fGridObject->InvalidateGrid();
    QWidget::changeEvent(Event);
}

// Returns the measuring canvas, not the painting one; what is drawn on it lands on the 1x1 image.
IGridCanvas* TGridControl::Canvas() { return fMeasureCanvas.get(); }

QRect TGridControl::InnerRect() const
{
    // bsSingle leaves one pixel on each side for the frame paintEvent draws.
    const int B = fBorderStyle == bsSingle ? 1 : 0;
    return rect().adjusted(B, B, -B, -B);
}

void TGridControl::SetBorderStyle(TBorderStyle Value)
{
    if (Value == fBorderStyle)
        return;
    fBorderStyle = Value;
    UpdateScrollBars();
    if (fGridObject)
        fGridObject->InvalidateGrid();
    update();
}

// Kind 0 is horizontal and 1 vertical; true only when the handler exists, reports success and
// gives a non-null bar.
bool TGridControl::GetScrollBar(int Kind, QScrollBar*& Bar)
{
    Bar = nullptr;
    if ((Kind != 0 && Kind != 1) || !OnGetScrollBar)
        return false;
    return OnGetScrollBar(fGridObject.get(), Kind, Bar) && Bar;
}

QRect TGridControl::ClientRect() const
{
    QRect R = InnerRect();
    // isVisibleTo(this) makes the result the same whether or not the control itself is on screen
    // yet.
    if (fVert && fVert->isVisibleTo(this))
        R.setRight(R.right() - fVert->width());
    if (fHorz && fHorz->isVisibleTo(this))
        R.setBottom(R.bottom() - fHorz->height());
    return R;
}

void TGridControl::SetWinScrolling(bool Value)
{
    if (Value == fWinScrolling)
        return;
    fWinScrolling = Value;
    UpdateScrollBarControls();
}

void TGridControl::SetScrollBars(TScrollStyle Value)
{
    if (Value == fScrollBars)
        return;
    fScrollBars = Value;
    UpdateScrollBarControls();
}

// Bars take no focus, so clicking one keeps the keyboard with the grid; a single step is one unit
// of the grid's scroll position.
void TGridControl::ConnectBar(QScrollBar* Bar, int Kind)
{
    Bar->setFocusPolicy(Qt::NoFocus);
    Bar->setSingleStep(1);
    connect(Bar, &QScrollBar::actionTriggered, this, [this, Bar, Kind](int Action) {
        int Code;
        switch (Action) {
        case QAbstractSlider::SliderSingleStepAdd: Code = scLineDown; break;
        case QAbstractSlider::SliderSingleStepSub: Code = scLineUp; break;
        case QAbstractSlider::SliderPageStepAdd: Code = scPageDown; break;
        case QAbstractSlider::SliderPageStepSub: Code = scPageUp; break;
        case QAbstractSlider::SliderToMinimum: Code = scTop; break;
        case QAbstractSlider::SliderToMaximum: Code = scBottom; break;
        // A drag sends scTrack with each new thumb position; ScrollEvent may drop some of them.
        case QAbstractSlider::SliderMove:
            ScrollEvent(Kind, scTrack, Bar->sliderPosition());
            return;
        default: return;
        }
        // A step is one click: it ends at once, as a release would end it.
        ScrollEvent(Kind, Code, Bar->sliderPosition());
        ScrollEvent(Kind, scEndScroll, Bar->sliderPosition());
    });
    // The release takes its own position: a track the throttle dropped
    // just before it must not leave the view short of where the thumb is.
    connect(Bar, &QScrollBar::sliderReleased, this, [this, Bar, Kind] {
        ScrollEvent(Kind, scPosition, Bar->sliderPosition());
        ScrollEvent(Kind, scEndScroll, Bar->sliderPosition());
    });
}

// Own bars are created or deleted to match fScrollBars; new ones start hidden and UpdateScrollBars
// decides their visibility and geometry.
void TGridControl::UpdateScrollBarControls()
{
    const bool WantH = Wants(fScrollBars, true);
    const bool WantV = Wants(fScrollBars, false);
    if (!WantV && fVert) {
        delete fVert;
        fVert = nullptr;
    } else if (WantV && !fVert) {
        fVert = new QScrollBar(Qt::Vertical, this);
        ConnectBar(fVert, 1);
        fVert->hide();
    }
    if (!WantH && fHorz) {
        delete fHorz;
        fHorz = nullptr;
    } else if (WantH && !fHorz) {
        fHorz = new QScrollBar(Qt::Horizontal, this);
        ConnectBar(fHorz, 0);
        fHorz->hide();
    }
    // The grab corner exists only with both own bars and without fWinScrolling; deleting a null
    // fGrab does nothing.
    if (!fWinScrolling && fHorz && fVert) {
        if (!fGrab)
            fGrab = new TGridGrab(this);
    } else {
        delete fGrab;
        fGrab = nullptr;
    }
    UpdateScrollBars();
}

// fUpdatingBars makes a nested call, made while the bars are changed, return at once.
void TGridControl::UpdateScrollBars()
{
    if (!fGridObject || fUpdatingBars)
        return;
    fUpdatingBars = true;
    TScrollData D;
    fGridObject->GetScrollData(D);
    const QRect OldClient = ClientRect();
    auto Apply = [](QScrollBar* B, const TScrollState& S) {
        // Signals are blocked so the range and value set here announce nothing.
        const QSignalBlocker Block(B);
        B->setPageStep(std::max(1, S.PageSize));
        // The range ends one page before the end: Max 99 with PageSize 20 gives 0..80, and
        // position 80 shows units 80 to 99.
        B->setRange(0, std::max(0, S.Max - std::max(1, S.PageSize) + 1));
        // A thumb held by the user stays where the user holds it.
        if (!B->isSliderDown())
            B->setValue(S.Pos);
    };
    // The window's own bars follow the platform's rule: shown while the
    // range is larger than a page. Separate bars follow the grid.
    auto Shown = [this](const TScrollState& S) {
        // With Max 99, a page of 100 hides the bar (100 > 100 is false) and a page of 50 shows it.
        return fWinScrolling ? S.Max + 1 > S.PageSize && S.PageSize >= 0 : S.Visible;
    };
    const bool ShowV = fVert && Shown(D.Vert);
    const bool ShowH = fHorz && Shown(D.Horz);
    const int VW = fVert ? fVert->sizeHint().width() : 0;
    const int HH = fHorz ? fHorz->sizeHint().height() : 0;
    const QRect In = InnerRect();
    if (fVert) {
        // The vertical bar sits at the inner right edge and is shortened by the horizontal bar's
        // height when that shows, leaving the corner for the grab.
        fVert->setGeometry(In.right() + 1 - VW, In.top(), VW, In.height() - (ShowH ? HH : 0));
        fVert->setVisible(ShowV);
        if (ShowV)
            Apply(fVert, D.Vert);
    }
    if (fHorz) {
        fHorz->setGeometry(In.left(), In.bottom() + 1 - HH, In.width() - (ShowV ? VW : 0), HH);
        fHorz->setVisible(ShowH);
        if (ShowH)
            Apply(fHorz, D.Horz);
    }
    if (fGrab) {
        fGrab->setGeometry(In.right() + 1 - VW, In.bottom() + 1 - HH, VW, HH);
        fGrab->setVisible(ShowV && ShowH);
    }
    // Bars the application keeps elsewhere get the same data, the vertical first.
    for (const int Kind : { 1, 0 }) {
        QScrollBar* Bar = nullptr;
        if (!GetScrollBar(Kind, Bar))
            continue;
        // Each supplied bar is connected once; its destroyed signal drops it from the list.
        if (std::find(fSuppliedBars.begin(), fSuppliedBars.end(), Bar) == fSuppliedBars.end()) {
            fSuppliedBars.push_back(Bar);
            connect(Bar, &QObject::destroyed, this, [this, Bar] {
                fSuppliedBars.erase(std::remove(fSuppliedBars.begin(), fSuppliedBars.end(), Bar),
                    fSuppliedBars.end());
            });
            ConnectBar(Bar, Kind);
        }
        const TScrollState& S = Kind == 1 ? D.Vert : D.Horz;
        // Supplied bars get visibility and data on every call, even when hidden.
        Bar->setVisible(Shown(S));
        Apply(Bar, S);
    }
    fUpdatingBars = false;
    // A bar that appeared or vanished changed the client area, so the whole grid repaints.
    if (ClientRect() != OldClient)
        fGridObject->InvalidateGrid();
}

// Kind 0 is horizontal and 1 vertical; the bar's maximum, from an own bar or else a supplied one,
// goes to the throttle, which decides whether the event reaches the grid.
void TGridControl::ScrollEvent(int Bar, int ScrollCode, int ScrollPos)
{
    if (!fGridObject || (Bar != 0 && Bar != 1))
        return;
    QScrollBar* B = Bar == 0 ? fHorz : fVert;
    if (QScrollBar* Supplied = nullptr; !B && GetScrollBar(Bar, Supplied))
        B = Supplied;
    const int Max = B ? B->maximum() : 0;
    if (!TScrollThrottle::Pass(ScrollCode == scTrack, ScrollPos, Max))
        return;
    qint32 Pos = ScrollPos;
    fGridObject->ScrollEvent(Bar, ScrollCode, Pos);
}

// fImage is kept at the widget's size, at least 1x1; a new image holds no picture, so all of it
// becomes pending.
void TGridControl::ResizeBitmap()
{
    if (fImage.size() == size())
        return;
    fImage = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    fPending = QRegion(fImage.rect());
}

// Bars first, since their geometry and visibility decide the client area the grid lays out in.
void TGridControl::resizeEvent(QResizeEvent* Event)
{
    UpdateScrollBars();
    ResizeBitmap();
    if (fGridObject && fGridObject->AutoNumRows())
        fGridObject->AdjustWidth(0);
    if (fGridObject)
        fGridObject->InvalidateGrid();
    QWidget::resizeEvent(Event);
}

void TGridControl::InvalidateRect(const QRect& Rect, bool)
{
    // The area is remembered for PaintPending and a paint is scheduled; nothing is drawn here.
    fPending += Rect;
    update(Rect);
}

// repaint paints at once instead of waiting for the event loop.
void TGridControl::Update() { repaint(); }

// Shifts pixels already painted instead of repainting them; with no image or an area outside it,
// returns false and changes nothing.
bool TGridControl::ScrollArea(const QRect& Area, qint32 DX, qint32 DY)
{
    if (fImage.isNull() || !fImage.rect().contains(Area))
        return false;
    const QRegion Inside = fPending.intersected(Area);
    // Pending parts inside Area move with the pixels and are clipped to Area: with DY=10, pending
    // rows 50..59 become 60..69.
    fPending = fPending.subtracted(Area).united(Inside.translated(DX, DY).intersected(Area));
    ScrollImage(fImage, Area, DX, DY);
    // The uncovered strip becomes pending; with DY=10 that is rows 0..9 of Area.
    fPending += QRegion(Area).subtracted(Area.translated(DX, DY));
    update(Area);
    return true;
}

void TGridControl::PaintPending()
{
    // A hidden widget gets its resize event only when shown; painting for
    // a test or a print must not wait for that.
    ResizeBitmap();
    if (fPending.isEmpty() || fImage.isNull())
        return;
    // fPending is taken and cleared before painting, so invalidations made while painting stay for
    // the next pass.
    const QRegion Region = fPending;
    fPending = QRegion();
    // What the painting itself invalidates (a cell calculated as it is
    // read) must reach the control again.
    fGridObject->ClearDrawRect();
    try {
        TPainterCanvas C(&fImage, palette());
        // One PaintGrid call per rectangle of the region, each on the same canvas.
        for (const QRect& R : Region)
            fGridObject->PaintGrid(C, R);
    } catch (const std::exception& E) {
        // A failing handler leaves the picture as it was; the next paint
        // tries again. The trace says why, or a stale picture would be a
        // riddle.
        GridTrace(QStringLiteral("Paint failed: ") + QString::fromUtf8(E.what()), tlError);
    } catch (...) {
        GridTrace(QStringLiteral("Paint failed"), tlError);
    }
}

void TGridControl::paintEvent(QPaintEvent* Event)
{
    // The image is brought up to date first; only the region Qt asks for is copied, and the frame
    // is drawn over it each time.
    ResizeBitmap();
    PaintPending();
    QPainter P(this);
    for (const QRect& R : Event->region())
        P.drawImage(R, fImage, R);
    if (fBorderStyle == bsSingle) {
        P.setPen(palette().color(QPalette::Dark));
        P.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// An empty handler stops the timer; a non-empty one starts or restarts it with the new interval.
void TGridControl::SetTimerEvent(std::function<void()> Event, int Interval)
{
    fTimerEvent = std::move(Event);
    if (fTimerEvent)
        fTimer->start(Interval);
    else
        fTimer->stop();
}

// Gives 0 while the timer is stopped.
int TGridControl::TimerInterval() const { return fTimer->isActive() ? fTimer->interval() : 0; }

// Runs the handler once at once, without the timer.
void TGridControl::FireTimer()
{
    if (fTimerEvent)
        fTimerEvent();
}

// gpDefault unsets the cursor so the parent's cursor shows.
void TGridControl::SetPointerShape(int Shape)
{
    if (Shape == fPointerShape)
        return;
    fPointerShape = Shape;
    if (Shape == gpDefault)
        unsetCursor();
    else
        setCursor(CursorOf(Shape));
}

// fGrabbed keeps grabs and releases paired; no grab is taken while the control is hidden.
void TGridControl::SetMouseCapture(bool On)
{
    // Qt holds the pointer for the pressed widget anyway; the explicit grab
    // keeps it while the drag runs over other windows.
    if (On && !fGrabbed && isVisible()) {
        grabMouse();
        fGrabbed = true;
    } else if (!On && fGrabbed) {
        releaseMouse();
        fGrabbed = false;
    }
}

void TGridControl::BeforePaste()
{
    if (OnBeforePaste)
        OnBeforePaste(fGridObject.get());
}

void TGridControl::AfterPaste()
{
    if (OnAfterPaste)
        OnAfterPaste(fGridObject.get());
}

void TGridControl::ColumnsMoved(qint32 AStartMoving, qint32 AEndMoving, qint32 ACount)
{
    if (OnColumnsMoved)
        OnColumnsMoved(fGridObject.get(), AStartMoving, AEndMoving, ACount);
}

void TGridControl::RowsMoved(qint32 AStartMoving, qint32 AEndMoving, qint32 ACount)
{
    if (OnRowsMoved)
        OnRowsMoved(fGridObject.get(), AStartMoving, AEndMoving, ACount);
}

void TGridControl::TopLeftChanged()
{
    if (OnTopLeftChanged)
        OnTopLeftChanged();
}

void TGridControl::SelectionChanged(TRange&, TGridObjectCollectionItem*)
{
    if (OnSelectionChanged)
        OnSelectionChanged();
}

bool TGridControl::GetEditText(qint32 ACol, qint32 ARow, TCellStates AState, THead* AColHead,
    THead* ARowHead, QString& Text)
{
    bool Handled = false;
    if (OnGetEditText)
        OnGetEditText(fGridObject.get(), ACol, ARow, AState, AColHead, ARowHead, Text, Handled);
    return Handled;
}

bool TGridControl::SetEditText(qint32 ACol, qint32 ARow, TCellStates AState, THead* AColHead,
    THead* ARowHead, const QString& Text)
{
    bool Handled = false;
    if (OnSetEditText)
        OnSetEditText(fGridObject.get(), ACol, ARow, AState, AColHead, ARowHead, Text, Handled);
    return Handled;
}

bool TGridControl::GetCellInfo(qint32 ACol, qint32 ARow, TCellStates AState, THead* AColHead,
    THead* ARowHead, TDrawCellInfo& CellInfo)
{
    bool Handled = false;
    if (OnGetCellInfo)
        OnGetCellInfo(fGridObject.get(), ACol, ARow, AState, AColHead, ARowHead, CellInfo, Handled);
    return Handled;
}

bool TGridControl::AdvancedDrawCell(qint32 ACol, qint32 ARow, TCellStates AState, THead* AColHead,
    THead* ARowHead, QRect ATextRect, TDrawCellInfo& CellInfo, IGridCanvas& Canvas)
{
    bool Handled = false;
    if (OnAdvancedDrawCell)
        OnAdvancedDrawCell(fGridObject.get(), ACol, ARow, AState, AColHead, ARowHead, ATextRect,
            CellInfo, &Canvas, Handled);
    return Handled;
}

// The selection stays visible while the drop list holds the focus; focusInEvent restores the saved
// value and clears it.
void TGridControl::SaveHideSelectionForDropDown()
{
    fHideSelectionBeforeDropDown = fGridObject->HideSelection();
    fGridObject->SetHideSelection(false);
}

IDropListViewer* TGridControl::DefaultListViewer() { return new TDropListWindow(this); }

void TGridControl::focusInEvent(QFocusEvent* Event)
{
    // The click that brought the focus is a focusing click for the grid.
    if (Event->reason() == Qt::MouseFocusReason && fGridObject->GridState() == gsNormal)
        fGridObject->SetGridState(gsFocusing);
    // Only a drop list saved a value; without one the grid's own stays.
    if (fHideSelectionBeforeDropDown) {
        fGridObject->SetHideSelection(*fHideSelectionBeforeDropDown);
        fHideSelectionBeforeDropDown.reset();
    }
    // The selection, current cell and editor area repaint because their look depends on the focus.
    fGridObject->Selection().Invalidate();
    fGridObject->InvalidateCell(fGridObject->Current());
    // The caret shows only while the control has the focus.
    fGridObject->InvalidateRect(fGridObject->EditorRect());
    QWidget::focusInEvent(Event);
}

void TGridControl::focusOutEvent(QFocusEvent* Event)
{
    fGridObject->Selection().Invalidate();
    fGridObject->InvalidateCell(fGridObject->Current());
    fGridObject->InvalidateRect(fGridObject->EditorRect());
    QWidget::focusOutEvent(Event);
}

QMenu* TGridControl::PrepareContextMenu()
{
    // Editor mode chooses the editor's popup; the clipboard check decides what the merged menu
    // offers for pasting.
    QMenu* User = fGridObject->EditorMode() ? fEditorPopupMenu : fPopupMenu;
    fContextMenu->Prepare(fGridObject.get(), User, ClipboardHasData());
    return fContextMenu->Menu();
}

void TGridControl::contextMenuEvent(QContextMenuEvent* Event)
{
    fGridObject->InvalidateGrid();
    PrepareContextMenu()->popup(Event->globalPos());
}

// Only the left button reaches the grid's MouseDown; the right button only repaints, and its menu
// comes through contextMenuEvent.
void TGridControl::mousePressEvent(QMouseEvent* Event)
{
    const QPoint P = Event->position().toPoint();
    if (Event->button() == Qt::LeftButton)
        fGridObject->MouseDown(P.x(), P.y(), ShiftOf(Event->modifiers(), Qt::LeftButton));
    else if (Event->button() == Qt::RightButton)
        update();
    QWidget::mousePressEvent(Event);
}

void TGridControl::mouseDoubleClickEvent(QMouseEvent* Event)
{
    const QPoint P = Event->position().toPoint();
    if (Event->button() == Qt::LeftButton) {
        TShiftState S = ShiftOf(Event->modifiers(), Qt::LeftButton);
        S.Include(ssDouble);
        fGridObject->MouseDown(P.x(), P.y(), S);
    }
    // Not the base handler: it would deliver the double click once more as
    // a plain press, and a press on a border just fitted would start sizing
    // it back.
    Event->accept();
}

void TGridControl::mouseReleaseEvent(QMouseEvent* Event)
{
    const QPoint P = Event->position().toPoint();
    // Any button other than right or middle is reported as left.
    const TMouseButton B = Event->button() == Qt::RightButton ? mbRight
        : Event->button() == Qt::MiddleButton                ? mbMiddle
                                                              : mbLeft;
    // After a release, buttons() no longer holds the released button.
    fGridObject->MouseUp(B, ShiftOf(Event->modifiers(), Event->buttons()), P.x(), P.y());
    QWidget::mouseReleaseEvent(Event);
}

void TGridControl::mouseMoveEvent(QMouseEvent* Event)
{
    const QPoint P = Event->position().toPoint();
    fGridObject->MouseMove(ShiftOf(Event->modifiers(), Event->buttons()), P.x(), P.y());
    const TGridCell Cell = fGridObject->MouseToCell(P.x(), P.y());
    // Hint and hot cell are worked out again only when the pointer enters another cell.
    if (Cell != fHintCell) {
        fHintCell = Cell;
        fWideHint.clear();
        if (fGridObject->AutoHint())
            fWideHint = fGridObject->HintText(*Canvas(), Cell.Col, Cell.Row);
        setToolTip(fWideHint);
        // Only cells past the fixed ones and within the counts become hot: with FixedCols 1,
        // column 0 never does.
        const bool Inside = Cell.Col >= fGridObject->FixedCols() && Cell.Col < fGridObject->ColCount()
            && Cell.Row >= fGridObject->FixedRows() && Cell.Row < fGridObject->RowCount();
        fGridObject->SetHotCell(Inside ? Cell : TGridCell { -1, -1 });
    }
    QWidget::mouseMoveEvent(Event);
}

void TGridControl::leaveEvent(QEvent* Event)
{
    // Leaving resets the hint cell, so coming back over the same cell rebuilds its hint.
    fHintCell = { -1, -1 };
    fGridObject->SetHotCell({ -1, -1 });
    fGridObject->MouseLeave();
    QWidget::leaveEvent(Event);
}

void TGridControl::wheelEvent(QWheelEvent* Event)
{
    const int Delta = Event->angleDelta().y();
    if (Delta == 0) {
        Event->ignore();
        return;
    }
    // Touchpads and fine wheels report parts of a notch; they are added up
    // until they make whole notches, or such a device would never scroll.
    if ((fWheelRest < 0) != (Delta < 0))
        fWheelRest = 0;
    fWheelRest += Delta;
    // Partial deltas 40, 40, 40 leave rests 40 and 80 and then make one notch with rest 0;
    // division truncates toward zero, so -250 gives -2 notches and rest -10.
    const int Notches = fWheelRest / 120;
    if (Notches == 0) {
        Event->accept();
        return;
    }
    fWheelRest -= Notches * 120;
    const QPoint P = Event->position().toPoint();
    if (fGridObject->MouseWheel(ShiftOf(Event->modifiers(), Event->buttons()), Notches * 120, P))
        Event->accept();
    else
        Event->ignore();
}

// Sends a press and a release through the same handlers as real keys; the context menu runs its
// commands this way.
void TGridControl::KeyStroke(int Key, Qt::KeyboardModifiers Modifiers)
{
    QKeyEvent Down(QEvent::KeyPress, Key, Modifiers);
    keyPressEvent(&Down);
    QKeyEvent Up(QEvent::KeyRelease, Key, Modifiers);
    keyReleaseEvent(&Up);
}

bool TGridControl::KeyDown(int Key, Qt::KeyboardModifiers Modifiers, quint32 NativeKey)
{
    // OnKeyDown returning true takes the key before the grid sees it.
    if (OnKeyDown && OnKeyDown(Key, Modifiers))
        return true;
    // GridKeyOf gives 0 for a key the grid has no code for.
    int GridKey = GridKeyOf(Key, NativeKey);
    if (GridKey == 0) {
        // Not a key of the table; the grid still learns the modifiers, which
        // decide whether the text that follows types.
        int None = 0;
        fGridObject->KeyDown(None, GridShiftOf(Modifiers));
        return false;
    }
    return fGridObject->KeyDown(GridKey, GridShiftOf(Modifiers));
}

void TGridControl::KeyUp(int Key, Qt::KeyboardModifiers Modifiers)
{
    fGridObject->KeyUp(GridKeyOf(Key), GridShiftOf(Modifiers));
}

// The call sits left of ||, so every character reaches the grid even after one was consumed.
bool TGridControl::KeyPress(const QString& Text)
{
    bool Consumed = false;
    for (QChar C : Text)
        Consumed = fGridObject->KeyPress(C) || Consumed;
    return Consumed;
}

void TGridControl::keyPressEvent(QKeyEvent* Event)
{
    // A key the grid consumed types nothing: a space that went to a drop
    // list does not also open the editor with a space in it.
    bool Consumed = KeyDown(Event->key(), Event->modifiers(), Event->nativeVirtualKey());
    if (!Consumed && !Event->text().isEmpty())
        Consumed = KeyPress(Event->text());
    if (Consumed)
        Event->accept();
    else
        QWidget::keyPressEvent(Event);
}

void TGridControl::keyReleaseEvent(QKeyEvent* Event)
{
    KeyUp(Event->key(), Event->modifiers());
    QWidget::keyReleaseEvent(Event);
}

void TGridControl::inputMethodEvent(QInputMethodEvent* Event)
{
    const QString Text = Event->commitString();
    if (!Text.isEmpty()) {
        // A commit comes without a key press: no modifier of an earlier key
        // may keep it from typing.
        fGridObject->KeyUp(0, TShiftState());
        KeyPress(Text);
    }
    Event->accept();
}

QVariant TGridControl::inputMethodQuery(Qt::InputMethodQuery Query) const
{
    // The caret rectangle lets the input method place its window next to the open editor.
    if (Query == Qt::ImCursorRectangle && fGridObject->IsInternalEditorOpen())
        return fGridObject->CaretRect();
    if (Query == Qt::ImEnabled)
        return true;
    return QWidget::inputMethodQuery(Query);
}

bool TGridControl::TakesShortcut(const QKeyEvent& Key) const
{
    // The editing keys are the grid's while it has something to edit: a window command on
    // the same keys (Ctrl+X is often "exit") must not run instead of the cut the user meant.
    static const QKeySequence::StandardKey Editing[] = { QKeySequence::Cut, QKeySequence::Copy,
        QKeySequence::Paste, QKeySequence::SelectAll, QKeySequence::Undo };
    const TGridObject& G = *fGridObject;
    // Outside the editor, a read-only grid or an empty selection leaves these keys to the window.
    if (!G.EditorMode() && (G.ReadOnly() || G.Selection().IsEmpty()))
        return false;
    for (QKeySequence::StandardKey K : Editing)
        if (Key.matches(K))
            return true;
    return false;
}

bool TGridControl::event(QEvent* Event)
{
    // Accepting ShortcutOverride makes Qt deliver the key as a key press to the grid instead of
    // running the shortcut.
    if (Event->type() == QEvent::ShortcutOverride
        && TakesShortcut(*static_cast<QKeyEvent*>(Event))) {
        Event->accept();
        return true;
    }
    // Qt moves the focus on Tab before the widget sees the key; the grid
    // takes it first and lets it go only past its last cell.
    if (Event->type() == QEvent::KeyPress) {
        auto* Key = static_cast<QKeyEvent*>(Event);
        if (Key->key() == Qt::Key_Tab || Key->key() == Qt::Key_Backtab) {
            // Ignored first, so isAccepted afterwards shows whether the grid took the key; an
            // unconsumed key goes to QWidget::keyPressEvent.
            Key->ignore();
            keyPressEvent(Key);
            if (!Key->isAccepted() && fGridObject->TabStop() && !fGridObject->EditorMode()
                && IsTabStop()) {
                const bool Back = Key->key() == Qt::Key_Backtab
                    || (Key->modifiers() & Qt::ShiftModifier);
                focusNextPrevChild(!Back);
                // Handed over: the parent must not move the focus once more.
                Key->accept();
            }
            // True for every Tab, so QWidget::event never moves the focus on its own.
            return true;
        }
    }
    return QWidget::event(Event);
}

void TGridControl::ShowEditorWindow(const QRect& Rect, const QString& Text)
{
    // The editor is made once, on first use; commit and cancel go back through the grid object,
    // which decides what follows.
    if (!fEditor) {
        fEditor = new TInplaceEdit(this);
        fEditor->OnCommit = [this] { fGridObject->HideEditor(); };
        fEditor->OnCancel = [this] { fGridObject->CancelEditor(); };
        fEditor->setFont(font());
    }
    fEditor->setGeometry(Rect);
    fEditor->SetWideText(Text);
    fEditor->show();
    // The focus moves into the editor, so keys go to it until it is hidden.
    fEditor->setFocus();
}

QString TGridControl::EditorWindowText() const { return fEditor ? fEditor->WideText() : QString(); }

void TGridControl::HideEditorWindow()
{
    if (!fEditor)
        return;
    // The focus comes back to the grid only if the editor had it, so hiding the editor while
    // another window holds the focus takes nothing from it.
    const bool HadFocus = fEditor->hasFocus();
    fEditor->hide();
    fEditor->setGeometry(QRect());
    if (HadFocus)
        setFocus();
}
