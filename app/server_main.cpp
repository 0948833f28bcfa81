#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "app/server_program.h"

int main(int argc, char** argv) {
    // The statistics file and the date-time texts follow the user's locale.
    std::setlocale(LC_ALL, "");
    std::vector<std::string> args(argv + 1, argv + argc);
    return qm::RunServerProgram(args, std::cin, std::cout, std::cerr);
}
