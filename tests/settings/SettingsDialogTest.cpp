#include "settings/AlertSettings.h"
#include "settings/SettingsStore.h"
#include "settings/AlertSettingsDialog.h"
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

struct SettingsDialogTest : ::testing::Test {
    void SetUp() override { ResetAlertSettings(); }
    void TearDown() override { ResetAlertSettings(); }

    static QString stored(const char* name) { return SettingsStore::read(QString::fromLatin1(name)); }
    static void store(const char* name, const char* value)
    {
        SettingsStore::write(QString::fromLatin1(name), QString::fromUtf8(value));
    }

    test::TemporarySettings settingsFile;
};

} // namespace

TEST_F(SettingsDialogTest, LayoutAndTexts)
{
    QPointer<AlertSettingsDialog> dialog = new AlertSettingsDialog;
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("设置"));
    EXPECT_EQ(dialog->size(), QSize(411, 310));
    EXPECT_TRUE(dialog->windowFlags() & Qt::Tool);
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(dialog->font().pixelSize(), 16);
    EXPECT_EQ(dialog->grp1->title(), QStringLiteral("多空提醒"));
    EXPECT_EQ(dialog->grp1->height(), 153);
    EXPECT_EQ(dialog->grp2->title(), QStringLiteral("拐点+突破提醒"));
    EXPECT_EQ(dialog->grp2->height(), 96);
    EXPECT_LT(dialog->grp1->geometry().bottom(), dialog->grp2->geometry().top());
    EXPECT_EQ(dialog->TrackBar1->minimum(), 1);
    EXPECT_EQ(dialog->TrackBar1->maximum(), 3);
    EXPECT_EQ(dialog->chk1->text(), QStringLiteral("关闭多空提醒(新手建议关闭)"));
    EXPECT_EQ(dialog->chk2->text(), QStringLiteral("关闭提醒"));
    EXPECT_EQ(dialog->btn_ok->text(), QStringLiteral("确认"));
    EXPECT_EQ(dialog->btn_close->text(), QStringLiteral("关闭"));
    const auto* lbl10 = dialog->findChild<QLabel*>(QStringLiteral("lbl10"));
    ASSERT_NE(lbl10, nullptr);
    EXPECT_EQ(lbl10->text(), QStringLiteral("*对连续3个周期收盘在上轨或在下轨且量符合要求时提醒\n*对放量突破进行提醒"));
    QStringList levels;
    for (const char* name : {"lbl2", "lbl3", "lbl4"})
        levels << dialog->findChild<QLabel*>(QString::fromLatin1(name))->text();
    EXPECT_EQ(levels, (QStringList{QStringLiteral("低"), QStringLiteral("中"), QStringLiteral("高")}));
    dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull()); // frees itself when closed
}

TEST_F(SettingsDialogTest, OpensWithTheInMemoryValues)
{
    struct Case {
        int frequency;
        bool longShort, turningPoint;
        int position;
    } cases[] = {
        {3, true, true, 3},
        {1, false, true, 1},
        {2, true, false, 2},
        {5, false, false, 3}, // a stored "5" is kept within the track bar's range
    };
    for (const Case& c : cases) {
        SetSignalFrequency(c.frequency);
        LongShortAlertsOn = c.longShort;
        TurningPointAlertsOn = c.turningPoint;
        AlertSettingsDialog dialog;
        EXPECT_EQ(dialog.TrackBar1->value(), c.position) << c.frequency;
        EXPECT_EQ(dialog.chk1->isChecked(), !c.longShort);
        EXPECT_EQ(dialog.chk2->isChecked(), !c.turningPoint);
        EXPECT_TRUE(dialog.chk2->isEnabled());
    }
}

TEST_F(SettingsDialogTest, ConfirmStoresEveryValueAndAppliesItAtOnce)
{
    QPointer<AlertSettingsDialog> dialog = new AlertSettingsDialog;
    dialog->show();
    dialog->TrackBar1->setFocus();
    QTest::keyClick(dialog->TrackBar1, Qt::Key_Left); // 3 -> 2
    QTest::mouseClick(dialog->chk1, Qt::LeftButton, {}, QPoint(8, dialog->chk1->height() / 2));
    QTest::mouseClick(dialog->btn_ok, Qt::LeftButton);
    EXPECT_EQ(stored(kFrequency), QStringLiteral("2"));
    EXPECT_EQ(stored(kLongShortShow), QStringLiteral("0"));
    EXPECT_EQ(stored(kTurningPoint), QStringLiteral("1"));
    EXPECT_EQ(SignalFrequency, 2);
    EXPECT_EQ(UpperAlertThreshold, 70.0);
    EXPECT_EQ(LowerAlertThreshold, 30.0);
    EXPECT_FALSE(LongShortAlertsOn);
    EXPECT_TRUE(TurningPointAlertsOn);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(SettingsDialogTest, OutOfRangeFrequencyIsWrittenBackAsTheTrackBarShowsIt)
{
    store(kFrequency, "5");
    LoadAlertSettings();
    EXPECT_EQ(UpperAlertThreshold, 55.0);
    EXPECT_EQ(LowerAlertThreshold, 45.0);
    AlertSettingsDialog* dialog = new AlertSettingsDialog;
    dialog->chk2->setChecked(true);
    dialog->btn_okClick();
    EXPECT_EQ(stored(kFrequency), QStringLiteral("3"));
    EXPECT_EQ(stored(kTurningPoint), QStringLiteral("0"));
    EXPECT_EQ(stored(kLongShortShow), QStringLiteral("1"));
    EXPECT_EQ(UpperAlertThreshold, 65.0);
    EXPECT_EQ(LowerAlertThreshold, 35.0);
    EXPECT_FALSE(TurningPointAlertsOn);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(SettingsDialogTest, CloseLeavesStoreAndMemoryUnchanged)
{
    store(kFrequency, "1");
    store(kLongShortShow, "false");
    LoadAlertSettings();
    QPointer<AlertSettingsDialog> dialog = new AlertSettingsDialog;
    dialog->show();
    dialog->TrackBar1->setValue(3);
    dialog->chk1->setChecked(true);
    dialog->chk2->setChecked(true);
    QTest::mouseClick(dialog->btn_close, Qt::LeftButton);
    EXPECT_EQ(stored(kFrequency), QStringLiteral("1"));
    EXPECT_EQ(stored(kLongShortShow), QStringLiteral("false"));
    EXPECT_TRUE(stored(kTurningPoint).isEmpty());
    EXPECT_EQ(SignalFrequency, 1);
    EXPECT_TRUE(LongShortAlertsOn); // "false" is not "0"
    EXPECT_TRUE(TurningPointAlertsOn);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}
