/*
 * Checks the argument parser and the program entry point separately: ParseCommandLine gets whole
 * argument lists and its TCommandLine fields are compared, while RunServerProgram runs on
 * in-memory streams and only its exit status and the stream its text went to are checked. One
 * TCommandLine is reused across three parses, so each parse must reset what the previous one set.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/server_program.h"

namespace qm {
namespace {

TEST(ParseCommandLine, ReadsEveryForm) {
    TCommandLine line;
    std::string error;
    // With only options and no command word, the parse gives Serve.
    ASSERT_TRUE(ParseCommandLine({"--data-dir", "/d", "--port", "8080"}, line, error)) << error;
    EXPECT_EQ(line.Command, TServerCommand::Serve);
    EXPECT_EQ(line.DataDir, "/d");
    EXPECT_EQ(line.Port, 8080);

    // Mixes "--opt value" and "--opt=value" and puts options after the name; "--dir=d=/x=y" splits
    // at the first '=' after the option, so alias d maps to "/x=y".
    ASSERT_TRUE(ParseCommandLine({"user", "add", "ann", "--password-stdin", "--nick", "Ann A", "--dir", "m=/srv/m",
                                  "--dir=d=/x=y", "--allow", "upload,rmdir", "--speed", "5000", "--data-dir=/e"},
                                 line, error))
        << error;
    EXPECT_EQ(line.Command, TServerCommand::UserAdd);
    EXPECT_EQ(line.UserName, "ann");
    EXPECT_TRUE(line.PasswordStdin);
    EXPECT_EQ(line.Nick, "Ann A");
    const std::vector<std::pair<std::string, std::string>> dirs = {{"m", "/srv/m"}, {"d", "/x=y"}};
    EXPECT_EQ(line.Dirs, dirs);
    // rmdir maps to AllowDeleteDirectory; rights not named stay false.
    EXPECT_TRUE(line.AllowUpload && line.AllowDeleteDirectory);
    EXPECT_FALSE(line.AllowMakeDirectory || line.AllowDeleteFile);
    EXPECT_EQ(line.Speed, 5000);
    EXPECT_EQ(line.DataDir, "/e");
    // Port was 8080 after the first parse of this object, so -1 shows that an option not given is
    // reset to its unset value.
    EXPECT_EQ(line.Port, -1);

    // PasswordStdin was true from the previous parse and must fall back to false when the option
    // is absent.
    ASSERT_TRUE(ParseCommandLine({"--data-dir", "/d", "user", "passwd", "ann"}, line, error)) << error;
    EXPECT_EQ(line.Command, TServerCommand::UserPasswd);
    EXPECT_FALSE(line.PasswordStdin);
}

TEST(RunServerProgram, ExitStatusOfHelpVersionAndUsageErrors) {
    struct TRow {
        std::vector<std::string> args;
        int status;
        std::string outPart;
    };
    // Status 2 rows cover a missing value, port 65536, trailing junk in a number, unknown or
    // incomplete user commands, an unknown right, a negative speed, options that do not belong to
    // the subcommand, --port with a user command on either side, and --help combined with other
    // options.
    const std::vector<TRow> rows = {
        {{"--help"}, 0, "quillmoor-server user add NAME"},
        {{"--version"}, 0, "quillmoor-server " QUILLMOOR_VERSION},
        {{"--bogus"}, 2, ""},
        {{"--port"}, 2, ""},
        {{"--port", "65536"}, 2, ""},
        {{"--port", "80x"}, 2, ""},
        {{"user"}, 2, ""},
        {{"user", "frobnicate"}, 2, ""},
        {{"user", "add"}, 2, ""},
        {{"user", "add", "--nick", "x"}, 2, ""},
        {{"user", "add", "ann", "--dir", "noequals"}, 2, ""},
        {{"user", "add", "ann", "--allow", "upload,format"}, 2, ""},
        {{"user", "add", "ann", "--speed", "-1"}, 2, ""},
        {{"user", "list", "--nick", "x"}, 2, ""},
        {{"user", "remove", "ann", "--password-stdin"}, 2, ""},
        {{"user", "list", "--port", "80"}, 2, ""},
        {{"--port", "80", "user", "list"}, 2, ""},
        {{"--help", "--port", "80"}, 2, ""},
    };
    for (const TRow& row : rows) {
        std::string joined;
        for (const std::string& arg : row.args) joined += arg + " ";
        SCOPED_TRACE(joined);
        std::istringstream in;
        std::ostringstream out, err;
        EXPECT_EQ(RunServerProgram(row.args, in, out, err), row.status);
        // A usage error must print "Usage:" on stderr and leave stdout empty.
        if (row.status == 2) {
            EXPECT_NE(err.str().find("Usage:"), std::string::npos);
            EXPECT_EQ(out.str(), "");
        } else {
            // Only part of stdout is matched, so the help text can grow without breaking the row.
            EXPECT_NE(out.str().find(row.outPart), std::string::npos) << out.str();
        }
    }
}

}  // namespace
}  // namespace qm
