// Drives the statistics window through both exports as a user would, against scripted replies:
// the daily board queried, sorted by its change column and exported with a later date picked;
// the single-variety tab queried and exported. The workbooks land in the user's cache folder
// and go to the desktop's program as the environment sets them up. Prints one JSON object:
// the grids as shown at export time and every message the user was shown.
#include "StatisticsEnvironment.h"
#include "platform/widgets/Fonts.h"
#include "protocol/VarietyCatalogue.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPushButton>

#include <cstdio>

using namespace orvandel;

namespace {

QByteArray DailyReply()
{
    const protocol::VarietyCatalogue& catalogue = protocol::VarietyCatalogue::instance();
    QJsonArray rows;
    for (int i = 0; i < catalogue.size(); ++i) {
        const int open = 2000 + 37 * i;
        const int close = open + ((i * 53) % 181) - 90;
        rows.append(
            QJsonObject{{"pname", catalogue.nameAt(i)},
                        {"p", QStringLiteral("%1,%2").arg(open).arg(close)},
                        {"z", QStringLiteral("%1,1200,900,%2").arg(1500 + 11 * i).arg(700 + 3 * i)},
                        {"s", QStringLiteral("%1,2210,2301,%2").arg(2400 - 7 * i).arg(1900 + 5 * i)}});
    }
    return QJsonDocument(QJsonObject{{"zt", 0}, {"data", rows}}).toJson(QJsonDocument::Compact);
}

QByteArray VarietyReply()
{
    QJsonArray rows;
    QDate day(2026, 11, 10);
    for (int i = 0; i < 23; ++i, day = day.addDays(1)) {
        // One day arrives with blanks around a number, as a text the sheet must trim.
        const QString date =
            i == 5 ? QStringLiteral(" 20261115 ") : day.toString(QStringLiteral("yyyy-MM-dd"));
        rows.append(QJsonObject{{"date", date},
                                {"p", QStringLiteral("%1,%2").arg(1500 + i).arg(1500 + 2 * i - 20)},
                                {"z", QStringLiteral("%1,300,200,%2").arg(800 + i).arg(100 + i)},
                                {"s", QStringLiteral("%1,500,600,%2").arg(900 - i).arg(300)}});
    }
    return QJsonDocument(QJsonObject{{"zt", 0}, {"data", rows}}).toJson(QJsonDocument::Compact);
}

QJsonArray Rows(const stats::GridView* grid)
{
    QJsonArray rows;
    for (int row = 0; row < grid->gridRowCount(); ++row)
        rows.append(QJsonArray::fromStringList(grid->rowTexts(row)));
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    orvandel::platform::SubstituteWindowsFaces();
    test::StatisticsEnvironment env;
    env.transport.answer(protocol::RequestCode::DailyRanking, DailyReply());
    env.transport.answer(protocol::RequestCode::VarietyDays, VarietyReply());
    env.show(QSize(1000, 1000));
    stats::StatisticsWindow* window = env.window;

    auto* board = window->findChild<stats::GridView*>(QStringLiteral("grid"));
    window->findChild<QPushButton*>(QStringLiteral("btn_tongji"))->click();
    while (env.transport.repliesWaiting() > 0)
        QApplication::processEvents();
    // A click on the caption "涨幅 %".
    QWidget* header = board->header()->viewport();
    const QPoint caption(board->header()->sectionViewportPosition(6) + 50, 10);
    QMouseEvent press(QEvent::MouseButtonPress, caption, header->mapToGlobal(caption), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, caption, header->mapToGlobal(caption), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(header, &press);
    QApplication::sendEvent(header, &release);
    window->findChild<QDateEdit*>(QStringLiteral("dtp1"))->setDate(QDate(2026, 12, 11));
    window->findChild<QPushButton*>(QStringLiteral("day_export"))->click();

    auto* varieties = window->findChild<QComboBox*>(QStringLiteral("cbb_kindlist"));
    varieties->setEditText(QStringLiteral("玻璃"));
    window->findChild<QPushButton*>(QStringLiteral("btn_tongji_s"))->click();
    while (env.transport.repliesWaiting() > 0)
        QApplication::processEvents();
    window->findChild<QPushButton*>(QStringLiteral("day_export_s"))->click();

    QJsonArray messages;
    for (const auto& entry : env.boxes.entries)
        messages.append(QJsonObject{{"kind", entry.kind}, {"caption", entry.caption}, {"text", entry.text}});
    const QJsonObject out{{"daily", Rows(board)},
                          {"variety", Rows(window->findChild<stats::GridView*>(QStringLiteral("grid2")))},
                          {"messages", messages}};
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    return 0;
}
