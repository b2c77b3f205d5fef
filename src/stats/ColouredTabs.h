#pragma once

#include <QColor>
#include <QProxyStyle>
#include <QTabBar>
#include <QTabWidget>

#include <vector>

namespace orvandel::stats {

// A tab strip whose tabs each have a light colour of their own, the selected one raised, framed
// in dark blue, with a stronger band of its colour along its top and its caption in bold. Drawn
// with a painter rather than a style sheet: style sheets cost memory in every widget they reach.
class ColouredTabBar : public QTabBar
{
    Q_OBJECT

public:
    static constexpr int kStripHeight = 27;
    // Between the selected tab and the others: the others stand this much lower.
    static constexpr int kLowered = 2;
    static constexpr int kBandHeight = 3;
    static constexpr QRgb kSelectedFrame = qRgb(0x1f, 0x3f, 0x8f);
    static constexpr QRgb kPlainFrame = qRgb(0xa0, 0xa0, 0xa0);

    explicit ColouredTabBar(QWidget* parent = nullptr);

    // The light colour of tab `index`, taken in turn from a fixed set.
    static QColor ColourOf(int index);
    // The band along the top of the selected tab: its own colour, darker.
    static QColor BandOf(int index);

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;
};

// The page control of the statistics window: its pages under a ColouredTabBar.
class ColouredTabWidget : public QTabWidget
{
    Q_OBJECT

public:
    explicit ColouredTabWidget(QWidget* parent = nullptr);
};

// The look of a tool window's frame for a window inside the main window's frame: a slim title
// bar. Qt gives every window there one kind of frame, so its style draws it slimmer.
class ToolWindowFrameStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // Slimmer than the 24 pixels of the other windows; below 21 the close box loses its cross.
    static constexpr int kTitleBarHeight = 21;

    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};

} // namespace orvandel::stats
