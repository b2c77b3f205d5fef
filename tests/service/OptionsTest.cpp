/*
 * Checks how command-line arguments become ServiceOptions: the defaults, every option with its
 * alias and the --name=value form, and the inputs refused. ParseServiceOptions reports a refusal
 * through a non-empty error string rather than failing. CompareVersions orders dotted versions by
 * number. MakeServiceClock turns the time options into a clock that is fixed, runs faster from a
 * start time, or follows the wall clock.
 */
#include "service/DataService.h"
#include "service/ServiceOptions.h"
#include "testing/Polling.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace orvandel::service;
using orvandel::test::WaitUntil;

TEST(ServiceOptions, DefaultsAndEveryOption)
{
    // An empty argument list gives every default with no error, and no fixed time.
    const ParsedOptions defaults = ParseServiceOptions({});
    ASSERT_TRUE(defaults.error.isEmpty());
    EXPECT_EQ(defaults.options.bindAddress, "127.0.0.1");
    EXPECT_EQ(defaults.options.httpPort, 29999);
    EXPECT_EQ(defaults.options.udpPort, 29999);
    EXPECT_EQ(defaults.options.picturePort, 80);
    EXPECT_TRUE(defaults.options.databasePath.endsWith("orvandel/service.sqlite"));
    EXPECT_FALSE(defaults.options.fixedNow);

    // Every option appears once. --no-signals takes no value, and each of the others takes the
    // item after it.
    const ParsedOptions all = ParseServiceOptions({"--host",
                                                   "127.0.0.2",
                                                   "--http-port",
                                                   "0",
                                                   "--udp-port",
                                                   "4000",
                                                   "--picture-port",
                                                   "8080",
                                                   "--database",
                                                   "/tmp/x.sqlite",
                                                   "--now",
                                                   "2026-12-10 09:30:00",
                                                   "--speed",
                                                   "60",
                                                   "--min-version",
                                                   "2.0.1",
                                                   "--freeze",
                                                   "13900000000",
                                                   "--demo-signals",
                                                   "2.5",
                                                   "--no-signals",
                                                   "--reply-delay-ms",
                                                   "3500"});
    ASSERT_TRUE(all.error.isEmpty()) << all.error.toStdString();
    EXPECT_EQ(all.options.bindAddress, "127.0.0.2");
    EXPECT_EQ(all.options.httpPort, 0);
    EXPECT_EQ(all.options.udpPort, 4000);
    EXPECT_EQ(all.options.picturePort, 8080);
    EXPECT_EQ(all.options.databasePath, "/tmp/x.sqlite");
    EXPECT_EQ(all.options.fixedNow, QDateTime(QDate(2026, 12, 10), QTime(9, 30)));
    EXPECT_EQ(all.options.speed, 60);
    EXPECT_EQ(all.options.minVersion, "2.0.1");
    EXPECT_EQ(all.options.frozenAccounts, QStringList{"13900000000"});
    EXPECT_EQ(all.options.demoSignalSeconds, 2.5);
    EXPECT_FALSE(all.options.signalsOn);
    EXPECT_EQ(all.options.replyDelayMs, 3500);
    EXPECT_EQ(defaults.options.replyDelayMs, 0);
    EXPECT_EQ(defaults.options.demoSignalSeconds, 0);
    EXPECT_TRUE(defaults.options.signalsOn);

    const ParsedOptions aliases = ParseServiceOptions({"--bind", "0.0.0.0", "--db", "/tmp/y.sqlite"});
    EXPECT_EQ(aliases.options.bindAddress, "0.0.0.0");
    EXPECT_EQ(aliases.options.databasePath, "/tmp/y.sqlite");
    EXPECT_TRUE(ParseServiceOptions({"--help"}).options.help);
    EXPECT_TRUE(ParseServiceOptions({"-h"}).options.help);
    // A value may also follow an equals sign.
    const ParsedOptions joined =
        ParseServiceOptions({"--http-port=0", "--freeze=13900000001", "--freeze", "13900000002"});
    ASSERT_TRUE(joined.error.isEmpty()) << joined.error.toStdString();
    EXPECT_EQ(joined.options.httpPort, 0);
    EXPECT_EQ(joined.options.frozenAccounts, (QStringList{"13900000001", "13900000002"}));
}

TEST(ServiceOptions, RefusesWhatItCannotUse)
{
    // Each item is refused: a port out of range, negative or not a number, a time without a clock
    // part, a zero speed, a non-numeric version, an ftp download URL, an unknown option, a missing
    // value, a zero or non-numeric demo interval, a reply delay that is negative, above 60000 or
    // fractional, an empty database path, and a stray argument.
    const QStringList bad[] = {
        {"--http-port", "70000"},
        {"--udp-port", "-1"},
        {"--picture-port", "x"},
        {"--now", "2026-12-10"},
        {"--speed", "0"},
        {"--min-version", "new"},
        {"--download-url", "ftp://x"},
        {"--colour", "blue"},
        {"--http-port"},
        {"--demo-signals", "0"},
        {"--demo-signals", "x"},
        {"--reply-delay-ms", "-1"},
        {"--reply-delay-ms", "60001"},
        {"--reply-delay-ms", "1.5"},
        {"--db", ""},
        {"extra"},
    };
    for (const QStringList& arguments : bad)
        EXPECT_FALSE(ParseServiceOptions(arguments).error.isEmpty()) << arguments.join(' ').toStdString();
}

TEST(ServiceOptions, VersionsCompareByNumber)
{
    struct Case
    {
        const char* a;
        const char* b;
        int result;
    };
    // Missing parts count as zero, so "1.8" equals "1.8.0". Parts compare as numbers, so 1.10 is
    // above 1.9. An unparsable version sorts below any real one.
    const Case cases[] = {
        {"1.8.1", "1.8.0", 1},  {"1.8.0", "1.8.0", 0}, {"1.8", "1.8.0", 0},  {"1.7.9", "1.8.0", -1},
        {"1.10.0", "1.9.9", 1}, {"2", "1.99.99", 1},   {"0.0", "1.8.0", -1}, {"garbage", "0.0.1", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareVersions(QLatin1String(c.a), QLatin1String(c.b)), c.result) << c.a << " " << c.b;
}

TEST(ServiceOptions, TheClockStandsStillOrRunsFaster)
{
    const QDateTime start(QDate(2026, 12, 10), QTime(9, 30));
    ServiceOptions fixed;
    fixed.fixedNow = start;
    const ServiceClock still = MakeServiceClock(fixed);
    ServiceOptions fast = fixed;
    fast.speed = 1000;
    // The speed applies only with speedGiven set as well; the plain copy keeps the clock still.
    fast.speedGiven = true;
    const ServiceClock running = MakeServiceClock(fast);
    const auto made = std::chrono::steady_clock::now();
    // Once the fast clock has gone 20 s on, at least 20 ms have passed for the other one too.
    EXPECT_TRUE(WaitUntil([&] { return running.now() >= start.addSecs(20); }));
    EXPECT_EQ(still.now(), start);
    // A thousand times what has passed since it was made, at the least, whatever that was.
    const auto passed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - made);
    // The fast clock was made before `made`, so its advance must be at least a thousand times the
    // real time measured since then.
    EXPECT_GE(start.msecsTo(running.now()), passed.count() * 1000);

    // With no fixed time given, the clock is the wall clock.
    EXPECT_TRUE(MakeServiceClock(ServiceOptions{}).isWallClock());
}
