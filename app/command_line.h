#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qm {

enum class TServerCommand { Serve, Help, Version, UserAdd, UserList, UserRemove, UserPasswd };

// The headless program's command line, parsed:
//   quillmoor-server [--data-dir DIR] [--port N]
//   quillmoor-server user add NAME [--password-stdin] [--nick TEXT]
//                    [--dir ALIAS=FOLDER]... [--allow upload,mkdir,delete,rmdir] [--speed BYTES]
//   quillmoor-server user list | user remove NAME | user passwd NAME [--password-stdin]
//   quillmoor-server --help | --version
// --data-dir is accepted with every command.
struct TCommandLine {
    TServerCommand Command = TServerCommand::Serve;
    std::string DataDir;
    int32_t Port = -1;  // -1: none given
    std::string UserName;
    bool PasswordStdin = false;
    std::string Nick;
    std::vector<std::pair<std::string, std::string>> Dirs;  // alias, folder as given
    bool AllowUpload = false;
    bool AllowMakeDirectory = false;
    bool AllowDeleteFile = false;
    bool AllowDeleteDirectory = false;
    int32_t Speed = 0;
};

// False with a one-line reason for anything the grammar above does not allow.
bool ParseCommandLine(const std::vector<std::string>& args, TCommandLine& line, std::string& error);

// The usage text printed by --help and after a usage error.
std::string UsageText();

}  // namespace qm
