#include "stats/ColouredTabs.h"

#include <QPainter>

#include <array>

namespace orvandel::stats {
namespace {

// Light colours that tell the tabs apart at a glance and keep black captions easy to read.
constexpr std::array<QRgb, 8> kTabColours = {
    qRgb(0xff, 0xd6, 0xd6), // rose
    qRgb(0xff, 0xe4, 0xc4), // apricot
    qRgb(0xff, 0xf5, 0xb8), // lemon
    qRgb(0xd4, 0xf2, 0xd0), // mint
    qRgb(0xd2, 0xe6, 0xff), // sky
    qRgb(0xe6, 0xdc, 0xff), // lavender
    qRgb(0xcc, 0xf0, 0xee), // aqua
    qRgb(0xf0, 0xcc, 0xec), // orchid
};

constexpr int kTextPadding = 10;

} // namespace

ColouredTabBar::ColouredTabBar(QWidget* parent) : QTabBar(parent)
{
    setDrawBase(false);
    setExpanding(false);
    setElideMode(Qt::ElideNone);
    setUsesScrollButtons(true);
}

QColor ColouredTabBar::ColourOf(int index)
{
    return QColor(kTabColours[static_cast<size_t>(index) % kTabColours.size()]);
}

QColor ColouredTabBar::BandOf(int index)
{
    return ColourOf(index).darker(170);
}

QSize ColouredTabBar::tabSizeHint(int index) const
{
    QFont bold = font();
    bold.setBold(true);
    // Wide enough for the caption in bold, so selecting a tab never moves the others.
    const int width = QFontMetrics(bold).horizontalAdvance(tabText(index)) + 2 * kTextPadding;
    return {width, kStripHeight};
}

QSize ColouredTabBar::minimumTabSizeHint(int index) const
{
    return tabSizeHint(index);
}

void ColouredTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    // The line the unselected tabs stand on; the selected tab opens it towards its page.
    painter.fillRect(QRect(0, height() - 1, width(), 1), QColor(kSelectedFrame));
    const int selected = currentIndex();
    auto paintTab = [&](int index) {
        const bool isSelected = index == selected;
        QRect tab = tabRect(index);
        if (!isSelected)
            tab.adjust(1, kLowered, -1, 0);
        painter.fillRect(tab, ColourOf(index));
        const QColor frame(isSelected ? kSelectedFrame : kPlainFrame);
        painter.fillRect(QRect(tab.left(), tab.top(), tab.width(), 1), frame);
        painter.fillRect(QRect(tab.left(), tab.top(), 1, tab.height()), frame);
        painter.fillRect(QRect(tab.right(), tab.top(), 1, tab.height()), frame);
        if (isSelected)
            painter.fillRect(QRect(tab.left() + 1, tab.top() + 1, tab.width() - 2, kBandHeight),
                             BandOf(index));
        else
            painter.fillRect(QRect(tab.left(), tab.bottom(), tab.width(), 1), QColor(kSelectedFrame));
        QFont caption = font();
        caption.setBold(isSelected);
        painter.setFont(caption);
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect textArea = tab.adjusted(0, isSelected ? kBandHeight : 0, 0, 0);
        painter.drawText(textArea, Qt::AlignCenter | Qt::TextSingleLine, tabText(index));
    };
    for (int i = 0; i < count(); ++i) {
        if (i != selected)
            paintTab(i);
    }
    // The selected tab last, over its neighbours' edges.
    if (selected >= 0)
        paintTab(selected);
}

ColouredTabWidget::ColouredTabWidget(QWidget* parent) : QTabWidget(parent)
{
    setTabBar(new ColouredTabBar(this));
}

int ToolWindowFrameStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                      const QWidget* widget) const
{
    if (metric == PM_TitleBarHeight)
        return kTitleBarHeight;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

} // namespace orvandel::stats
