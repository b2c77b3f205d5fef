/*
 * Drives the alert settings dialog against a real AlertSettings object and a temporary settings
 * file, finding each control by its object name through the fixture's helpers. The tests check the
 * fixed layout and texts and that the dialog opens with the in-memory values. Confirming must
 * write all three stored values and apply them to the object at once, while closing changes
 * neither. The dialog frees itself after closing, so tests hold it in a QPointer and deliver
 * deferred deletions before checking that the pointer has gone null.
 */
#include "settings/AlertSettings.h"
#include "settings/AlertSettingsDialog.h"
#include "settings/SettingsStore.h"
#include "testing/Controls.h"
#include "testing/TestEnvironment.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::settings;

namespace {

struct SettingsDialogTest : ::testing::Test
{
    // The slider holds the frequency. The two check boxes are ticked to switch alerts off, so
    // their checked state is the inverse of the setting.
    static QSlider* slider(QWidget* d) { return test::Control<QSlider>(d, "TrackBar1"); }
    static QCheckBox* longShortOff(QWidget* d) { return test::Control<QCheckBox>(d, "chk1"); }
    static QCheckBox* turningPointOff(QWidget* d) { return test::Control<QCheckBox>(d, "chk2"); }
    static QPushButton* button(QWidget* d, const char* name) { return test::Control<QPushButton>(d, name); }

    // These go straight to the settings store, bypassing AlertSettings, so tests can seed raw
    // texts and see exactly what was written.
    static QString stored(const char* name) { return SettingsStore::read(QString::fromLatin1(name)); }
    static void store(const char* name, const char* value)
    {
        SettingsStore::write(QString::fromLatin1(name), QString::fromUtf8(value));
    }

    // Declared before alerts, so the scratch file is built first and destroyed last, covering the
    // whole life of alerts.
    test::TemporarySettings settingsFile;
    AlertSettings alerts;
};

} // namespace

TEST_F(SettingsDialogTest, LayoutAndTexts)
{
    QPointer<AlertSettingsDialog> dialog = new AlertSettingsDialog(alerts);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("设置"));
    EXPECT_EQ(dialog->size(), QSize(411, 310));
    EXPECT_TRUE(dialog->windowFlags() & Qt::Tool);
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(dialog->font().pixelSize(), 16);
    const QGroupBox* grp1 = test::Control<QGroupBox>(dialog, "grp1");
    const QGroupBox* grp2 = test::Control<QGroupBox>(dialog, "grp2");
    EXPECT_EQ(grp1->title(), QStringLiteral("多空提醒"));
    EXPECT_EQ(grp1->height(), 153);
    EXPECT_EQ(grp2->title(), QStringLiteral("拐点+突破提醒"));
    EXPECT_EQ(grp2->height(), 96);
    // The first group must end above where the second begins, so the two do not overlap.
    EXPECT_LT(grp1->geometry().bottom(), grp2->geometry().top());
    EXPECT_EQ(slider(dialog)->minimum(), 1);
    EXPECT_EQ(slider(dialog)->maximum(), 3);
    EXPECT_EQ(longShortOff(dialog)->text(), QStringLiteral("关闭多空提醒(新手建议关闭)"));
    EXPECT_EQ(turningPointOff(dialog)->text(), QStringLiteral("关闭提醒"));
    EXPECT_EQ(button(dialog, "btn_ok")->text(), QStringLiteral("确认"));
    EXPECT_EQ(button(dialog, "btn_close")->text(), QStringLiteral("关闭"));
    const auto* lbl10 = dialog->findChild<QLabel*>(QStringLiteral("lbl10"));
    ASSERT_NE(lbl10, nullptr);
    EXPECT_EQ(lbl10->text(),
              QStringLiteral("*对连续3个周期收盘在上轨或在下轨且量符合要求时提醒\n*对放量突破进行提醒"));
    QStringList levels;
    // The three labels under the slider, read in order, name its positions 1 to 3.
    for (const char* name : {"lbl2", "lbl3", "lbl4"})
        levels << dialog->findChild<QLabel*>(QString::fromLatin1(name))->text();
    EXPECT_EQ(levels, (QStringList{QStringLiteral("低"), QStringLiteral("中"), QStringLiteral("高")}));
    dialog->close();
    // Closing only schedules deletion. Delivering the DeferredDelete events carries it out, so the
    // QPointer can then be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull()); // frees itself when closed
}

TEST_F(SettingsDialogTest, OpensWithTheInMemoryValues)
{
    struct Case
    {
        int frequency;
        bool longShort, turningPoint;
        int position;
    } cases[] = {
        {3, true, true, 3},
        {1, false, true, 1},
        {2, true, false, 2},
        {5, false, false, 3}, // a stored "5" is kept within the track bar's range
    };
    // Each case builds a new dialog from the values just set, so it shows what the constructor
    // reads from memory.
    for (const Case& c : cases) {
        alerts.setFrequency(c.frequency);
        alerts.setLongShortAlertsOn(c.longShort);
        alerts.setTurningPointAlertsOn(c.turningPoint);
        AlertSettingsDialog dialog(alerts);
        // A frequency of 5 lies outside the slider's range of 1 to 3, and the slider shows its
        // maximum, 3.
        EXPECT_EQ(slider(&dialog)->value(), c.position) << c.frequency;
        EXPECT_EQ(longShortOff(&dialog)->isChecked(), !c.longShort);
        EXPECT_EQ(turningPointOff(&dialog)->isChecked(), !c.turningPoint);
        // The turning-point box stays enabled whatever the long-short setting is.
        EXPECT_TRUE(turningPointOff(&dialog)->isEnabled());
    }
}

TEST_F(SettingsDialogTest, ConfirmStoresEveryValueAndAppliesItAtOnce)
{
    QPointer<AlertSettingsDialog> dialog = new AlertSettingsDialog(alerts);
    dialog->show();
    slider(dialog)->setFocus();
    // The test expects the slider at 3 at first, so one Left key press sets it to 2.
    QTest::keyClick(slider(dialog), Qt::Key_Left); // 3 -> 2
    // The click lands 8 pixels from the box's left edge, at mid height, to tick it and switch
    // long-short alerts off.
    QTest::mouseClick(longShortOff(dialog), Qt::LeftButton, {},
                      QPoint(8, longShortOff(dialog)->height() / 2));
    QTest::mouseClick(button(dialog, "btn_ok"), Qt::LeftButton);
    EXPECT_EQ(stored(kFrequency), QStringLiteral("2"));
    EXPECT_EQ(stored(kLongShortShow), QStringLiteral("0"));
    EXPECT_EQ(stored(kTurningPoint), QStringLiteral("1"));
    // Frequency 2 gives thresholds of 70 and 30 in memory without a reload, so confirming applies
    // the values as well as storing them.
    EXPECT_EQ(alerts.frequency(), 2);
    EXPECT_EQ(alerts.upperThreshold(), 70.0);
    EXPECT_EQ(alerts.lowerThreshold(), 30.0);
    EXPECT_FALSE(alerts.longShortAlertsOn());
    EXPECT_TRUE(alerts.turningPointAlertsOn());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(SettingsDialogTest, OutOfRangeFrequencyIsWrittenBackAsTheTrackBarShowsIt)
{
    // Loading does not range-check, so the stored 5 gives thresholds of 55 and 45 until the dialog
    // writes back the value its slider shows.
    store(kFrequency, "5");
    alerts.load();
    EXPECT_EQ(alerts.upperThreshold(), 55.0);
    EXPECT_EQ(alerts.lowerThreshold(), 45.0);
    AlertSettingsDialog* dialog = new AlertSettingsDialog(alerts);
    turningPointOff(dialog)->setChecked(true);
    button(dialog, "btn_ok")->click();
    // The written frequency is the slider's clamped 3, which moves the thresholds to 65 and 35.
    EXPECT_EQ(stored(kFrequency), QStringLiteral("3"));
    EXPECT_EQ(stored(kTurningPoint), QStringLiteral("0"));
    EXPECT_EQ(stored(kLongShortShow), QStringLiteral("1"));
    EXPECT_EQ(alerts.upperThreshold(), 65.0);
    EXPECT_EQ(alerts.lowerThreshold(), 35.0);
    EXPECT_FALSE(alerts.turningPointAlertsOn());
    // No QPointer is held here. The events are flushed so the self-deleting dialog is freed before
    // the fixture is torn down.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(SettingsDialogTest, CloseLeavesStoreAndMemoryUnchanged)
{
    store(kFrequency, "1");
    store(kLongShortShow, "false");
    alerts.load();
    QPointer<AlertSettingsDialog> dialog = new AlertSettingsDialog(alerts);
    dialog->show();
    slider(dialog)->setValue(3);
    longShortOff(dialog)->setChecked(true);
    turningPointOff(dialog)->setChecked(true);
    // Every control was changed before closing, yet none of it may reach the store or alerts. The
    // never-written turning-point key must stay empty.
    QTest::mouseClick(button(dialog, "btn_close"), Qt::LeftButton);
    EXPECT_EQ(stored(kFrequency), QStringLiteral("1"));
    EXPECT_EQ(stored(kLongShortShow), QStringLiteral("false"));
    EXPECT_TRUE(stored(kTurningPoint).isEmpty());
    EXPECT_EQ(alerts.frequency(), 1);
    EXPECT_TRUE(alerts.longShortAlertsOn()); // "false" is not "0"
    EXPECT_TRUE(alerts.turningPointAlertsOn());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}
