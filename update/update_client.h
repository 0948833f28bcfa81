#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "update/line_client.h"
#include "update/update_config.h"
#include "update/update_view.h"
#include "util/date_time.h"
#include "util/text_list.h"

namespace qm {

// Asks the update server whether a newer build exists, fetches the change notes and the installer
// and, once the installer's signature verifies, hands it to the view to start. One request per
// connection; the connection is always closed afterwards, after errors too. Everything runs on the
// calling (main) thread and blocks it, bounded by the connect and read time-outs; the view lets
// window messages through after every log line and progress step. A check never starts while one
// runs, so a window message handled during a check cannot start a second one.
class TUpdateClient {
  public:
    // Copies config; view must outlive the client.
    TUpdateClient(const TUpdateConfig& config, TUpdateView& view);

    // The silent start-up check: asks for the build number only (no notes, no download) and
    // gives true when the server has a newer build. False at once while a check runs.
    bool UpdateAvailable();
    // The dialog's full check: build number, then for a newer build the change notes, the
    // installer and the offer to run it. Does nothing while a check runs.
    void RunDialogCheck();

    bool CheckingUpdates() const { return fupdating; }
    bool Downloading() const { return fdownloading; }

    // Appends text to the update log and lets window messages through.
    void AddToUpdateLog(const std::string& text);

    // True only for the status "YES"; any other status logs its message unless NoComments.
    bool YesResponse(const std::string& s, bool NoComments);
    // Closes the connection; true (also when none was open).
    bool DisConnect();

    // GETBUILD for Filename. A build line that is not a number gives 0.
    bool RetrieveBuild(const std::string& Filename, int32_t& ABuild, bool NoMessages);
    // GETDATE for AFilename: ADate is a day number (days since 1899-12-30). An empty line fails;
    // a line that is not a number gives 0.
    bool RetrieveDate(const std::string& AFilename, int32_t& ADate, bool NoMessage);
    // GETLIST for AFileMask: AList gets the names that match the mask's file-name part (ignoring
    // case).
    bool RetrieveList(const std::string& AFileMask, TStringList& AList, bool NoMessages);
    // GETFILE for Filename into ToPath, streamed straight into the file (replaced when it exists),
    // reporting progress after every write. With DoNotCombinePaths the target is ToPath plus the
    // file-name part of Filename, otherwise ToPath and Filename joined (JoinOverlapping).
    // AResultFilename gets the target path. True when exactly the announced number of bytes
    // arrived; a short file stays on disk. NewDateForFile, when not 0, becomes the file's date.
    bool DownloadFile(const std::string& Filename, const std::string& ToPath, std::string& AResultFilename,
                      bool NoComments, bool DoNotCombinePaths, TDateTime NewDateForFile);
    // Fetches AIndividualFile into ATargetFolder when the server's copy is of a later day than the
    // local one. True when it was downloaded. AShowMessages is not used.
    bool UpdateIndividualFile(const std::string& AIndividualFile, const std::string& ATargetFolder, bool AShowMessages);

  private:
    bool ConnectToServer(bool silent);
    void CheckForUpdates();
    void DownloadProgress(const std::string& Filename, int64_t Pos, int64_t Size);

    // Sends the three request lines.
    bool SendRequest(std::string_view command, const std::string& argument);
    // DownloadFile that refuses an announced size above maxSize (-1: no limit) like a bad size.
    bool Download(const std::string& Filename, const std::string& ToPath, std::string& AResultFilename, bool NoComments,
                  bool DoNotCombinePaths, TDateTime NewDateForFile, int64_t maxSize);
    // Fetches the installer's detached signature and checks it against the publisher key, logging
    // why an installer is refused.
    bool InstallerIsAuthentic(const std::string& installerPath);
    // The end of a check with a downloaded installer: run it (after the question and the
    // signature check) or report where it was saved.
    void OfferInstaller(const std::string& installerPath);

    TUpdateView& fview;
    TLineClient fclient;
    int fconnectTimeoutMs;
    int freadTimeoutMs;
    std::string fpublisherkey;

    std::string fupdatehost;
    int32_t fupdateport;
    std::string fheadername;
    std::string finstallerfile;
    std::string fappnotesfile;
    bool fruninstaller;
    bool frunconfirmation;
    bool fupdating = false;
    int32_t fbuild;
    std::string fmainpath;
    std::string ftempfolder;
    bool fcheckforupdates = false;
    bool fupdateavailable = false;
    bool falreadyupdated = false;
    bool fdownloading = false;
};

}  // namespace qm
