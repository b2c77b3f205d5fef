/*
 * Feeds signal datagrams through a SignalFeed into SignalAlerts and checks what follows: the tone
 * played, the pop-ups opened, their text, colours, placement and accessibility, and the hand-over
 * when View is pressed. Members are built in declaration order, so settings and viewed come before
 * the feed and SignalAlerts, which are built from them. The view callback records each hand-over
 * into viewed. Datagram writes the JSON text the feed reads, and DrawnIn looks in a label's
 * rendered image for an exact colour. Tests feed one datagram or a whole list at once and read
 * results back through popups() and popupCount().
 */
#include "alerts/SignalAlerts.h"
#include "alerts/AlertPopup.h"
#include "settings/AlertSettings.h"
#include "testing/Controls.h"
#include "testing/FakeClock.h"
#include "testing/ToneRecorder.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::alerts;
using orvandel::test::Control;

namespace {

// Whether the label's drawn text holds pixels of exactly this colour (the cores of the strokes).
bool DrawnIn(QWidget* label, const QColor& colour)
{
    // The comparison is exact, so antialiased edges, which blend into the background, never match;
    // only fully coloured stroke pixels do.
    const QImage image = label->grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour)
                return true;
        }
    }
    // No pixel matched; an image with zero width or height also lands here, since neither loop
    // runs.
    return false;
}

// The value is inserted unquoted, so "72" becomes a JSON number and "\"abc\"" a JSON string; for
// example ("qh_boli", 1, "72") gives {"pcode":"qh_boli","s":1,"dv":72,"time":"09:21"}.
QByteArray Datagram(const char* code, int direction, const char* value, const char* time = "09:21")
{
    return QStringLiteral(R"({"pcode":"%1","s":%2,"dv":%3,"time":"%4"})")
        .arg(QLatin1String(code))
        .arg(direction)
        .arg(QLatin1String(value), QLatin1String(time))
        .toUtf8();
}

// One call of the view callback: the variety name, its code and the signal time.
struct Viewed
{
    QString name, code, time;
};

struct SignalAlertsTest : ::testing::Test
{
    // Starts at a fixed moment; tests move it with advance() to drive the beep gate.
    test::FakeClock clock{QDateTime(QDate(2026, 12, 9), QTime(9, 30))};
    test::ToneRecorder tone;
    settings::AlertSettings settings;
    std::vector<Viewed> viewed;
    features::SignalFeed feed{settings};
    // Every hand-over from a pop-up's View button lands here, so an empty vector means nothing was
    // viewed.
    SignalAlerts alerts{feed, [this](const QString& name, const QString& code, const QString& time) {
                            viewed.push_back({name, code, time});
                        }};

    // Screen area without panels; pop-up positions are measured against its edges.
    static QRect workArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

} // namespace

TEST_F(SignalAlertsTest, APassingSignalBeepsAndOpensItsPopUp)
{
    feed.handle(Datagram("qh_boli", 1, "72", "21:05"));

    ASSERT_EQ(tone.played.size(), 1u);
    // The recorded tone is compared exactly as the recorder stores it, as one pair per beep.
    EXPECT_EQ(tone.played[0], std::make_pair(4500, 1800));
    ASSERT_EQ(alerts.popupCount(), 1);
    AlertPopup* popup = alerts.popups().first();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->windowTitle(), QString::fromUtf8("Orvandel信号"));
    EXPECT_TRUE(popup->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(popup->size(), QSize(326, 63));
    EXPECT_EQ(popup->markText(), QString::fromUtf8("多"));
    EXPECT_EQ(popup->markColour(), QColor(255, 0, 0));
    // Checks the painted pixels as well as markColour(), so a label that stored the colour but
    // drew in another would fail.
    EXPECT_TRUE(DrawnIn(Control<QLabel>(popup, "lbl_dk"), QColor(255, 0, 0)));
    EXPECT_EQ(Control<QLabel>(popup, "lbl_name")->text(), QString::fromUtf8("品种：玻璃"));
    EXPECT_EQ(Control<QLabel>(popup, "lbl_time")->text(), QString::fromUtf8("时间：21:05"));
    EXPECT_EQ(Control<QLabel>(popup, "lbl_code")->text(), "qh_boli");
    // The code travels with the pop-up for the hand-over but is never shown.
    EXPECT_FALSE(Control<QLabel>(popup, "lbl_code")->isVisible());
    EXPECT_EQ(Control<QPushButton>(popup, "btn_view")->text(), QString::fromUtf8("查 看"));
}

TEST_F(SignalAlertsTest, NoKeyPressesAPopUpsButton)
{
    feed.handle(Datagram("qh_boli", 1, "72"));
    ASSERT_EQ(alerts.popupCount(), 1);
    AlertPopup* popup = alerts.popups().first();
    // Neither the window manager nor a click may give it the keyboard (on X11 the window
    // manager keeps it where it was; tests/desktop types through a real X server).
    EXPECT_TRUE(popup->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(popup->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(Control<QPushButton>(popup, "btn_view")->focusPolicy(), Qt::NoFocus);
    // Even keys that reach its window, as they would if a desktop activated it anyway, press
    // nothing there.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(popup->windowHandle(), key);
    // Waits past the delay View waits before handing over, so a key that had pressed the button
    // would have reached viewed by now.
    QTest::qWait(AlertPopup::kViewDelayMs + 100);
    EXPECT_TRUE(viewed.empty());
    EXPECT_EQ(alerts.popupCount(), 1);
}

TEST_F(SignalAlertsTest, AScreenReaderMeetsAPopUpAsAnAlert)
{
    feed.handle(Datagram("qh_boli", 1, "72", "21:05"));
    ASSERT_EQ(alerts.popupCount(), 1);
    AlertPopup* popup = alerts.popups().first();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(popup);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::AlertMessage);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Orvandel信号"));
    // The description joins the mark, the name line and the time line, two spaces apart.
    EXPECT_EQ(accessible->text(QAccessible::Description), QStringLiteral("多  品种：玻璃  时间：21:05"));
}

TEST_F(SignalAlertsTest, AShortMarkIsDrawnGreen)
{
    // Direction 0 with value -1 is a needle, coloured green like every other direction-0 mark.
    feed.handle(Datagram("qh_boli", 0, "-1"));
    ASSERT_EQ(alerts.popupCount(), 1);
    EXPECT_EQ(alerts.popups().first()->markText(), QString::fromUtf8("针"));
    EXPECT_TRUE(DrawnIn(Control<QLabel>(alerts.popups().first(), "lbl_dk"), QColor(0, 128, 0)));
}

TEST_F(SignalAlertsTest, FilteredOutSignalsNeitherBeepNorOpen)
{
    // With turning points off, each datagram is dropped: 64 falls short of the long threshold, 0
    // and -2 belong to the switched-off kind, the string and -3 never alert, and "junk" is not
    // JSON.
    settings.setTurningPointAlertsOn(false);
    feed.handle({Datagram("qh_boli", 1, "64"), Datagram("qh_boli", 1, "0"), Datagram("qh_boli", 0, "-2"),
                 Datagram("qh_boli", 0, "\"abc\""), Datagram("qh_boli", 0, "-3"), QByteArray("junk")});
    EXPECT_TRUE(tone.played.empty());
    EXPECT_EQ(alerts.popupCount(), 0);
}

TEST_F(SignalAlertsTest, AnUnknownVarietyBeepsWithoutAPopUp)
{
    // The code has no known variety name, so only the beep happens.
    feed.handle(Datagram("qh_nothing", 1, "72"));
    EXPECT_EQ(tone.played.size(), 1u);
    EXPECT_EQ(alerts.popupCount(), 0);
}

TEST_F(SignalAlertsTest, OneBeepForAlertsWithinThreeSeconds)
{
    feed.handle(Datagram("qh_boli", 1, "72"));
    clock.advance(1000);
    // One second after the first beep the gate is shut: the pop-up still opens but no tone plays.
    feed.handle(Datagram("qh_pta", 0, "30"));
    EXPECT_EQ(tone.played.size(), 1u);
    EXPECT_EQ(alerts.popupCount(), 2);

    // A gap of exactly 3000 ms is enough to beep again.
    clock.advance(2000); // three seconds after the first beep
    feed.handle(Datagram("qh_pta", 0, "-1"));
    EXPECT_EQ(tone.played.size(), 2u);

    // After the clock moves back, now lies before the last beep; a negative gap counts as open.
    clock.advance(-60000); // the clock put back: the gate opens rather than staying shut
    feed.handle(Datagram("qh_pta", 0, "-1"));
    EXPECT_EQ(tone.played.size(), 3u);
}

TEST_F(SignalAlertsTest, PopUpsStackUpwardsAndACloseFreesItsPlace)
{
    for (const char* code : {"qh_boli", "qh_pta", "qh_chunjian"})
        feed.handle(Datagram(code, 1, "72"));
    const QList<AlertPopup*> popups = alerts.popups();
    ASSERT_EQ(popups.size(), 3);
    const QRect area = workArea();
    // Each place sits one frame height minus 5 pixels above the last, so neighbouring pop-ups
    // overlap by 5 pixels.
    const int step = popups[0]->frameGeometry().height() - 5;
    for (int i = 0; i < 3; ++i) {
        const QRect frame = popups[i]->frameGeometry();
        EXPECT_EQ(frame.right(), area.right()) << i;
        // Place i has its top (i + 1) steps above the area's bottom; with a 1000-pixel area
        // starting at 0 and 90-pixel frames, the step is 85 and the tops are 915, 830 and 745.
        EXPECT_EQ(frame.top(), area.top() + area.height() - (i + 1) * step) << i;
    }

    // Closing the two lowest leaves one open: the next takes the second place, on the third.
    popups[0]->close();
    popups[1]->close();
    EXPECT_EQ(alerts.popupCount(), 1);
    // Value 0 is a turning point, on by default, so this opens a pop-up.
    feed.handle(Datagram("qh_boli", 0, "0"));
    ASSERT_EQ(alerts.popupCount(), 2);
    EXPECT_EQ(alerts.popups().last()->frameGeometry().top(), area.top() + area.height() - 2 * step);
}

TEST_F(SignalAlertsTest, PopUpsPileUpAtTheTopLimitAndTheOldestGivesWayPastTwenty)
{
    QList<QByteArray> many;
    for (int i = 0; i < SignalAlerts::kMaxOpenPopups; ++i)
        many.append(Datagram("qh_boli", 1, "72",
                             qPrintable(QStringLiteral("09:%1").arg(i, 2, 10, QLatin1Char('0')))));
    for (const QByteArray& datagram : many)
        feed.handle(datagram);
    const QRect area = workArea();
    const int step = alerts.popups().first()->frameGeometry().height() - 5;
    const int highest = area.top() + SignalAlerts::kHighestTop;
    // On a taller screen twenty places would stay below the limit, and the check that follows
    // would prove nothing.
    ASSERT_LT(area.height() - SignalAlerts::kMaxOpenPopups * step, SignalAlerts::kHighestTop)
        << "the screen is too tall for twenty pop-ups to reach the limit";
    // The newest pop-up is held at the limit instead of going any higher.
    EXPECT_EQ(alerts.popups().last()->frameGeometry().top(), highest);

    // A QPointer turns null if the pop-up is deleted, so the check below holds whether the oldest
    // was hidden or destroyed.
    const QPointer<AlertPopup> oldest = alerts.popups().first();
    feed.handle(Datagram("qh_pta", 0, "30", "10:00"));
    EXPECT_EQ(alerts.popupCount(), SignalAlerts::kMaxOpenPopups);
    EXPECT_TRUE(!oldest || !oldest->isVisible());
    EXPECT_EQ(alerts.popups().last()->signal().time, "10:00");
}

TEST_F(SignalAlertsTest, AFloodOpensOnlyTheNewestTwentyAndBeepsOnce)
{
    QList<QByteArray> flood;
    for (int i = 0; i < 1000; ++i)
        flood.append(Datagram("qh_boli", 1, "72", qPrintable(QString::number(i))));
    // All thousand datagrams arrive in one call, so only the last twenty get pop-ups and the gate
    // lets a single beep through.
    feed.handle(flood);
    EXPECT_EQ(tone.played.size(), 1u);
    ASSERT_EQ(alerts.popupCount(), SignalAlerts::kMaxOpenPopups);
    EXPECT_EQ(alerts.popups().first()->signal().time, "980");
    EXPECT_EQ(alerts.popups().last()->signal().time, "999");
}

TEST_F(SignalAlertsTest, ViewHandsOverAfterThreeHundredMilliseconds)
{
    feed.handle(Datagram("qh_boli", 1, "72", "21:05"));
    QPointer<AlertPopup> popup = alerts.popups().first();
    QTest::mouseClick(Control<QPushButton>(popup, "btn_view"), Qt::LeftButton);
    EXPECT_TRUE(popup->isVisible()) << "nothing happens at the click itself";
    EXPECT_TRUE(viewed.empty());

    // qWaitFor runs the event loop, which lets the delayed hand-over fire.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewed.empty(); }, 2000));
    EXPECT_EQ(viewed[0].name, QString::fromUtf8("玻璃"));
    EXPECT_EQ(viewed[0].code, "qh_boli");
    EXPECT_EQ(viewed[0].time, "21:05");
    // The pop-up leaves the list as it hands over, before it is destroyed.
    EXPECT_EQ(alerts.popupCount(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup.isNull(); }, 2000))
        << "the pop-up is destroyed afterwards";
    // The single press handed over once, not once per event-loop pass.
    EXPECT_EQ(viewed.size(), 1u);
}

TEST_F(SignalAlertsTest, ClosingIsNotViewing)
{
    feed.handle(Datagram("qh_boli", 1, "72"));
    QPointer<AlertPopup> popup = alerts.popups().first();
    // Closing takes the pop-up off the list but never calls the view callback.
    popup->close();
    EXPECT_EQ(alerts.popupCount(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup.isNull(); }, 2000));
    EXPECT_TRUE(viewed.empty());
}
