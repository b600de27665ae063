// check and repair over folders: what a folder stands for, the JSON lines against the text,
// the same output at any number of jobs, and a walk that cannot be led out of its folder.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#ifdef QUARNEL_TESTS_HAVE_QT_JSON
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#endif

#include "cli/PrintableName.h"
#include "tests/cli/CliFixture.h"

namespace {

// Counts from 10:00:00 on 2024-03-15, so Minute(1, 30) is 10:01:30 and Minute(9) is 10:09:00. The
// ISO times expected further down rest on this base.
int32_t Minute(int nMinute, int nSecond = 0) {
    return LogTimeOf(2024, 3, 15, 10, 0, 0) + nMinute * 60 + nSecond;
}

// Records are written in the order given, without sorting, so SampleLog({2, 1}) is a log that a
// repair has to reorder.
Bytes SampleLog(const std::vector<int32_t>& times) {
    Bytes log;
    for (const int32_t t : times) {
        AppendSample(log, t);
    }
    return log;
}

// The counterpart of SampleLog for summary records, which the tests read back as LogKind::Minute.
// It keeps order and repeats as given too.
Bytes MinuteLog(const std::vector<int32_t>& times) {
    Bytes log;
    for (const int32_t t : times) {
        AppendSummary(log, t);
    }
    return log;
}

// The commands work on the tree in dir, while scratch takes their captured output, so that no
// capture file turns up in a folder being walked.
class FleetCommandsTest : public ::testing::Test {
protected:
    // A station's folder in every state a fleet's logs are found in.
    void SetUp() override {
        const auto Make = [&](const std::string& name, const Bytes& bytes) {
            WriteBytes(dir.Path(name), bytes);
        };
        // create_directory makes one level only, so a parent has to come before its children in
        // this list.
        for (const char* folder : {"fleet", "fleet/needs", "fleet/sub", "outside"}) {
            std::filesystem::create_directory(dir.Path(folder));
        }
        inOrder = MinuteLog({Minute(0), Minute(1), Minute(2)});
        // Five records, of which a repair keeps three: 10:01:30 falls into the minute of 10:01:00,
        // and 10:09:00 is there twice. That leaves minutes 1, 5 and 9.
        needs = MinuteLog({Minute(5), Minute(1, 30), Minute(1), Minute(9), Minute(9)});
        Bytes partial = SampleLog({Minute(0), Minute(0) + 1});
        // Three bytes after two whole records, which check has to count as trailing bytes.
        partial.insert(partial.end(), {1, 2, 3});
        Make("fleet/in_order_M.dat", inOrder);
        Make("fleet/in_order_M.dat.bak", inOrder);  // a backup: passed over
        Make("fleet/needs/repair_M.dat", needs);
        Make("fleet/needs/empty_H.dat", {});
        Make("fleet/partial_X.dat", partial);
        Make("fleet/notes.txt", {'h', 'i'});
        Make("fleet/sub/日志_M.dat", inOrder);
        // The byte 0xFF never occurs in UTF-8, so this name is escaped in text output and needs
        // path_base64 in JSON. The underscore ends the hex escape, as it is no hex digit.
        Make("fleet/sub/bad\xff_M.dat", needs);
        // Out of the folder's reach: its logs need repair, and no walk may get to them.
        Make("outside/repair_M.dat", needs);
        // One link to a folder and one to a file, both leading to a log that needs repair: a walk
        // that followed either would change outside/repair_M.dat or leave a backup beside it.
        std::filesystem::create_directory_symlink(dir.Path("outside"), dir.Path("fleet/outside"));
        std::filesystem::create_symlink(dir.Path("outside/repair_M.dat"),
                                        dir.Path("fleet/link_M.dat"));
    }

    // Runs inside dir, so that arguments and printed paths both start with "fleet/" and can be
    // compared with fixed strings, wherever the temporary folder lies.
    CliRun Run(std::vector<std::string> args) {
        return RunCli(args, scratch, CliOptions::InDirectory(dir.Path("")));
    }

    TempDir dir;
    TempDir scratch;
    Bytes inOrder;
    Bytes needs;
};

// The logs below the folder, in the order of their paths' bytes.
const std::vector<std::string> kLogs = {
    "fleet/in_order_M.dat", "fleet/needs/empty_H.dat", "fleet/needs/repair_M.dat",
    "fleet/partial_X.dat",  "fleet/sub/bad\xff_M.dat", "fleet/sub/日志_M.dat",
};
// The four are in_order_M.dat.bak, notes.txt and the two links. The notice alone is no failure: a
// repair of this folder still exits with 0.
const char kPassedOver[] =
    "quarnel-cli: fleet: 4 other files passed over, 2 of them links, not followed\n";

TEST_F(FleetCommandsTest, AFolderStandsForTheLogsBelowItAndNothingElse) {
    // The check has to come before the repair below, since it expects status 1 from logs that
    // still need repair.
    const CliRun check = Run({"check", "-j", "1", "fleet"});
    EXPECT_EQ(check.nExit, 1);
    EXPECT_EQ(check.strErr, kPassedOver);
    std::vector<std::string> named;
    // A log can have several lines, so equal neighbours are folded into one name. Only neighbours:
    // if another log's line came between them, the name would appear twice and the comparison with
    // kLogs would fail.
    for (const std::string& line : Lines(check.strOut)) {
        const std::string path = line.substr(0, line.find(": "));
        if (named.empty() || named.back() != path) {
            named.push_back(path);
        }
    }
    std::vector<std::string> printable;
    for (const std::string& log : kLogs) {
        printable.push_back(PrintableName(log.c_str()));
    }
    EXPECT_EQ(named, printable);

    const CliRun repair = Run({"repair", "fleet"});
    EXPECT_EQ(repair.nExit, 0) << repair.strErr;
    EXPECT_EQ(TimesOf(ReadBytes(dir.Path("fleet/needs/repair_M.dat")), LogKind::Minute),
              (std::vector<int32_t>{Minute(1), Minute(5), Minute(9)}));
    // The backup holds the bytes from before the repair, repeats and disorder included.
    EXPECT_EQ(ReadBytes(dir.Path("fleet/needs/repair_M.dat.bak")), needs);
    EXPECT_EQ(ReadBytes(dir.Path("outside/repair_M.dat")), needs);
    // The listing also shows that no backup was made outside the folder.
    EXPECT_EQ(dir.Names("outside"), (std::vector<std::string>{"repair_M.dat"}));
    EXPECT_EQ(Run({"check", "fleet"}).nExit, 0);
}

// Whatever the number of jobs, the same bytes in the same order, and the same status.
TEST_F(FleetCommandsTest, JobsChangeNothingOfTheOutput) {
    // The arguments overlap on purpose, a folder with a log or a folder inside it, in both orders,
    // so repeated names are covered too. The repairs are dry runs: a real one would change the
    // tree, and the next run would no longer start from the same input.
    const std::vector<std::vector<std::string>> commands = {
        {"check", "fleet", "fleet/in_order_M.dat"},
        {"check", "--json", "fleet"},
        {"repair", "--dry-run", "--json", "fleet", "fleet/needs"},
        {"repair", "--dry-run", "fleet/needs", "fleet"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0] + " " + command[1]);
        std::vector<std::string> args = command;
        // The option goes right after the command, giving for example {"check", "-j", "1",
        // "fleet", ...}. The number is therefore args[2], which the loop below replaces.
        args.insert(args.begin() + 1, {"-j", "1"});
        const CliRun one = Run(args);
        for (const char* jobs : {"2", "7"}) {
            args[2] = jobs;
            const CliRun many = Run(args);
            EXPECT_EQ(many.strOut, one.strOut) << jobs;
            EXPECT_EQ(many.strErr, one.strErr) << jobs;
            EXPECT_EQ(many.nExit, one.nExit) << jobs;
        }
    }
}

#ifdef QUARNEL_TESTS_HAVE_QT_JSON

// A line that does not parse is reported but does not end the test: the caller gets an empty
// object, and its own checks then fail as well.
QJsonObject ParseLine(const std::string& line) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray(line.data(), static_cast<qsizetype>(line.size())), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
    EXPECT_TRUE(document.isObject()) << line;
    return document.object();
}

// Gives an empty string for a value that is missing or not a string.
std::string Text(const QJsonValue& value) {
    return value.toString().toStdString();
}

// The path a line names, as its bytes: from base64 where the text could not carry them.
std::string PathOf(const QJsonObject& line) {
    // For the name with 0xFF the plain path holds a replacement character, so only the base64 form
    // leads back to the file's real name.
    if (line["path_base64"].isString()) {
        const QByteArray bytes = QByteArray::fromBase64(line["path_base64"].toString().toLatin1());
        return bytes.toStdString();
    }
    return Text(line["path"]);
}

// Every line of check --json says what the text of check says, field for field.
TEST_F(FleetCommandsTest, JsonLinesSayWhatTheTextSays) {
    // The name sorts after the other entries of fleet, so its line is expected last. With mode 0
    // it cannot be opened, except by root.
    std::filesystem::create_directory(dir.Path("fleet/zz_closed"));
    WriteBytes(dir.Path("fleet/zz_closed/hidden_M.dat"), inOrder);
    chmod(dir.Path("fleet/zz_closed").c_str(), 0);
    const bool bRoot = geteuid() == 0;  // root reads every folder

    const CliRun text = Run({"check", "fleet"});
    const CliRun json = Run({"check", "--json", "fleet"});
    // Restored as soon as both runs are done, because a closed folder could not be emptied and
    // removed either.
    chmod(dir.Path("fleet/zz_closed").c_str(), 0700);
    EXPECT_EQ(json.nExit, text.nExit);
    EXPECT_EQ(json.strErr, text.strErr);
    // Status 1 means that some log needs repair; the folder that cannot be opened raises it to 2.
    EXPECT_EQ(text.nExit, bRoot ? 1 : 2);

    std::map<std::string, QJsonObject> byPath;
    std::vector<std::string> order;
    for (const std::string& line : Lines(json.strOut)) {
        const QJsonObject object = ParseLine(line);
        EXPECT_EQ(object["format"].toInt(), 1);
        const std::string path = PathOf(object);
        // The order is kept apart from the map, which sorts by path and would hide lines printed
        // in the wrong order.
        order.push_back(path);
        byPath[path] = object;
        const std::string name = PrintableName(path.c_str());
        // The object is const, so a missing key reads as undefined, not null. A log without an
        // error must therefore carry an explicit null here, or it is taken for a failed one.
        if (!object["error"].isNull()) {
            EXPECT_NE(
                text.strErr.find("quarnel-cli: " + name + ": " + Text(object["error"]) + "\n"),
                std::string::npos)
                << line;
            continue;
        }
        const qint64 nRecords = object["records"].toInteger();
        const std::string expected =
            name + ": " + Text(object["kind"]) + " log, " + std::to_string(nRecords) +
            " records, " + std::to_string(object["trailing_bytes"].toInteger()) +
            " trailing bytes, " + std::to_string(object["out_of_order"].toInteger()) +
            " out of order, " + std::to_string(object["repeated"].toInteger()) + " repeated, " +
            std::to_string(object["off_period"].toInteger()) + " off period; " +
            (object["would_change"].toBool() ? "needs repair" : "nothing to repair") + "\n";
        EXPECT_NE(text.strOut.find(expected), std::string::npos) << expected;
        EXPECT_EQ(object["records_before"].toInteger(), nRecords);
        // The default of true makes a missing or non-boolean field fail too, instead of passing as
        // false.
        EXPECT_EQ(object["changed"].toBool(true), false);
        if (object["missing_periods"].isNull()) {
            EXPECT_EQ(Text(object["kind"]), "sample");
        } else {
            const std::string missing =
                name + ": " + std::to_string(object["missing_periods"].toInteger()) + " missing ";
            EXPECT_NE(text.strOut.find(missing), std::string::npos) << missing;
        }
    }
    std::vector<std::string> expected = kLogs;
    // Root gets into the folder and lists its log; any other user gets one line for the folder
    // itself, carrying the error.
    expected.push_back(bRoot ? "fleet/zz_closed/hidden_M.dat" : "fleet/zz_closed");
    EXPECT_EQ(order, expected);
    if (!bRoot) {
        EXPECT_EQ(Text(byPath["fleet/zz_closed"]["error"]),
                  "cannot open the folder: Permission denied");
    }

    const QJsonObject needs = byPath["fleet/needs/repair_M.dat"];
    EXPECT_TRUE(needs["would_change"].toBool());
    EXPECT_EQ(needs["records"].toInteger(), 5);
    EXPECT_EQ(needs["dropped"].toInteger(), 2);  // 9 twice, and 1:30 in the minute of 1
    // Counted between the records a repair would keep: minutes 2, 3 and 4 lie between 1 and 5, and
    // 6, 7 and 8 between 5 and 9.
    EXPECT_EQ(needs["missing_periods"].toInteger(), 6);
    EXPECT_EQ(Text(needs["first_time_iso"]), "2024-03-15T10:01:00");
    // The earliest time, not that of the first record in the file, which is 10:05:00.
    EXPECT_EQ(needs["first_time"].toInteger(), Minute(1));
    EXPECT_EQ(Text(needs["last_time_iso"]), "2024-03-15T10:09:00");
    // A gap runs from the first missing minute to the next record present. Here 10:02 to 10:05 and
    // 10:06 to 10:09 are equally long, and the earlier one is expected.
    EXPECT_EQ(Text(needs["longest_gap"].toObject()["from_iso"]), "2024-03-15T10:02:00");
    EXPECT_EQ(Text(needs["longest_gap"].toObject()["to_iso"]), "2024-03-15T10:05:00");
    const QJsonObject empty = byPath["fleet/needs/empty_H.dat"];
    EXPECT_EQ(empty["records"].toInteger(), 0);
    EXPECT_TRUE(empty["first_time"].isNull());
    EXPECT_EQ(byPath["fleet/partial_X.dat"]["trailing_bytes"].toInteger(), 3);
    const QJsonObject bad = byPath["fleet/sub/bad\xff_M.dat"];
    // The three bytes are U+FFFD in UTF-8, standing in for the 0xFF that JSON text cannot carry.
    EXPECT_EQ(Text(bad["path"]), "fleet/sub/bad\xEF\xBF\xBD_M.dat");
    EXPECT_TRUE(byPath["fleet/sub/日志_M.dat"]["path_base64"].isNull());
}

// What repair --json says it did is what it did.
TEST_F(FleetCommandsTest, RepairJsonTellsWhatChanged) {
    const CliRun repair = Run({"repair", "--json", "-j", "2", "fleet", "fleet/needs/repair_M.dat"});
    EXPECT_EQ(repair.nExit, 0) << repair.strErr;
    std::map<std::string, QJsonObject> byPath;
    for (const std::string& line : Lines(repair.strOut)) {
        const QJsonObject object = ParseLine(line);
        // emplace keeps the first object for a path, so the line for the log's second mention does
        // not replace the one that tells of its repair.
        byPath.emplace(PathOf(object), object);
    }
    // Has to hold before the loop, since byPath[log] would quietly create an empty object for a
    // log that got no line.
    ASSERT_EQ(byPath.size(), kLogs.size());
    for (const std::string& log : kLogs) {
        const QJsonObject object = byPath[log];
        const bool bChanged = object["changed"].toBool();
        if (log != "fleet/in_order_M.dat") {  // which has a backup of its own already
            EXPECT_EQ(bChanged, std::filesystem::exists(dir.Path(log + ".bak"))) << log;
        }
        EXPECT_EQ(bChanged, object["backup"].isString()) << log;
        EXPECT_TRUE(object["error"].isNull()) << log;
    }
    const QJsonObject repaired = byPath["fleet/needs/repair_M.dat"];
    EXPECT_TRUE(repaired["changed"].toBool());
    EXPECT_EQ(Text(repaired["backup"]), "fleet/needs/repair_M.dat.bak");
    EXPECT_EQ(repaired["records_after"].toInteger(), 3);
    // Named a second time on the command line: handled once, and said which name it was.
    const std::vector<std::string> lines = Lines(repair.strOut);
    // Lines follow the order of the command line, so the repeated name is the last one.
    const QJsonObject again = ParseLine(lines.back());
    EXPECT_EQ(Text(again["same_as"]), "fleet/needs/repair_M.dat");
    EXPECT_TRUE(again["changed"].isNull());
}

#endif  // QUARNEL_TESTS_HAVE_QT_JSON

// A folder below the one named is swapped for a link while the repair walks it: the repair
// goes on in the folder it holds, and nothing behind the link is touched.
TEST_F(FleetCommandsTest, AFolderSwappedForALinkDuringTheWalkLeadsNowhere) {
    // Entirely in reverse order, so it needs repair, and large enough that the polling below has
    // time to catch it open. It sorts before z_X.dat, which with one job is therefore repaired
    // only after the swap.
    Bytes big;
    for (int i = 400000; i > 0; --i) {
        AppendSample(big, i);
    }
    std::filesystem::create_directory(dir.Path("walk"));
    std::filesystem::create_directory(dir.Path("walk/a"));
    std::filesystem::create_directory(dir.Path("decoy"));
    // Both folders get the same names and contents, so a walk led through the link would find logs
    // to repair there as well.
    for (const char* folder : {"walk/a", "decoy"}) {
        WriteBytes(dir.Path(std::string(folder) + "/big_X.dat"), big);
        WriteBytes(dir.Path(std::string(folder) + "/z_X.dat"), SampleLog({2, 1}));
    }
    CliOptions options = CliOptions::InDirectory(dir.Path(""));
    bool bSwapped = false;
    options.onStarted = [&](int nPid) {
        // Stopped the moment it has the big log open, the folder swapped, then let go on.
        const std::string fds = "/proc/" + std::to_string(nPid) + "/fd";
        // Bounded to 20000 tries with 100 microseconds of sleep between them, at least two
        // seconds, so a log never seen open fails the test instead of hanging it.
        for (int i = 0; i < 20000 && !bSwapped; ++i) {
            std::error_code ec;
            for (const auto& e : std::filesystem::directory_iterator(fds, ec)) {
                // The inner loop goes on over the remaining descriptors after the swap, so the
                // flag is tested here too. A descriptor closed in the meantime gives an empty
                // path, which matches nothing.
                if (!bSwapped &&
                    std::filesystem::read_symlink(e.path(), ec) == dir.Path("walk/a/big_X.dat")) {
                    kill(nPid, SIGSTOP);
                    // The name has to be free before the link can take it. Descriptors already
                    // open stay with the folder under its new name.
                    std::filesystem::rename(dir.Path("walk/a"), dir.Path("walk/a.moved"));
                    std::filesystem::create_directory_symlink(dir.Path("decoy"),
                                                              dir.Path("walk/a"));
                    // RunProgram waits for the child's exit once this callback returns, and would
                    // wait forever on a process left stopped.
                    kill(nPid, SIGCONT);
                    bSwapped = true;
                }
            }
            if (!bSwapped) {
                usleep(100);
            }
        }
    };
    const CliRun run = RunCli({"repair", "-j", "1", "walk"}, scratch, options);
    // Without the swap, the checks below would say nothing about links.
    ASSERT_TRUE(bSwapped);
    EXPECT_EQ(run.nExit, 0) << run.strErr;
    for (const char* name : {"big_X.dat", "z_X.dat"}) {
        EXPECT_TRUE(std::filesystem::exists(dir.Path(std::string("walk/a.moved/") + name + ".bak")))
            << name;
    }
    EXPECT_EQ(TimesOf(ReadBytes(dir.Path("walk/a.moved/z_X.dat")), LogKind::Sample),
              (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(dir.Names("decoy"), (std::vector<std::string>{"big_X.dat", "z_X.dat"}));
    EXPECT_EQ(ReadBytes(dir.Path("decoy/big_X.dat")), big);
}

// Whether the process has the file at path open, by its descriptors.
bool HasOpen(int nPid, const std::string& path) {
    // Compares the link texts under /proc, so path has to be absolute, as the kernel writes it. If
    // the process is gone the folder cannot be opened, and the answer is false.
    std::error_code ec;
    const std::string fds = "/proc/" + std::to_string(nPid) + "/fd";
    for (const auto& e : std::filesystem::directory_iterator(fds, ec)) {
        if (std::filesystem::read_symlink(e.path(), ec) == path) {
            return true;
        }
    }
    return false;
}

// Two repairs at once, and the terminal's stop or a stop request comes: every repair lets go
// of its log before the process stops, and a stop request ends both as one repair ends.
TEST_F(FleetCommandsTest, AStopReachesEveryRunningRepair) {
    Bytes big;
    for (int i = 400000; i > 0; --i) {
        AppendSample(big, i);
    }
    const Bytes small = SampleLog({2, 1});
    struct Case {
        int nSignal;
        int nExit;
    };
    for (const Case c : {Case{SIGTSTP, 0}, Case{SIGINT, 2}}) {
        SCOPED_TRACE(c.nSignal);
        for (const char* name : {"a_X.dat", "b_X.dat"}) {
            WriteBytes(dir.Path(name), big);
            // A backup left from the round before would make a log count as repaired further down.
            std::filesystem::remove(dir.Path(std::string(name) + ".bak"));
        }
        // With two jobs and two big logs ahead of it, this one has to wait, so after SIGINT it
        // should never be begun.
        WriteBytes(dir.Path("c_X.dat"), small);
        CliOptions options;
        options.bOwnJob = true;
        bool bBothOpen = false;
        // Measured only for SIGTSTP; for SIGINT it stays true and the check below passes.
        bool bLetGo = true;
        options.onStarted = [&](int nPid) {
            for (int i = 0; i < 50000 && !bBothOpen; ++i) {
                bBothOpen =
                    HasOpen(nPid, dir.Path("a_X.dat")) && HasOpen(nPid, dir.Path("b_X.dat"));
                if (!bBothOpen) {
                    usleep(100);
                }
            }
            kill(nPid, c.nSignal);
            if (c.nSignal == SIGTSTP) {
                int status = 0;
                // WUNTRACED reports the stop without reaping the child, so RunProgram can still
                // collect its exit status. Had the child exited instead, this call would take the
                // status and RunProgram would return -1.
                waitpid(nPid, &status, WUNTRACED);
                EXPECT_TRUE(WIFSTOPPED(status)) << std::hex << status;
                // Looked at while the process is stopped; once continued, it may open the logs
                // again.
                bLetGo = !HasOpen(nPid, dir.Path("a_X.dat")) && !HasOpen(nPid, dir.Path("b_X.dat"));
                kill(nPid, SIGCONT);
            }
        };
        const CliRun run = RunCli(
            {"repair", "-j", "2", dir.Path("a_X.dat"), dir.Path("b_X.dat"), dir.Path("c_X.dat")},
            scratch, options);
        ASSERT_TRUE(bBothOpen);
        EXPECT_TRUE(bLetGo);
        EXPECT_EQ(run.nExit, c.nExit) << run.strErr;
        for (const char* name : {"a_X.dat", "b_X.dat"}) {
            // Whole either way: repaired with its backup, or as it was without one.
            const bool bRepaired = std::filesystem::exists(dir.Path(std::string(name) + ".bak"));
            // Compares two truth values: the bytes are unchanged exactly when there is no backup.
            EXPECT_EQ(ReadBytes(dir.Path(name)) == big, !bRepaired) << name;
            // A continued repair has to finish both logs, whereas after SIGINT either outcome is
            // allowed for each.
            EXPECT_TRUE(c.nSignal == SIGINT || bRepaired) << name;
        }
        if (c.nSignal == SIGINT) {
            EXPECT_EQ(ReadBytes(dir.Path("c_X.dat")), small);
            EXPECT_NE(run.strErr.find("stopped on request before " + dir.Path("c_X.dat")),
                      std::string::npos)
                << run.strErr;
        }
    }
}

}  // namespace

#endif  // _WIN32
