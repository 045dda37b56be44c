/*
 * Stands in for the window behind a grid object in tests. It reports a fixed client rectangle,
 * always has focus, and measures text at a fixed pitch. It counts or logs each invalidation,
 * update, scroll-bar update, paste step, top-left and selection change, and keeps the last timer
 * event. Edit text is read and written through handlers the test sets.
 */
#pragma once

#include "grid/GridCanvas.h"
#include "grid/GridWindow.h"
#include "grid/model/GridFont.h"

#include <vector>

// Measures every character as 7 by 13 pixels.
class TTestCanvas : public IGridCanvas {
public:
    // Ignores the font: "abc" is 21 by 13, and measuring always succeeds.
    bool PlatformTextExtent(
        const TGridFont&, const QString& Text, quint32, QSize& Size, int&) override
    {
        Size = QSize(int(Text.size()) * 7, 13);
        return true;
    }
};

// The window a grid object talks to in tests: a fixed client rectangle, a
// fixed-pitch canvas and logs of what the grid asked for.
class TTestGridWindow : public IGridWindow {
public:
    // The same rectangle serves as client and control rectangle, 400 by 200 unless given.
    explicit TTestGridWindow(QRect Client = QRect(0, 0, 400, 200))
        : Client(Client)
    {
    }

    QRect ClientRect() const override { return Client; }
    QRect ControlRect() const override { return Client; }
    IGridCanvas* Canvas() override { return &TestCanvas; }
    const TGridFont& Font() const override { return GridFont; }
    bool HasFocus() const override { return true; }
    bool IsLoading() const override { return Loading; }
    bool IsDesigning() const override { return false; }
    bool HasScalingFlags() const override { return true; }
    // Each invalidated rectangle is kept in call order.
    void InvalidateRect(const QRect& Rect, bool) override { Invalidated.push_back(Rect); }
    void Update() override { ++Updates; }
    void BeforePaste() override { Pastes.push_back("before"); }
    void AfterPaste() override { Pastes.push_back("after"); }
    void UpdateScrollBars() override { ++ScrollBarUpdates; }
    // An empty event zeroes the interval, so a test can see the timer was stopped.
    void SetTimerEvent(std::function<void()> Event, int Interval) override
    {
        Timer = std::move(Event);
        TimerInterval = Timer ? Interval : 0;
    }
    void TopLeftChanged() override { ++TopLeftChanges; }
    void SelectionChanged(TRange&, TGridObjectCollectionItem*) override { ++SelectionChanges; }
    // Text is cleared first. GetText wins over EditText, and with neither set the call reports
    // false.
    bool GetEditText(qint32 ACol, qint32 ARow, TCellStates AState, THead*, THead*, QString& Text) override
    {
        Text.clear();
        if (GetText)
            return GetText(ACol, ARow, AState, Text);
        if (!EditText)
            return false;
        return EditText(ACol, ARow, Text);
    }
    bool SetEditText(qint32 ACol, qint32 ARow, TCellStates AState, THead*, THead*,
        const QString& Text) override
    {
        // Without a handler every write reports false.
        return SetText && SetText(ACol, ARow, AState, Text);
    }
    bool IsTabStop() const override { return TabStop; }
    // Always false: this window supplies no drawing info of its own.
    bool GetCellInfo(qint32, qint32, TCellStates, THead*, THead*, TDrawCellInfo&) override
    {
        return false;
    }

    QRect Client;
    TTestCanvas TestCanvas;
    TGridFont GridFont;
    bool Loading = false;
    std::vector<QRect> Invalidated;
    int ScrollBarUpdates = 0;
    int Updates = 0;
    std::vector<const char*> Pastes;
    int TopLeftChanges = 0;
    int SelectionChanges = 0;
    std::function<void()> Timer;
    int TimerInterval = 0;
    std::function<bool(qint32, qint32, QString&)> EditText;
    // Handlers that also see the state the grid asks in.
    std::function<bool(qint32, qint32, TCellStates, QString&)> GetText;
    std::function<bool(qint32, qint32, TCellStates, const QString&)> SetText;
    bool TabStop = false;
};
