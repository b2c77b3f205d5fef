// orvandel-render run as a program on saved replies.

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The result of one run of the tool: the exit code (-1 until a run fills it), and standard output
// and standard error as raw bytes.
struct ToolRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    // Parses the output as one JSON object. Output that is not an object, including empty output,
    // gives an empty object, and lookups in it return undefined values.
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

// Runs the tool at the path that ORVANDEL_RENDER names and waits up to 60 seconds. A timeout fails
// the test through EXPECT, but the function still returns whatever the process had produced.
ToolRun Render(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(ORVANDEL_RENDER), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// The name is joined onto a directory fixed at build time; the tool's own fixtures and the
// engine's fixtures live in different directories.
QString ToolFixture(const char* name)
{
    return QStringLiteral(ORVANDEL_TOOL_FIXTURES "/%1").arg(QLatin1String(name));
}

QString EngineFixture(const char* name)
{
    return QStringLiteral(ORVANDEL_ENGINE_FIXTURES "/%1").arg(QLatin1String(name));
}

// Returns the first entry of the texts array whose text is exactly the given string, or an empty
// object when none matches.
QJsonObject FindText(const QJsonObject& json, const QString& text)
{
    for (const QJsonValue& t : json.value(QStringLiteral("texts")).toArray())
        if (t.toObject().value(QStringLiteral("text")).toString() == text)
            return t.toObject();
    return {};
}

} // namespace

// Checks the expected numbers of the worked fixture against each part of the JSON in turn: state,
// slots, boxes, tables, captions and texts.
TEST(RenderTool, WorkedReplyAgreesWithHandComputedValues)
{
    const ToolRun run =
        Render({QStringLiteral("--kind"), QStringLiteral("1"), ToolFixture("worked_15min.json")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Reals round-trip: 86 / 30 printed with 17 significant digits.
    EXPECT_TRUE(run.out.contains("\"scale\": 2.8666666666666667")) << run.out.left(200).toStdString();
    const QJsonObject json = run.json();
    const QJsonObject state = json.value(QStringLiteral("state")).toObject();
    // The exact comparison holds because the 17 printed digits read back as the very double that
    // 86.0 / 30.0 gives.
    EXPECT_EQ(state.value(QStringLiteral("scale")).toDouble(), 86.0 / 30.0);
    EXPECT_EQ(state.value(QStringLiteral("base")).toInt(), 1500);
    EXPECT_EQ(state.value(QStringLiteral("kind")).toInt(), 1);
    EXPECT_EQ(state.value(QStringLiteral("volume_ratio")).toDouble(), 18.0 / 1000.0);
    EXPECT_EQ(state.value(QStringLiteral("change")).toDouble(), 1.33);

    const QJsonArray slotArray = json.value(QStringLiteral("slots")).toArray();
    ASSERT_EQ(slotArray.size(), 23);
    const QJsonObject first = slotArray[0].toObject();
    // The four main numbers come in the order the writer lists them: long open, long close, short
    // open, short close.
    EXPECT_EQ(first.value(QStringLiteral("main")).toArray(), (QJsonArray{10, 2, 5, 1}));
    EXPECT_EQ(first.value(QStringLiteral("main_net")).toInt(), 4);
    EXPECT_EQ(first.value(QStringLiteral("main_volume")).toInt(), 18);
    EXPECT_EQ(first.value(QStringLiteral("retail")).toArray(), (QJsonArray{3, 3, 4, 4}));
    EXPECT_EQ(first.value(QStringLiteral("retail_net")).toInt(), 0);
    EXPECT_EQ(first.value(QStringLiteral("value")).toDouble(), 50.0);
    EXPECT_EQ(first.value(QStringLiteral("blended")).toDouble(), 50.0);
    EXPECT_EQ(first.value(QStringLiteral("high")).toInt(), 1530);
    EXPECT_EQ(first.value(QStringLiteral("band_mean")).toInt(), 1520);
    EXPECT_EQ(first.value(QStringLiteral("typical_volume")).toInt(), 1000);
    EXPECT_EQ(first.value(QStringLiteral("typical_gap")).toInt(), 800);
    EXPECT_EQ(slotArray[1].toObject().value(QStringLiteral("high")).toInt(), 0);

    const QJsonArray boxes = json.value(QStringLiteral("boxes")).toArray();
    ASSERT_EQ(boxes.size(), 23);
    // The first box is touched but has an empty text, so it still carries a colour; the untouched
    // second box has a null colour.
    EXPECT_EQ(boxes[0].toObject().value(QStringLiteral("text")).toString(), QString());
    EXPECT_EQ(boxes[0].toObject().value(QStringLiteral("colour")).toString(), QStringLiteral("#808080"));
    EXPECT_TRUE(boxes[1].toObject().value(QStringLiteral("colour")).isNull());

    const QJsonObject tables = json.value(QStringLiteral("tables")).toObject();
    const QJsonArray main = tables.value(QStringLiteral("main")).toArray();
    // Tables are written row by row with every cell as a string: five rows here, each with 24
    // cells.
    ASSERT_EQ(main.size(), 5);
    EXPECT_EQ(main[0].toArray().size(), 24);
    EXPECT_EQ(main[0].toArray()[0].toString(), QStringLiteral("10"));
    EXPECT_EQ(main[4].toArray()[0].toString(), QStringLiteral("4"));
    EXPECT_EQ(main[4].toArray()[23].toString(), QStringLiteral("4"));
    EXPECT_EQ(tables.value(QStringLiteral("retail")).toArray()[2].toArray()[23].toString(),
              QStringLiteral("4"));
    const QJsonArray captions = json.value(QStringLiteral("captions")).toArray();
    // Captions are listed one per slot; only the first and the last are checked.
    ASSERT_EQ(captions.size(), 23);
    EXPECT_EQ(captions[0].toString(), QStringLiteral("21:15"));
    EXPECT_EQ(captions[22].toString(), QStringLiteral("15:00"));

    // The high at y 14 is labelled 14 above it, the low at y 157 one below it.
    const QJsonObject high = FindText(json, QStringLiteral("1530"));
    EXPECT_EQ(high.value(QStringLiteral("y")).toInt(), 0);
    EXPECT_EQ(high.value(QStringLiteral("x")).toInt(), 42);
    EXPECT_EQ(high.value(QStringLiteral("canvas")).toString(), QStringLiteral("chart"));
    EXPECT_EQ(high.value(QStringLiteral("colour")).toString(), QStringLiteral("#000000"));
    EXPECT_EQ(FindText(json, QStringLiteral("1480")).value(QStringLiteral("y")).toInt(), 158);
    EXPECT_EQ(FindText(json, QStringLiteral("开 1500")).value(QStringLiteral("x")).toInt(), 980);
    EXPECT_EQ(FindText(json, QStringLiteral("18")).value(QStringLiteral("canvas")).toString(),
              QStringLiteral("volume"));
    // A text carries its primitive's own slot, so it can be 0 here although the slots array counts
    // from 1.
    EXPECT_EQ(FindText(json, QStringLiteral("1535")).value(QStringLiteral("slot")).toInt(), 0);
    // The worked reply draws no shapes and does not stop at a fault.
    EXPECT_TRUE(json.value(QStringLiteral("shapes")).toArray().isEmpty());
    EXPECT_TRUE(json.value(QStringLiteral("fault")).isNull());
}

TEST(RenderTool, OptionsAndImages)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // With --png-dir the tool writes chart.png and volume.png into the folder, in addition to
    // printing the JSON.
    const ToolRun day = Render({QStringLiteral("--kind"), QStringLiteral("2"), QStringLiteral("--png-dir"),
                                dir.path(), EngineFixture("sample_23day.json")});
    ASSERT_EQ(day.exitCode, 0) << day.err.toStdString();
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("chart.png"))).size(), QSize(1032, 200));
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("volume.png"))).size(), QSize(1020, 30));
    // At least one text must start with the long mark 多.
    bool longMark = false;
    for (const QJsonValue& t : day.json().value(QStringLiteral("texts")).toArray())
        longMark = longMark ||
                   t.toObject().value(QStringLiteral("text")).toString().startsWith(QStringLiteral("多"));
    EXPECT_TRUE(longMark);
    // At least one shape must be a turning point, which the JSON names "turn".
    bool turn = false;
    for (const QJsonValue& s : day.json().value(QStringLiteral("shapes")).toArray())
        turn = turn || s.toObject().value(QStringLiteral("kind")).toString() == QLatin1String("turn");
    EXPECT_TRUE(turn);

    // Without long/short marks the same numbers are drawn without 多 and 空.
    const ToolRun quiet = Render({QStringLiteral("--kind"), QStringLiteral("2"),
                                  QStringLiteral("--no-longshort"), EngineFixture("sample_23day.json")});
    ASSERT_EQ(quiet.exitCode, 0);
    // The raw bytes can be searched for these characters because the writer leaves non-ASCII text
    // unescaped, as UTF-8.
    EXPECT_FALSE(quiet.out.contains("多"));
    EXPECT_FALSE(quiet.out.contains("空"));
    EXPECT_EQ(quiet.json().value(QStringLiteral("texts")).toArray().size(),
              day.json().value(QStringLiteral("texts")).toArray().size());

    // The fifteen-minute sample's short mark at slot 14 has a blended value of 11.78: below the
    // lower threshold of every frequency.
    const ToolRun f1 = Render({QStringLiteral("--kind"), QStringLiteral("1"), QStringLiteral("--frequency"),
                               QStringLiteral("1"), EngineFixture("sample_15min.json")});
    ASSERT_EQ(f1.exitCode, 0);
    // The short mark is drawn as 空 followed directly by the number, with no space between them.
    EXPECT_TRUE(f1.out.contains("空1531"));
}

// Scale 2 doubles both images in each dimension: 1032 by 200 becomes 2064 by 400, and 1020 by 30
// becomes 2040 by 60. The JSON stays byte for byte the same as at the default scale.
TEST(RenderTool, ScaleTwoPaintsTwiceThePixelsWithTheSameJson)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ToolRun plain =
        Render({QStringLiteral("--kind"), QStringLiteral("1"), EngineFixture("sample_15min.json")});
    const ToolRun scaled =
        Render({QStringLiteral("--kind"), QStringLiteral("1"), QStringLiteral("--png-dir"), dir.path(),
                QStringLiteral("--scale"), QStringLiteral("2"), EngineFixture("sample_15min.json")});
    ASSERT_EQ(scaled.exitCode, 0) << scaled.err.toStdString();
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("chart.png"))).size(), QSize(2064, 400));
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("volume.png"))).size(), QSize(2040, 60));
    EXPECT_EQ(scaled.out, plain.out);
}

// Each case pairs a command line with the exit code it must give. Exit code 2 is for options the
// tool rejects: no arguments, kind 3, no file, frequency 4, scale 4 or 1.5, or an unknown option.
// Exit code 1 is for a file that is missing or is not a reply.
TEST(RenderTool, UsageAndInputErrors)
{
    struct Case
    {
        QStringList arguments;
        int exitCode;
    } cases[] = {
        {{}, 2},
        {{QStringLiteral("--kind"), QStringLiteral("3"), ToolFixture("worked_15min.json")}, 2},
        {{QStringLiteral("--kind"), QStringLiteral("1")}, 2},
        {{QStringLiteral("--kind"), QStringLiteral("1"), QStringLiteral("--frequency"), QStringLiteral("4"),
          ToolFixture("worked_15min.json")},
         2},
        {{QStringLiteral("--kind"), QStringLiteral("1"), QStringLiteral("--scale"), QStringLiteral("4"),
          ToolFixture("worked_15min.json")},
         2},
        {{QStringLiteral("--kind"), QStringLiteral("1"), QStringLiteral("--scale"), QStringLiteral("1.5"),
          ToolFixture("worked_15min.json")},
         2},
        {{QStringLiteral("--kind"), QStringLiteral("1"), QStringLiteral("--bogus"),
          ToolFixture("worked_15min.json")},
         2},
        {{QStringLiteral("--kind"), QStringLiteral("1"), ToolFixture("missing.json")}, 1},
        {{QStringLiteral("--kind"), QStringLiteral("1"),
          QStringLiteral(ORVANDEL_TOOL_FIXTURES "/../CMakeLists.txt")},
         1},
    };
    for (const Case& c : cases) {
        const ToolRun run = Render(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(QLatin1Char(' ')).toStdString();
        // Every failure must print nothing to standard output and some message to standard error.
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_FALSE(run.err.isEmpty());
    }
}
