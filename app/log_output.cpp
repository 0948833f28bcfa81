/*
 * Drains the waiting log lines into a stream and into the log file.
 */
#include "app/log_output.h"

#include <ostream>
#include <string>

#include "log/log_file.h"
#include "log/log_list.h"
#include "settings/settings.h"

namespace qm {

int WriteWaitingLogLines(std::ostream& out) {
    int count = 0;
    std::string text;
    TDateTime time = 0;
    while (TakeLogLine(text, time)) {
        out << FormatLogFileLine(text, time) << '\n';
        // The LogFile and LogLines settings are read again for every line.
        WriteLogFileLine(ReadSetting(&TSettings::LogFile), ReadSetting(&TSettings::LogLines), text, time);
        ++count;
    }
    if (count > 0) out.flush();
    return count;
}

}  // namespace qm
