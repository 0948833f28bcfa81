/*
 * Turns the headless program's arguments into a TCommandLine. ParseCommandLine walks them with
 * TArgReader, which takes an option either as a separate name and value or as name=value, and
 * picks a branch from the argument at the current position. Serving options, --help, --version and
 * user are accepted only before a user command; after user VERB [NAME] only the options that fit
 * that verb are. ParseNumber and ParseRights check option values, and the first failure returns
 * false with a one-line message in error.
 */
#include "app/command_line.h"

#include <charconv>
#include <limits>

namespace qm {

namespace {

// Accepts only a whole decimal number within low..high inclusive: "80x" stops before x so ptr is
// not end, "70000" is above 65535 for a port, and a leading "+" is not parsed at all. out changes
// only on success.
bool ParseNumber(const std::string& text, int64_t low, int64_t high, int32_t& out) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != end || value < low || value > high) return false;
    out = static_cast<int32_t>(value);
    return true;
}

bool ParseRights(const std::string& text, TCommandLine& line, std::string& error) {
    size_t start = 0;
    // Using <= rather than < lets a trailing empty piece be checked: "upload," yields "upload"
    // then "", which is refused, as is an empty --allow. For "upload,mkdir" the pieces end at 6
    // and 12, start becomes 13 and the loop ends.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const std::string right = text.substr(start, comma - start);
        if (right == "upload") {
            line.AllowUpload = true;
        } else if (right == "mkdir") {
            line.AllowMakeDirectory = true;
        } else if (right == "delete") {
            line.AllowDeleteFile = true;
        } else if (right == "rmdir") {
            line.AllowDeleteDirectory = true;
        } else {
            error = "unknown right \"" + right + "\" (use upload, mkdir, delete, rmdir)";
            return false;
        }
        start = comma + 1;
    }
    return true;
}

// Walks the arguments; an option's value is the next argument or the text
// after "=" in "--name=value".
class TArgReader {
public:
    explicit TArgReader(const std::vector<std::string>& args) : fArgs(args) {}
    bool Done() const { return fIndex >= fArgs.size(); }
    const std::string& Peek() const { return fArgs[fIndex]; }
    std::string Next() { return fArgs[fIndex++]; }

    // True when the current argument is option `name` (alone or with "=");
    // the value goes to value, consumed.
    bool TakeOption(const std::string& name, std::string& value, std::string& error) {
        const std::string& arg = fArgs[fIndex];
        if (arg == name) {
            // A bare name as the last argument still counts as this option: the failure is
            // recorded and true returned, so the caller enters its branch, checks Failed and
            // stops.
            if (fIndex + 1 >= fArgs.size()) {
                error = name + " needs a value";
                fFailed = true;
                return true;
            }
            value = fArgs[fIndex + 1];
            fIndex += 2;
            return true;
        }
        // Matching the name plus "=" keeps --portx from passing as --port; "--port=" gives an
        // empty value, left for the caller to judge.
        if (arg.compare(0, name.size() + 1, name + "=") == 0) {
            value = arg.substr(name.size() + 1);
            ++fIndex;
            return true;
        }
        return false;
    }
    bool Failed() const { return fFailed; }

private:
    const std::vector<std::string>& fArgs;
    size_t fIndex = 0;
    bool fFailed = false;
};

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& args, TCommandLine& line, std::string& error) {
    // Every field is reset first; on failure line keeps whatever was set before the failing
    // argument.
    line = TCommandLine{};
    TArgReader reader(args);
    bool userCommand = false;
    std::string value;
    while (!reader.Done()) {
        // arg refers into args, which the reader never changes, so it stays valid for the final
        // error message after Next has moved on.
        const std::string& arg = reader.Peek();
        if (reader.TakeOption("--data-dir", value, error)) {
            if (reader.Failed()) return false;
            if (value.empty()) {
                error = "--data-dir needs a folder";
                return false;
            }
            line.DataDir = value;
        } else if (!userCommand && reader.TakeOption("--port", value, error)) {
            if (reader.Failed()) return false;
            if (!ParseNumber(value, 0, 65535, line.Port)) {
                error = "--port needs a number from 0 to 65535";
                return false;
            }
        } else if (!userCommand && (arg == "--help" || arg == "-h")) {
            reader.Next();
            line.Command = TServerCommand::Help;
        } else if (!userCommand && arg == "--version") {
            reader.Next();
            line.Command = TServerCommand::Version;
        } else if (!userCommand && arg == "user" && line.Command == TServerCommand::Serve && line.Port < 0) {
            reader.Next();
            if (reader.Done()) {
                error = "user needs a command: add, list, remove or passwd";
                return false;
            }
            const std::string verb = reader.Next();
            if (verb == "add") {
                line.Command = TServerCommand::UserAdd;
            } else if (verb == "list") {
                line.Command = TServerCommand::UserList;
            } else if (verb == "remove") {
                line.Command = TServerCommand::UserRemove;
            } else if (verb == "passwd") {
                line.Command = TServerCommand::UserPasswd;
            } else {
                error = "unknown user command \"" + verb + "\"";
                return false;
            }
            if (line.Command != TServerCommand::UserList) {
                // An option in place of the name is refused, so "user add --nick x" asks for NAME
                // instead of creating an account named --nick.
                if (reader.Done() || reader.Peek().compare(0, 2, "--") == 0) {
                    error = "user " + verb + " needs a NAME";
                    return false;
                }
                line.UserName = reader.Next();
            }
            // From here a second user, --port, --help or --version is an unexpected argument.
            userCommand = true;
        } else if (userCommand && line.Command != TServerCommand::UserList && line.Command != TServerCommand::UserRemove &&
                   arg == "--password-stdin") {
            reader.Next();
            line.PasswordStdin = true;
        } else if (line.Command == TServerCommand::UserAdd && reader.TakeOption("--nick", value, error)) {
            if (reader.Failed()) return false;
            line.Nick = value;
        } else if (line.Command == TServerCommand::UserAdd && reader.TakeOption("--dir", value, error)) {
            if (reader.Failed()) return false;
            // Split at the first "=": "docs=/srv/a=b" gives alias docs and folder /srv/a=b. An
            // empty alias passes here.
            size_t eq = value.find('=');
            if (eq == std::string::npos) {
                error = "--dir needs ALIAS=FOLDER";
                return false;
            }
            line.Dirs.emplace_back(value.substr(0, eq), value.substr(eq + 1));
        } else if (line.Command == TServerCommand::UserAdd && reader.TakeOption("--allow", value, error)) {
            if (reader.Failed() || !ParseRights(value, line, error)) return false;
        } else if (line.Command == TServerCommand::UserAdd && reader.TakeOption("--speed", value, error)) {
            if (reader.Failed()) return false;
            // Bytes per second up to the int32 maximum; a repeated --speed or --nick keeps the
            // last value.
            if (!ParseNumber(value, 0, std::numeric_limits<int32_t>::max(), line.Speed)) {
                error = "--speed needs a number of bytes per second (0 = no limit)";
                return false;
            }
        } else {
            error = "unexpected argument \"" + arg + "\"";
            return false;
        }
    }
    // Checked after the loop because --port may come before --help or --version; of repeated
    // --help and --version the last one counts.
    if ((line.Command == TServerCommand::Help || line.Command == TServerCommand::Version) && line.Port >= 0) {
        error = "--port goes with serving only";
        return false;
    }
    return true;
}

std::string UsageText() {
    return "Usage:\n"
           "  quillmoor-server [--data-dir DIR] [--port N]\n"
           "  quillmoor-server user add NAME [--password-stdin] [--nick TEXT]\n"
           "                   [--dir ALIAS=FOLDER]... [--allow upload,mkdir,delete,rmdir] [--speed BYTES]\n"
           "  quillmoor-server user list | user remove NAME | user passwd NAME [--password-stdin]\n"
           "  quillmoor-server --help | --version\n"
           "\n"
           "Serves the shared folders over HTTP until SIGINT or SIGTERM. --port holds for\n"
           "this run only. The data folder is DIR, else $QUILLMOOR_DATA_DIR, else\n"
           "${XDG_DATA_HOME:-$HOME/.local/share}/Quillmoor. Account commands refuse a data\n"
           "folder that a running server holds. Without --password-stdin, user add and\n"
           "user passwd generate a password and print it once.\n"
           "Exit status: 0 done, 1 refused or failed, 2 usage error.\n";
}

}  // namespace qm
