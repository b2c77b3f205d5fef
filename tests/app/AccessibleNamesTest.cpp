// What a screen reader hears of every window's controls: each interactive control has a name a
// Chinese user understands, fields are named by the labels beside them, and the keyboard
// reaches the menus. The tree as AT-SPI shows it is read in tests/desktop; here the names are
// read through Qt's accessibility interfaces, which that tree is made from.
#include "TestPicture.h"
#include "account/ChangePasswordDialog.h"
#include "account/LoginDialog.h"
#include "account/SignUpDialog.h"
#include "alerts/AlertPopup.h"
#include "alerts/TodaysSignalsWindow.h"
#include "app/MainWindow.h"
#include "chart/ChartWindow.h"
#include "features/TodaysSignals.h"
#include "settings/AlertSettingsDialog.h"
#include "stats/StatisticsWindow.h"
#include "testing/Accessible.h"
#include "testing/Controls.h"
#include "testing/FakeClock.h"
#include "testing/FakeKeyring.h"
#include "testing/LoggedInSession.h"
#include "testing/MessageRecorder.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace orvandel;
using orvandel::test::AccessibleText;

namespace {

// The controls of `window` that a user works with the keyboard or the pointer and that show.
QList<QWidget*> InteractiveControls(QWidget* window)
{
    // Buttons, line edits, combo boxes, spin and date boxes, sliders and item views count as
    // controls; labels and frames do not.
    QList<QWidget*> controls;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        const bool interactive =
            qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
            qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
            qobject_cast<QAbstractSlider*>(widget) || qobject_cast<QAbstractItemView*>(widget);
        // Scroll bars and the parts Qt builds inside other controls are read with their control.
        const bool partOfAnother =
            qobject_cast<QAbstractSlider*>(widget) && widget->objectName().startsWith(QLatin1String("qt_"));
        // Controls with NoFocus are also left out. A pop-up's only button is one of them, so a
        // pop-up would give an empty list.
        if (interactive && !partOfAnother && widget->isVisibleTo(window) &&
            widget->focusPolicy() != Qt::NoFocus)
            controls << widget;
    }
    return controls;
}

// LoggedInSession provides the session, transport and alertSettings that the windows below are
// built from.
struct AccessibleNamesTest : ::testing::Test, test::LoggedInSession
{
    AccessibleNamesTest()
    {
        // These fakes are set before any window asks for them.
        keyring.state = test::FakeKeyring::State::Absent;
        transport.picture = test::GroupPictureJpeg();
    }

    // Every interactive control of the shown window has a name.
    static void expectEveryControlNamed(const char* what, QWidget* window)
    {
        // Showing first lays the window out, so visibility and names are read as a user would meet
        // them.
        window->show();
        const QList<QWidget*> controls = InteractiveControls(window);
        // An empty list would let the loop pass without checking anything.
        EXPECT_FALSE(controls.isEmpty()) << what;
        for (QWidget* control : controls) {
            // Trimming makes a name of only spaces count as missing.
            EXPECT_FALSE(AccessibleText(control, QAccessible::Name).trimmed().isEmpty())
                << what << ": " << control->metaObject()->className() << " "
                << control->objectName().toStdString();
        }
    }

    test::FakeKeyring keyring;
    test::MessageRecorder boxes;
    test::FakeClock clock{QDateTime(QDate(2026, 12, 11), QTime(10, 0))};
};

} // namespace

TEST_F(AccessibleNamesTest, FieldsAreNamedByTheirLabels)
{
    const struct
    {
        // Each case builds a fresh window; the unique_ptr deletes it at the end of its iteration.
        std::function<QWidget*()> make;
        const char* control;
        const char* name;
    } cases[] = {
        {[&] { return new account::LoginDialog(session); }, "ed_phone", "账  号："},
        {[&] { return new account::LoginDialog(session); }, "ed_psw", "密  码："},
        {[&] { return new account::ChangePasswordDialog(session); }, "ed_acct", "账  号"},
        {[&] { return new account::ChangePasswordDialog(session); }, "ed_oldpsw", "原密码"},
        {[&] { return new account::ChangePasswordDialog(session); }, "ed_psw1", "新密码"},
        {[&] { return new account::ChangePasswordDialog(session); }, "ed_psw2", "确  认"},
        {[&] { return new account::SignUpDialog(transport); }, "ed_phone", "手机号"},
        {[&] { return new account::SignUpDialog(transport); }, "edt_vcode", "验证码"},
        {[&] { return new account::SignUpDialog(transport); }, "ed_psw1", "设置密码"},
        {[&] { return new account::SignUpDialog(transport); }, "ed_psw2", "密码确认"},
        {[&] { return new settings::AlertSettingsDialog(alertSettings); }, "TrackBar1", "信号频率："},
        {[&] { return new stats::StatisticsWindow(session); }, "dtp1", "排名日期"},
        {[&] { return new stats::StatisticsWindow(session); }, "cbb_kindlist", "品种"},
        {[&] { return new stats::StatisticsWindow(session); }, "dtp6", "信号日期"},
        {[&] { return new stats::StatisticsWindow(session); }, "dtp7", "复盘日期"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<QWidget> window(c.make());
        QWidget* control = window->findChild<QWidget*>(QString::fromLatin1(c.control));
        ASSERT_NE(control, nullptr) << c.control;
        // The name must equal the label's text exactly, spacing and colon included.
        EXPECT_EQ(AccessibleText(control, QAccessible::Name), QString::fromUtf8(c.name)) << c.control;
    }
    // The fields typed into inside a box or a date picker are named as the box is.
    stats::StatisticsWindow statistics(session);
    statistics.show();
    // An editable combo box's inner line edit is what takes the typing, so it must carry the box's
    // name as well.
    EXPECT_EQ(
        AccessibleText(test::Control<QComboBox>(&statistics, "cbb_kindlist")->lineEdit(), QAccessible::Name),
        "品种");
    // The date edit's inner line edit, found as its first QLineEdit child.
    EXPECT_EQ(AccessibleText(test::Control<QDateEdit>(&statistics, "dtp1")->findChild<QLineEdit*>(),
                             QAccessible::Name),
              "排名日期");
}

// Each block ends its windows' lives before the next group is built.
TEST_F(AccessibleNamesTest, EveryInteractiveControlOfEveryWindowHasAName)
{
    {
        account::LoginDialog login(session);
        expectEveryControlNamed("login", &login);
    }
    {
        account::ChangePasswordDialog change(session);
        expectEveryControlNamed("change of password", &change);
        account::SignUpDialog signUp(transport);
        expectEveryControlNamed("sign-up", &signUp);
        settings::AlertSettingsDialog settings(alertSettings);
        expectEveryControlNamed("settings", &settings);
    }
    {
        chart::ChartWindow chart(session);
        // The chart is given a variety before its controls are counted.
        chart.setVariety(QStringLiteral("玻璃"), QStringLiteral("qh_boli"));
        chart.resize(1200, 900);
        expectEveryControlNamed("chart window", &chart);
    }
    {
        stats::StatisticsWindow statistics(session);
        statistics.resize(1200, 900);
        auto* pages = test::Control<QTabWidget>(&statistics, "page_ctr");
        // Each page is made current and checked alone, so only that page's controls are searched.
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            const std::string tab = "statistics tab " + pages->tabText(i).toStdString();
            expectEveryControlNamed(tab.c_str(), pages->widget(i));
        }
    }
    {
        // The pop-up's button takes no focus and would leave an empty list, so only its window
        // name is checked.
        const alerts::Signal signal{QStringLiteral("qh_boli"), 1, QStringLiteral("72"), 72,
                                    QStringLiteral("09:21")};
        alerts::AlertPopup popup(signal, QStringLiteral("玻璃"));
        popup.show();
        EXPECT_FALSE(AccessibleText(&popup, QAccessible::Name).isEmpty());
        // The list window starts from an empty TodaysSignals.
        features::TodaysSignals todays;
        alerts::TodaysSignalsWindow list(todays);
        expectEveryControlNamed("今日提醒", &list);
    }
}

TEST_F(AccessibleNamesTest, TheMainWindowsBackgroundIsReadBeforeItsChildWindows)
{
    app::MainWindow main(session);
    main.show();
    QAccessibleInterface* frame =
        QAccessible::queryAccessibleInterface(test::Control<QWidget>(&main, "frame"));
    ASSERT_NE(frame, nullptr);
    // Lists the frame's accessible children in order; it also checks that indexOfChild gives back
    // each child's own index, because screen readers move through the tree by those indexes.
    const auto names = [frame] {
        QStringList out;
        for (int i = 0; i < frame->childCount(); ++i) {
            QAccessibleInterface* part = frame->child(i);
            out << (part ? part->text(QAccessible::Name) : QStringLiteral("?"));
            EXPECT_EQ(part ? frame->indexOfChild(part) : -1, i);
        }
        return out;
    };
    // Read before any child window opens, so it holds the background alone.
    const QStringList background = names();
    EXPECT_TRUE(background.contains(QStringLiteral("使用前，请详细阅读以下内容：")))
        << background.join('|').toStdString();
    EXPECT_TRUE(background.contains(QStringLiteral("微信交流群二维码")));
    EXPECT_TRUE(std::any_of(background.begin(), background.end(), [](const QString& name) {
        return name.startsWith(QStringLiteral("*风险提示"));
    })) << background.join('|').toStdString();

    // A child window comes after the background.
    test::Control<QMenu>(&main, "N1")->actions().first()->trigger();
    const QStringList withChart = names();
    // The child window adds exactly one entry, placed after the background entries, which keep
    // their order.
    EXPECT_EQ(withChart.size(), background.size() + 1);
    EXPECT_EQ(withChart.mid(0, background.size()), background);
}

TEST_F(AccessibleNamesTest, F10ReachesTheMenus)
{
    app::MainWindow main(session);
    main.show();
    main.activateWindow();
    // Keys only reach an active window, so the test waits for activation before pressing F10.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_F10);
    EXPECT_EQ(main.menuBar()->activeAction(), main.menuBar()->actions().first());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    // Clears the menu bar so the second check starts with no action selected.
    main.menuBar()->setActiveAction(nullptr);

    // From a chart window whose chart has the keyboard as well.
    test::Control<QMenu>(&main, "N1")->actions().first()->trigger();
    // The chart found in the chart window just opened.
    auto* chart = main.findChild<QWidget*>(QStringLiteral("pnl_table2"));
    ASSERT_NE(chart, nullptr);
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    chart->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == chart; }, 2000));
    // Sent to the focused chart, so the chart gets the key before the menu bar does.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
    EXPECT_EQ(main.menuBar()->activeAction(), main.menuBar()->actions().first());
    // Closes the menu only if one opened, so a failed check above does not leave a popup behind.
    if (QApplication::activePopupWidget())
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
}
