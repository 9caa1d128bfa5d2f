// Runs as text: the writer's text read back, the reader's refusals with
// their line, and the SHA-256 that names a terrain file.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FlagProgram.h"
#include "GliderProgram.h"
#include "ProgramState.h"
#include "RunFile.h"
#include "Sha256.h"
#include "Terrain.h"

namespace {

// The first two digests cover an empty message and one that fits a block with its padding. The
// 56-byte one does not: 56 bytes, the 0x80 marker and the 8-byte length make 65, so finish has to
// go through a second block of padding.
TEST(Sha256, StandardVectors)
{
    EXPECT_EQ(sha256Hex("", 0), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Hex("abc", 3), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const std::string twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    EXPECT_EQ(sha256Hex(twoBlocks.data(), twoBlocks.size()),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // A million 'a', added in uneven pieces across block boundaries.
    const std::string piece(997, 'a');
    // 997 is 15 blocks and 37 bytes, and 37 is odd, so successive calls start at every possible
    // fill of the 64-byte block. That covers topping up a part-filled block, which the one-shot
    // calls above never need.
    Sha256 sha;
    std::size_t added = 0;
    while (added < 1000000) {
        // The last piece is cut to what is left: 1003 full pieces make 999991 bytes, and the final
        // call adds 9.
        const std::size_t n = 1000000 - added < piece.size() ? 1000000 - added : piece.size();
        sha.add(piece.data(), n);
        added += n;
    }
    unsigned char digest[32];
    sha.finish(digest);
    EXPECT_EQ(sha256Hex(digest), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// Builds one log entry by hand, as a run would have recorded it: a setting's text when text is
// given, otherwise the key called name. The check is EXPECT and not ASSERT because a fatal
// assertion can only stand in a function that returns void.
RunInput logged(const Program& program, long long step, const char* name, const char* text)
{
    RunInput r{step, ProgramInput{}, {}};
    if (text) {
        EXPECT_TRUE(program.parseSetting(name, text, r.input));
        // The text is kept beside the parsed value because the writer must put back what was
        // typed, such as 0.35, and the tests compare whole files byte for byte. snprintf cuts it
        // to the field and always ends it with a NUL.
        std::snprintf(r.text, sizeof r.text, "%s", text);
    } else {
        r.input = ProgramInput{ProgramInput::Kind::Key, program.findKey(name), 0.0};
    }
    return r;
}

// Takes a run through its whole round: drive it, write it, read it into a fresh program, replay it
// and compare the state bit for bit. The flag part goes through a live Run; the glider part only
// checks the text, from a record filled in by hand.
TEST(RunFile, WrittenRunsReadBackAndReplayToTheSameBits)
{
    // Inside a TEST body a plain Run would find the member function testing::Test::Run, so the
    // class is written ::Run throughout.
    FlagProgram flag;
    ::Run flagRun(flag);
    ProgramInput in{};
    ASSERT_TRUE(flag.parseSetting("stiffness", "750", in));
    ASSERT_TRUE(flagRun.input(in, "750"));
    flagRun.seek(40);
    ASSERT_TRUE(flag.parseSetting("wind", "0.35", in));
    ASSERT_TRUE(flagRun.input(in, "0.35"));
    // Going to 90 and back to 60 makes the two steps differ: the text must say at 60 and end 90,
    // so the seek back may not shorten the run.
    flagRun.seek(90);
    flagRun.seek(60);
    const std::string text = writeRun(flag, "flag", RunTerrain{}, flagRun, 60);
    // The settings are those before any input. Stiffness stands at 500 and wind at 1 although both
    // were changed, the first even at step 0; the changes appear only as inputs. Were the new
    // values written in both places, the file would misstate how the run began.
    EXPECT_EQ(text,
              "run 2\nprogram flag\nterrain none\nsetting wind 1\nsetting passes 55\nsetting stiffness 500\n"
              "setting xpbd 0\nsetting compliance 0.002\nsetting substeps 5\nsetting iterations 11\n"
              "setting order colours\nsetting vbd 0\nsetting vbd-iterations 20\n"
              "setting verlet-rate 100\nsetting spring-rate 1000\nsetting xpbd-rate 100\nsetting vbd-rate 100\n"
              "setting cells 20x12\n"
              "at 60\nend 90\ninput 0 set stiffness 750\ninput 40 set wind 0.35\n");
    EXPECT_EQ(runProgramName(text), "flag");

    FlagProgram other;
    RunRecord record;
    std::string error;
    ASSERT_TRUE(readRun(text, other, "flag", record, error)) << error;
    // Compares the text and not the records, which covers every field the format carries in one
    // go.
    EXPECT_EQ(writeRun(other, record), text);
    ::Run replay(other);
    ASSERT_TRUE(replay.start(record.settings, record.inputs, record.end));
    replay.seek(record.at);
    // The two programs reached step 60 by different ways, flag by a seek back from 90 and other by
    // replaying the text, so equal bits check the restored state as well as the file.
    EXPECT_EQ(programBits(other), programBits(flag));

    // A glider run over a user's terrain, its keys in their order.
    std::unique_ptr<Terrain> terrain(makeProgramFallbackTerrain());
    GliderProgram glider(terrain.get());
    RunRecord flight;
    flight.program = "glider";
    flight.terrain.kind = RunTerrain::Kind::File;
    // Byte k is k * 37 modulo 256, so the digest begins 00 25 4a 6f. The leading zero byte shows
    // that each byte is written as two digits, which the search for 00254a6f below relies on.
    for (int k = 0; k < 32; ++k) {
        flight.terrain.sha256[k] = static_cast<unsigned char>(k * 37);
    }
    flight.terrain.size = 123456;
    flight.at = 500;
    flight.end = 500;
    // Three keys share step 0 and one of them comes twice: their order in the log is all that
    // tells them apart, so the reader and writer may neither sort nor merge them. Step 499 is the
    // last clock step before the end at 500.
    flight.inputs = {logged(glider, 0, "down", nullptr), logged(glider, 0, "left", nullptr),
                     logged(glider, 0, "down", nullptr), logged(glider, 499, "f1", nullptr)};
    const std::string flown = writeRun(glider, flight);
    RunRecord back;
    ASSERT_TRUE(readRun(flown, glider, "glider", back, error)) << error;
    EXPECT_EQ(writeRun(glider, back), flown);
    EXPECT_NE(flown.find("terrain file 00254a6f"), std::string::npos) << flown;
    // Line ends written elsewhere read the same.
    std::string crlf;
    for (const char c : flown) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    // back still holds the first reading, so the comparison after this also shows that a second
    // reading replaces the inputs and does not add to them. The written text has plain line feeds
    // again.
    ASSERT_TRUE(readRun(crlf, glider, "glider", back, error)) << error;
    EXPECT_EQ(writeRun(glider, back), flown);
}

// Cells and xpbd change what the scene is made of, so a live Run does not log them: it goes back
// to step 0 with an empty log and holds them as starting settings. The saved text must therefore
// name them as settings.
TEST(RunFile, SettingsThatRebuildStartANewRunThatRecordsThem)
{
    FlagProgram flag;
    ::Run run(flag);
    run.seek(25);
    ProgramInput in{};
    // The first pass starts from step 25, so the return to step 0 is a real one. The second finds
    // the run already there and shows that a further rebuild keeps the cells set before it, as the
    // text checked below proves.
    for (const auto& s : {std::make_pair("cells", "10x6"), std::make_pair("xpbd", "1")}) {
        ASSERT_TRUE(flag.parseSetting(s.first, s.second, in));
        ASSERT_TRUE(run.input(in, s.second));
        EXPECT_EQ(run.currentStep(), 0);
        EXPECT_TRUE(run.inputs().empty());
    }
    ASSERT_TRUE(flag.parseSetting("compliance", "0.0001", in));
    run.seek(12);
    // Logged at step 12 and followed by more steps, so that the replay has to apply it at that
    // very step to end with the same bits.
    ASSERT_TRUE(run.input(in, "0.0001"));
    run.seek(40);
    const std::string text = writeRun(flag, "flag", RunTerrain{}, run, 40);
    EXPECT_NE(text.find("\nsetting xpbd 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nsetting cells 10x6\n"), std::string::npos) << text;

    // A program at its defaults replays it: the settings rebuild it first.
    FlagProgram other;
    RunRecord record;
    std::string error;
    ASSERT_TRUE(readRun(text, other, "flag", record, error)) << error;
    ::Run replay(other);
    // other has the default 20x12 cells until start puts the record's settings in force; only then
    // can the logged inputs and steps give the same state.
    ASSERT_TRUE(replay.start(record.settings, record.inputs, record.end));
    replay.seek(record.at);
    EXPECT_EQ(programBits(other), programBits(flag));
    EXPECT_EQ(other.partCount(), 3);
}

TEST(RunFile, AVersionOneRunHasTheSettingsItWasSavedWith)
{
    // Saved before the XPBD order was a setting, such a run swept the links
    // in list order: read so, it replays to its bits; a run of today's
    // version without the setting takes the default.
    FlagProgram flag;
    const int order = flag.findSetting("order");
    ASSERT_GE(order, 0);
    const char* const end = "at 10\nend 10\n";
    // head is the text up to the at line; order is the value the record must hold, or null when it
    // must hold none.
    struct Case {
        std::string head;
        const char* order;
    };
    // A version 1 text without the setting gets list, one that names it keeps its own value, and a
    // version 2 text gets nothing added. The version fills a gap only and never overrides what the
    // text says.
    for (const Case& c : {Case{"run 1\nprogram flag\nterrain none\nsetting xpbd 1\n", "list"},
                          Case{"run 1\nprogram flag\nterrain none\nsetting order colours\n", "colours"},
                          Case{"run 2\nprogram flag\nterrain none\nsetting xpbd 1\n", nullptr}}) {
        SCOPED_TRACE(c.head);
        RunRecord record;
        std::string error;
        ASSERT_TRUE(readRun(c.head + end, flag, "flag", record, error)) << error;
        const RunSetting* named = nullptr;
        for (const RunSetting& s : record.settings) {
            named = s.id == order ? &s : named;
        }
        if (!c.order) {
            EXPECT_EQ(named, nullptr);
            continue;
        }
        ASSERT_NE(named, nullptr);
        EXPECT_STREQ(named->text, c.order);
        // Written again, it is a run of today's version that names it.
        EXPECT_NE(writeRun(flag, record).find(std::string("run 2\n")), std::string::npos);
        // The order is now spelled out, so the rewritten run keeps its meaning under version 2,
        // where a missing order would mean the default.
        EXPECT_NE(writeRun(flag, record).find(std::string("\nsetting order ") + c.order + "\n"), std::string::npos);
    }
}

TEST(RunFile, RefusalsNameTheLineAndTheReason)
{
    FlagProgram flag;
    const std::string head = "run 1\nprogram flag\nterrain none\n";
    const std::string tail = "at 10\nend 20\n";
    struct Case {
        std::string text;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"", "line 1: the run is empty"},
        {"hello\n", "line 1: not a run"},
        {"run 3\n", "line 1: run format version 3 is not known"},
        {"run 1\nprogram glider\n", "line 2: this is a run of the glider program, not of flag"},
        {"run 1\nprogram  flag\n", "line 2: 'program  flag' is not words separated by single spaces"},
        {"run 1\nprogram flag\nterrain file abc 12\n", "line 3: the terrain's SHA-256 is not 64"},
        {"run 1\nprogram flag\nterrain meadow\n", "line 3: expected 'terrain none'"},
        {"run 1\nprogram flag\nterrain generated\n" + tail, "line 3: the flag program has no terrain: expected 'terrain none'"},
        // What the page's file reader and a link give as they are: a
        // byte-order mark, a NUL.
        {"\xef\xbb\xbfrun 1\n", "line 1: the line holds a character that is not printable ASCII"},
        {std::string("run 1\nprogram flag\0\n", 20), "line 2: the line holds a character that is not printable ASCII"},
        {head + "setting gravity 3\n" + tail, "line 4: the flag program has no setting 'gravity'"},
        {head + "setting wind 9\n" + tail, "line 4: '9' is not a value wind takes"},
        {head + "setting wind nan\n" + tail, "line 4: 'nan' is not a value wind takes"},
        {head + "setting wind 1\nsetting wind 2\n" + tail, "line 5: setting 'wind' is given twice"},
        {head + "at -1\n", "line 4: the step '-1' is not a whole number"},
        {head + "at 99999999999\n", "line 4: the step '99999999999' is not a whole number"},
        {head + "at 30\nend 20\n", "line 5: the run ends before the step it is at"},
        {head + "at 10\n", "line 5: expected 'end STEP'"},
        {head + "setting wind 1\n", "line 5: the run ends before its 'at STEP' line"},
        {head + tail + "input 5 key up\n", "line 6: the flag program has no key 'up'"},
        {head + tail + "input 5 set wind 0.5\ninput 4 set wind 1\n", "line 7: the inputs go back in time"},
        {head + tail + "input 21 set wind 1\n", "line 6: the input at step 21 is after the run's end"},
        {head + tail + "input 5 set wind 1 2\n", "line 6: expected 'input STEP key NAME'"},
        {head + tail + "input 5 set wind 0x1\n", "line 6: '0x1' is not a value wind takes"},
        {head + tail + "input 5 set wind 1.0000000000000000000000000000001\n", "line 6: '1.0000000000000000000000000000001' is not"},
        {head + tail + "input 5 set wind \xc3\xa9\n", "line 6: the line holds a character that is not printable ASCII"},
        {head + tail + std::string(300, 'x') + "\n", "line 6: the line is too long"},
        {head + tail + "end 30\n", "line 6: expected 'input STEP key NAME'"},
        // A setting that shapes the scene: a starting setting at step 0, refused later.
        {head + tail + "input 0 set cells 10x6\ninput 5 set cells 40x40\n",
         "line 7: cells shapes the scene and can only be set before step 0, got step 5"},
        {head + tail + "input 1 set xpbd 1\n", "line 6: xpbd shapes the scene and can only be set before step 0, got step 1"},
        // The work budget, for the settings together, then for each input in its order.
        {head + "setting cells 200x200\nsetting wind 2\n" + tail,
         "line 5: cells 200x200, verlet-rate 100, passes 55, spring-rate 1000 ask for 19248000 solves per clock "
         "step, more than the budget of 14000000"},
        {head + "setting xpbd 1\nsetting substeps 50\n" + tail + "input 3 set iterations 30\ninput 4 set iterations 100\n",
         "line 9: cells 20x12, verlet-rate 100, passes 55, spring-rate 1000, xpbd 1, xpbd-rate 100, substeps 50, "
         "iterations 100, order list ask for"},
        {head + tail + "input 0 set cells 200x200\n", "line 6: cells 200x200, verlet-rate 100"},
        {std::string(maxRunTextBytes + 1, '\n'), "the run is too large"},
    };
    for (const Case& c : cases) {
        RunRecord record;
        std::string error;
        EXPECT_FALSE(readRun(c.text, flag, "flag", record, error)) << c.text;
        // Only the beginning is compared, so a case may leave out the rest of a long message; a
        // message shorter than the expected text still fails.
        EXPECT_EQ(error.compare(0, std::strlen(c.error), c.error), 0) << "got: " << error;
    }

    // A glider run flies over a terrain.
    std::unique_ptr<Terrain> terrain(makeProgramFallbackTerrain());
    GliderProgram glider(terrain.get());
    RunRecord flight;
    std::string why;
    EXPECT_FALSE(readRun("run 1\nprogram glider\nterrain none\nat 0\nend 0\n", glider, "glider", flight, why));
    EXPECT_EQ(why, "line 3: the glider program flies over a terrain: expected 'terrain shipped', 'generated' or "
                   "'file SHA256 SIZE'");

    // The size is checked before any byte is looked at, with the reader's words.
    EXPECT_TRUE(runTextFits(maxRunTextBytes, why));
    EXPECT_FALSE(runTextFits(maxRunTextBytes + 1, why));
    EXPECT_EQ(why, "the run is too large (more than 4194304 bytes)");

    // An input beyond the bound on their number.
    std::string many = head + "at 0\nend 0\n";
    for (std::size_t k = 0; k <= maxRunInputs; ++k) {
        many += "input 0 set wind 1\n";
    }
    RunRecord record;
    std::string error;
    EXPECT_FALSE(readRun(many, flag, "flag", record, error));
    EXPECT_EQ(error, "line " + std::to_string(maxRunInputs + 6) + ": more than " + std::to_string(maxRunInputs) +
                         " inputs");
}

// A recorded step 0 input that shapes the scene reads, replays and writes
// back as it was; the replay has the bits of the setting given first.
TEST(RunFile, AStepZeroInputThatShapesTheSceneRoundTrips)
{
    // The run starts with 1x1 cells and its first input makes them 16x10, so a replay that took
    // the setting and lost the input, or the reverse, would show up in the bits or in the text.
    const std::string text = "run 2\nprogram flag\nterrain none\nsetting cells 1x1\nsetting wind 1.5\nat 120\nend 150\n"
                             "input 0 set cells 16x10\ninput 60 set passes 20\n";
    FlagProgram flag;
    RunRecord record;
    std::string error;
    ASSERT_TRUE(readRun(text, flag, "flag", record, error)) << error;
    // Only the two settings that were read are written back, unlike text written from a live Run,
    // which the first round trip shows listing every setting.
    EXPECT_EQ(writeRun(flag, record), text);
    ::Run run(flag);
    ASSERT_TRUE(run.start(record.settings, record.inputs, record.end));
    run.seek(record.at);
    record.at = run.currentStep();
    record.settings = run.settings();
    record.inputs = run.inputs();

    FlagProgram straight;
    ProgramInput in{};
    // Here the cells are set before the wind, while in the recorded run they change after it.
    // Equal bits at the end thus need the rebuild to keep the wind already in force.
    ASSERT_TRUE(straight.parseSetting("cells", "16x10", in) && straight.apply(0, in));
    ASSERT_TRUE(straight.parseSetting("wind", "1.5", in) && straight.apply(0, in));
    for (int k = 0; k < 120; ++k) {
        // An input at step 60 comes before clock step 60: steps 0 to 59 have run by then. One pass
        // earlier or later would give other bits.
        if (k == 60) {
            ASSERT_TRUE(straight.parseSetting("passes", "20", in) && straight.apply(60, in));
        }
        straight.clockStep();
    }
    EXPECT_EQ(programBits(flag), programBits(straight));
    const std::string again = writeRun(flag, "flag", RunTerrain{}, run, 120);
    // Inputs handed to start stay in the log even at step 0, and the starting setting stays 1x1.
    // This differs from the same setting given to a live Run, which becomes a starting setting and
    // empties the log.
    EXPECT_NE(again.find("\nsetting cells 1x1\n"), std::string::npos) << again;
    EXPECT_NE(again.find("\ninput 0 set cells 16x10\ninput 60 set passes 20\n"), std::string::npos) << again;
}

TEST(RunFile, ATerrainFileIsNamedForAPersonByItsSizeAndADigestCutShort)
{
    RunTerrain terrain{RunTerrain::Kind::File, {}, 4096};
    for (int k = 0; k < 32; ++k) {
        // Byte k is 0x01 + 0x22 * k, so the first six are 01 23 45 67 89 ab, the twelve digits the
        // message shows. From k = 8 on the sum passes 255 and the cast keeps its low byte.
        terrain.sha256[k] = static_cast<unsigned char>(0x01 + 0x22 * k);
    }
    EXPECT_EQ(runTerrainFileText(terrain), "a terrain file of 4096 bytes, SHA-256 0123456789ab...");
}

}  // namespace
