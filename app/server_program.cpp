/*
 * Dispatches the parsed command line to help, version, serving or an account command, with exit
 * status 2 for any parse failure.
 */
#include "app/server_program.h"

#include <ostream>

#include "app/command_line.h"
#include "app/serve.h"
#include "app/user_commands.h"

namespace qm {

int RunServerProgram(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    TCommandLine line;
    std::string error;
    if (!ParseCommandLine(args, line, error)) {
        // The usage text follows the error on the error stream.
        err << "quillmoor-server: " << error << "\n" << UsageText();
        return 2;
    }
    switch (line.Command) {
        case TServerCommand::Help:
            out << UsageText();
            return 0;
        case TServerCommand::Version:
            out << "quillmoor-server " << QUILLMOOR_VERSION << "\n";
            return 0;
        case TServerCommand::Serve:
            return Serve(line, out, err);
        // Only the four user commands are left for default.
        default:
            return RunUserCommand(line, in, out, err);
    }
}

}  // namespace qm
