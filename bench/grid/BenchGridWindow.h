#pragma once

#include "grid/GridCanvas.h"
#include "grid/GridWindow.h"
#include "grid/model/GridFont.h"

#include <functional>

// A canvas that measures every character seven pixels wide, and a full-HD
// sized window that asks nothing of the grid; the benchmark fires its timer
// by hand.
class TBenchCanvas : public IGridCanvas {
public:
    bool PlatformTextExtent(
        const TGridFont&, const QString& Text, quint32, QSize& Size, int&) override
    {
        // Only the text length counts, and the font and flags are ignored: "abc" measures 21 by
        // 13.
        Size = QSize(int(Text.size()) * 7, 13);
        return true;
    }
};

class TBenchWindow : public IGridWindow {
public:
    QRect ClientRect() const override { return QRect(0, 0, 1900, 1000); }
    QRect ControlRect() const override { return ClientRect(); }
    IGridCanvas* Canvas() override { return &fCanvas; }
    const TGridFont& Font() const override { return fFont; }
    bool HasFocus() const override { return true; }
    bool IsLoading() const override { return false; }
    bool IsDesigning() const override { return false; }
    bool HasScalingFlags() const override { return true; }
    void InvalidateRect(const QRect&, bool) override { }
    void Update() override { }
    void UpdateScrollBars() override { }
    // The interval is ignored, and each call replaces the callback stored before it.
    void SetTimerEvent(std::function<void()> Event, int) override { Timer = std::move(Event); }
    void TopLeftChanged() override { }
    void SelectionChanged(TRange&, TGridObjectCollectionItem*) override { }
    bool GetEditText(qint32, qint32, TCellStates, THead*, THead*, QString&) override
    {
        return false;
    }
    bool SetEditText(qint32, qint32, TCellStates, THead*, THead*, const QString&) override
    {
        return false;
    }
    bool GetCellInfo(qint32, qint32, TCellStates, THead*, THead*, TDrawCellInfo&) override
    {
        return false;
    }

    // Empty until the grid first sets a timer, so check it before calling it.
    std::function<void()> Timer;

private:
    TBenchCanvas fCanvas;
    TGridFont fFont;
};
