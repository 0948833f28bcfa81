/*
 * Talks to the update server one request per connection: ConnectToServer opens it, SendRequest
 * writes the header name, command and argument lines, the first reply line is a status, and a
 * TAtExit guard closes the connection on every return. CheckForUpdates drives a check: the build
 * number first, then only for the dialog check the change notes into the temporary folder and the
 * installer into the main path. OfferInstaller starts the installer only after
 * InstallerIsAuthentic fetches a size-capped signature and verifies it. The view processes window
 * messages during all of this, so fupdating keeps a second check from starting and fdownloading
 * reports a running transfer.
 */
#include "update/update_client.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>

#include "update/installer_signature.h"
#include "update/update_protocol.h"
#include "util/file_mask.h"
#include "util/file_operations.h"
#include "util/file_system.h"
#include "util/list_file.h"
#include "util/number_text.h"
#include "util/path_text.h"

namespace qm {
namespace {

// A signature file is 64 bytes, or a little more as text; anything larger is not one.
constexpr int64_t kMaxSignatureDownload = 1024;
constexpr int kNotesReadTimeoutMs = 1000;

// The part after the last slash or backslash: "a/b\c.txt" gives "c.txt"; with no separator the
// whole path.
std::string FileNamePart(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Keeps the separator: "a/b/c" gives "a/b/"; with no separator, empty.
std::string FolderPart(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1));
}

// Creates path anew for writing. An old file of that name is removed first and the new one is
// made exclusively, never through a symbolic link: the change notes land in a shared temporary
// folder, where a link planted under the expected name must not redirect the write.
int CreateFresh(const std::string& path) {
    // A missing old file is fine; any other unlink failure refuses the path.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return -1;
    // O_EXCL fails when another file appears between the unlink and the open; 0600 keeps it to the
    // owner.
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes counts as failure so the loop cannot spin.
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Runs a function when the scope ends, on every way out.
template <class F>
class TAtExit {
  public:
    explicit TAtExit(F f) : ff(std::move(f)) {}
    ~TAtExit() { ff(); }
    TAtExit(const TAtExit&) = delete;
    TAtExit& operator=(const TAtExit&) = delete;

  private:
    F ff;
};

// LF between lines and none at the end: {"a", "b"} gives "a\nb"; no lines give "".
std::string JoinLines(const TStringList& lines) {
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    return text;
}

}  // namespace

TUpdateClient::TUpdateClient(const TUpdateConfig& config, TUpdateView& view)
    : fview(view),
      fconnectTimeoutMs(config.connectTimeoutMs),
      freadTimeoutMs(config.readTimeoutMs),
      fpublisherkey(config.publisherkey),
      fupdatehost(config.updatehost),
      fupdateport(config.updateport),
      fheadername(config.headername),
      finstallerfile(config.installerfile),
      fappnotesfile(config.appnotesfile),
      fruninstaller(config.runinstaller),
      frunconfirmation(config.runconfirmation),
      fbuild(config.build),
      fmainpath(config.mainpath),
      ftempfolder(config.tempfolder) {}

void TUpdateClient::AddToUpdateLog(const std::string& text) {
    fview.AddToUpdateLog(text);
    // Messages are processed after every line, which is why re-entry is guarded by fupdating.
    fview.ProcessMessages();
}

bool TUpdateClient::YesResponse(const std::string& s, bool NoComments) {
    if (s == kStatusYes) return true;
    if (!NoComments) AddToUpdateLog(std::string(StatusMessage(s)));
    return false;
}

bool TUpdateClient::ConnectToServer(bool silent) {
    // A connection left over from an earlier request is closed so each request starts fresh.
    if (fclient.Connected()) fclient.Disconnect();
    fclient.SetTimeouts(fconnectTimeoutMs, freadTimeoutMs);
    if (fclient.Connect(fupdatehost, fupdateport)) return true;
    if (!silent) AddToUpdateLog("Failed to connect.");
    return false;
}

bool TUpdateClient::DisConnect() {
    fclient.Disconnect();
    return true;
}

bool TUpdateClient::SendRequest(std::string_view command, const std::string& argument) {
    // Stops at the first line that fails to send.
    return fclient.WriteLine(fheadername) && fclient.WriteLine(command) && fclient.WriteLine(argument);
}

bool TUpdateClient::RetrieveBuild(const std::string& Filename, int32_t& ABuild, bool NoMessages) {
    if (!ConnectToServer(NoMessages)) return false;
    // Closes the connection on every way out of this method.
    TAtExit close([this] { DisConnect(); });
    SendRequest(kCommandBuild, Filename);
    if (!YesResponse(fclient.ReadLine(), NoMessages)) return false;
    // The line after the status carries the build number.
    ABuild = ProtocolNumberOr(fclient.ReadLine(), 0);
    return true;
}

bool TUpdateClient::RetrieveDate(const std::string& AFilename, int32_t& ADate, bool NoMessage) {
    if (!ConnectToServer(NoMessage)) return false;
    TAtExit close([this] { DisConnect(); });
    SendRequest(kCommandDate, AFilename);
    if (!YesResponse(fclient.ReadLine(), NoMessage)) return false;
    const std::string line = fclient.ReadLine();
    // An empty line, as from a time-out or closed connection, fails rather than giving 0.
    if (line.empty()) return false;
    ADate = ProtocolNumberOr(line, 0);
    return true;
}

bool TUpdateClient::RetrieveList(const std::string& AFileMask, TStringList& AList, bool NoMessages) {
    if (!ConnectToServer(NoMessages)) return false;
    TAtExit close([this] { DisConnect(); });
    SendRequest(kCommandList, AFileMask);
    if (!NoMessages) AddToUpdateLog("File list request sent.");
    if (!YesResponse(fclient.ReadLine(), NoMessages)) {
        if (!NoMessages) AddToUpdateLog("Failed to retrieve files listing.");
        return false;
    }
    AList.clear();
    const std::string mask = FileNamePart(AFileMask);
    const int32_t count = ProtocolNumberOr(fclient.ReadLine(), 0);
    // The server's count bounds the reads; a count that is not a number reads none, and an empty
    // line ends the list early. Names read but not matching are dropped.
    for (int32_t read = 0; read < count; ++read) {
        const std::string name = fclient.ReadLine();
        if (name.empty()) break;
        if (MatchesMask(mask, name, true)) AList.push_back(name);
    }
    if (!NoMessages) AddToUpdateLog("List of files received (" + std::to_string(AList.size()) + ").");
    return true;
}

bool TUpdateClient::DownloadFile(const std::string& Filename, const std::string& ToPath, std::string& AResultFilename,
                                 bool NoComments, bool DoNotCombinePaths, TDateTime NewDateForFile) {
    return Download(Filename, ToPath, AResultFilename, NoComments, DoNotCombinePaths, NewDateForFile, -1);
}

bool TUpdateClient::Download(const std::string& Filename, const std::string& ToPath, std::string& AResultFilename,
                             bool NoComments, bool DoNotCombinePaths, TDateTime NewDateForFile, int64_t maxSize) {
    if (ToPath.empty() || Filename.empty() || fheadername.empty()) {
        if (!NoComments) AddToUpdateLog("Insufficient request data");
        return false;
    }
    // ToPath is a folder whether or not it ends in a separator.
    const std::string folderPath = AddTrailingSeparator(ToPath, kPathDelimiter);
    // Example: ToPath "/opt/app/" and Filename "pub/setup.bin" with DoNotCombinePaths give
    // "/opt/app/setup.bin".
    const std::string target =
        DoNotCombinePaths ? folderPath + FileNamePart(Filename) : JoinOverlapping(folderPath, Filename);
    AResultFilename = target;
    const std::string name = FileNamePart(target);

    if (!ConnectToServer(NoComments)) return false;
    // Set only once connected; the guard clears it and disconnects on every return.
    fdownloading = true;
    TAtExit done([this] {
        DisConnect();
        fdownloading = false;
    });

    SendRequest(kCommandFile, Filename);
    if (!YesResponse(fclient.ReadLine(), NoComments)) {
        if (!NoComments) AddToUpdateLog("Failed to download " + name);
        return false;
    }
    // The size comes from the server: anything but a plain count (and for a capped download, a
    // count within the cap) fails here, before a file is made.
    const std::string sizeLine = fclient.ReadLine();
    int64_t size = -1;
    // A cap of 1024 refuses an announced 2000; a cap of -1 accepts any non-negative count.
    if (sizeLine == kStatusError || !ParseProtocolNumber(sizeLine, size) || size < 0 ||
        (maxSize >= 0 && size > maxSize)) {
        if (!NoComments) AddToUpdateLog("Failed to read " + name + " filesize");
        return false;
    }
    if (!NoComments) AddToUpdateLog("Downloading " + name + "..");

    const std::string folder = FolderPart(target);
    // This message is logged even with NoComments.
    if (!folder.empty() && !IsFolder(folder) && !CreateFolderPath(folder)) {
        AddToUpdateLog("Cannot create target folder " + folder + ".");
        return false;
    }
    const int fd = CreateFresh(target);
    if (fd < 0) {
        if (!NoComments) AddToUpdateLog("Error downloading " + name);
        return false;
    }
    int64_t written = 0;
    // The sink returns false on a failed write, which stops the stream; written counts only bytes
    // written to the file.
    fclient.ReadBytes(size, [&](const char* data, size_t length) {
        if (!WriteAll(fd, data, length)) return false;
        written += static_cast<int64_t>(length);
        DownloadProgress(target, written, size);
        return true;
    });
    // The close result is checked, since a write error can show only at close.
    const bool closed = ::close(fd) == 0;
    // The date is set whether or not the download succeeded.
    if (NewDateForFile != 0) SetFileDate(target, NewDateForFile);

    // Three checks: the file closed cleanly, the announced count was written, and the file on disk
    // has that size.
    if (closed && written == size && FileSizeOf(target) == size) {
        if (!NoComments) AddToUpdateLog(name + " completed (" + FormatByteSize(size) + ")");
        return true;
    }
    if (!NoComments) AddToUpdateLog("Error downloading " + name);
    return false;
}

void TUpdateClient::DownloadProgress(const std::string& Filename, int64_t Pos, int64_t Size) {
    (void)Filename;
    fview.SetProgress(Pos, Size, FormatByteSize(Pos) + " of " + FormatByteSize(Size));
    fview.ProcessMessages();
}

bool TUpdateClient::UpdateIndividualFile(const std::string& AIndividualFile, const std::string& ATargetFolder,
                                         bool AShowMessages) {
    (void)AShowMessages;
    fview.ClearUpdateLog();
    AddToUpdateLog("Checking updates for " + AIndividualFile + "..");
    const std::string local = AddTrailingSeparator(ATargetFolder, kPathDelimiter) + FileNamePart(AIndividualFile);
    // floor drops the time of day, so only days compare: a local 45000.75 against a server 45000
    // is no update.
    const double localDay = std::floor(FileDateOf(local));
    int32_t serverDay = 0;
    if (!RetrieveDate(AIndividualFile, serverDay, false)) {
        AddToUpdateLog("Failed to retrieve date.");
        return false;
    }
    if (!(localDay < serverDay)) {
        AddToUpdateLog("No updates available.");
        return false;
    }
    AddToUpdateLog("Downloading update..");
    std::string downloaded;
    // The target is the local file's folder, joined with AIndividualFile by JoinOverlapping.
    if (DownloadFile(AIndividualFile, FolderPart(local), downloaded, false, false, 0)) {
        AddToUpdateLog("Update downloaded to " + ATargetFolder + ".");
        return true;
    }
    AddToUpdateLog("Failed to download " + AIndividualFile + ".");
    return false;
}

bool TUpdateClient::UpdateAvailable() {
    // While a check runs, fupdateavailable is left untouched and false is given.
    if (fupdating) return false;
    // Marks the silent check, so CheckForUpdates stops after the build number.
    fcheckforupdates = true;
    CheckForUpdates();
    return fupdateavailable;
}

void TUpdateClient::RunDialogCheck() {
    if (fupdating) return;
    fcheckforupdates = false;
    fupdateavailable = false;
    CheckForUpdates();
}

void TUpdateClient::CheckForUpdates() {
    // Also returns at once when falreadyupdated is set.
    if (fupdating || falreadyupdated) return;
    fupdating = true;
    fupdateavailable = false;
    TStringList notes;
    // fupdating is cleared on every return, so a failed check never blocks the next one.
    TAtExit done([this] {
        DisConnect();
        fupdating = false;
    });
    fview.SetProgress(0, 100, "");
    fview.ClearUpdateLog();
    AddToUpdateLog("Checking updates on " + fupdatehost + ":" + std::to_string(fupdateport) + "..");

    int32_t build = 0;
    if (!RetrieveBuild(finstallerfile, build, false)) {
        AddToUpdateLog("Failed to retrieve build number.");
        return;
    }
    // Only a strictly higher server build counts; an equal build is no update.
    if (fbuild < build) {
        AddToUpdateLog("Update available (b" + std::to_string(build) + ").");
        fupdateavailable = true;
    } else {
        AddToUpdateLog("No update available (b" + std::to_string(build) + ").");
    }

    // Only the dialog check goes on to the notes and the installer.
    if (!fcheckforupdates && fupdateavailable) {
        fview.ProcessMessages();
        // A connection test first; every download below connects anew.
        if (!ConnectToServer(false)) {
            AddToUpdateLog("Failed to re-connect.");
            return;
        }
        DisConnect();

        // The change notes are a courtesy: nothing that goes wrong with them stops the check.
        std::string notesFile;
        // Notes are fetched without log lines and shown only when they have at least two lines.
        if (DownloadFile(fappnotesfile, ftempfolder, notesFile, true, false, 0) &&
            LoadListFromFile(notesFile, notes, false, kNotesReadTimeoutMs) && notes.size() > 1) {
            AddToUpdateLog("Change notes downloaded.");
            fview.ShowInformation(JoinLines(notes));
        }
        notes.clear();
        // The notes file is deleted whenever it exists, whether or not it loaded.
        if (!notesFile.empty() && FileSizeOf(notesFile) >= 0) DeleteFiles(notesFile, false, false, false);

        std::string installer;
        // DoNotCombinePaths drops any folder part of the installer name, so it lands directly in
        // the main path.
        if (DownloadFile(finstallerfile, fmainpath, installer, false, true, 0)) {
            OfferInstaller(installer);
        } else {
            AddToUpdateLog("Failed to download update.");
        }
    }
    fview.SetProgress(100, 100, "");
}

void TUpdateClient::OfferInstaller(const std::string& installerPath) {
    AddToUpdateLog("Update Downloaded.");
    const std::string name = FileNamePart(installerPath);
    // With fruninstaller off the installer is only saved; the question is asked only when both
    // settings are on.
    bool run = fruninstaller;
    if (fruninstaller && frunconfirmation) run = fview.Confirm("Run " + name + " now?");
    // The signature is checked only after a yes; a refused installer falls through to the saved
    // message.
    if (run && InstallerIsAuthentic(installerPath)) {
        if (fview.StartInstaller(installerPath)) {
            fview.RequestQuit();
            return;
        }
        AddToUpdateLog("Failed to start " + name + ".");
    }
    const std::string folder = FolderPart(installerPath);
    AddToUpdateLog("Update saved to " + folder);
    fview.ShowInformation("Update saved to\r" + folder);
}

bool TUpdateClient::InstallerIsAuthentic(const std::string& installerPath) {
    const std::string name = FileNamePart(installerPath);
    TPublisherKey key{};
    // A key of only white space counts as unset, so the log tells a missing key from a malformed
    // one.
    if (fpublisherkey.find_first_not_of(" \t\r\n") == std::string::npos) {
        AddToUpdateLog("No publisher key is set, so " + name + " cannot be verified; it was not started.");
        return false;
    }
    if (!DecodePublisherKey(fpublisherkey, key)) {
        AddToUpdateLog("The publisher key is not a valid key; " + name + " was not started.");
        return false;
    }
    std::string signatureFile;
    // The signature is the installer name plus ".sig", fetched silently into the installer's
    // folder and capped at 1024 bytes.
    const bool fetched = Download(finstallerfile + ".sig", FolderPart(installerPath), signatureFile, true, true, 0,
                                  kMaxSignatureDownload);
    const TSignatureCheck check =
        fetched ? VerifyInstallerSignature(installerPath, signatureFile, fpublisherkey) : TSignatureCheck::kNoSignature;
    // The signature file is deleted whatever the outcome.
    if (!signatureFile.empty() && FileSizeOf(signatureFile) >= 0) DeleteFiles(signatureFile, false, false, false);
    switch (check) {
        case TSignatureCheck::kVerified:
            AddToUpdateLog("The signature of " + name + " is verified.");
            return true;
        case TSignatureCheck::kNoSignature:
            AddToUpdateLog(name + " is not signed; it was not started.");
            return false;
        case TSignatureCheck::kBadSignature:
            AddToUpdateLog("The signature of " + name + " does not verify; it was not started.");
            return false;
        // Covers the remaining outcomes, such as an unreadable installer.
        default:
            AddToUpdateLog(name + " cannot be checked; it was not started.");
            return false;
    }
}

}  // namespace qm
