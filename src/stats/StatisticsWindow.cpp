#include "stats/StatisticsWindow.h"

#include "platform/widgets/Fonts.h"
#include "session/Session.h"
#include "stats/ColouredTabs.h"
#include "stats/SignalReviewTab.h"

namespace orvandel::stats {
namespace {

constexpr int kMergedTab = 6;

} // namespace

QString StatisticsWindow::Caption()
{
    return QStringLiteral("期货主连 主力与散户净量统计 数据由-Orvandel") + QLatin1Char(' ') +
           QLatin1String(session::kHomePage) + QStringLiteral("-提供");
}

StatisticsWindow::StatisticsWindow(session::Session& session, QWidget* parent)
    : QMdiSubWindow(parent), context_{session, busy_, [this] { return review_ && review_->run().running(); }}
{
    setObjectName(QStringLiteral("Tf_tongji"));
    setAttribute(Qt::WA_DeleteOnClose);
    // A tool window's frame: a slim title bar with the system menu, a minimise box and no maximise
    // box; it stays resizable. The style reaches this window's frame only, not its contents.
    setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    auto* frameStyle = new ToolWindowFrameStyle;
    frameStyle->setParent(this);
    setStyle(frameStyle);
    setWindowTitle(Caption());
    setFont(platform::DesignedFont(platform::kYaHei, 16));

    pages_ = new ColouredTabWidget(this);
    pages_->setObjectName(QStringLiteral("page_ctr"));
    setWidget(pages_);

    addTab(new DailyRankingTab(context_), QStringLiteral(" 日总榜"));
    addTab(new VarietyDaysTab(context_), QStringLiteral(" 单品种"));
    for (const GridKind kind :
         {GridKind::LongShort, GridKind::TurningPoints, GridKind::Needles, GridKind::Breakouts}) {
        auto* records = new RecordTab(context_, kind);
        addTab(records, records->caption());
    }
    addTab(new MergedTab(context_), QStringLiteral("合并信号统计"));
    review_ = new SignalReviewTab(context_);
    connect(&review_->run(), &features::SignalReviewRun::finished, this, &StatisticsWindow::restoreHints);
    addTab(review_, QStringLiteral("信号复盘"));
    pages_->setCurrentIndex(kMergedTab);

    resize(kWidth, kHeight);
}

void StatisticsWindow::addTab(StatisticsTab* tab, const QString& caption)
{
    tabs_.push_back(tab);
    connect(tab, &StatisticsTab::chartWanted, this, &StatisticsWindow::chartWanted);
    pages_->addTab(tab, caption);
}

// After a review, the hint lines that said it held the request show their hints again.
void StatisticsWindow::restoreHints()
{
    for (StatisticsTab* tab : std::as_const(tabs_))
        tab->restoreHint();
}

} // namespace orvandel::stats
