#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qm {

// An update server on 127.0.0.1 at a free port that speaks the line protocol and can misbehave
// on command. It serves one connection at a time (the client makes one request per connection),
// records every request and counts the connections that the client closed again.
class TUpdateTestServer {
  public:
    TUpdateTestServer();
    ~TUpdateTestServer();
    TUpdateTestServer(const TUpdateTestServer&) = delete;
    TUpdateTestServer& operator=(const TUpdateTestServer&) = delete;

    int Port() const { return fport; }

    // What the server answers. Unset names answer "FNF" to GETFILE and GETDATE.
    void SetBuildLine(const std::string& line);
    void SetFile(const std::string& name, const std::string& content);
    void SetDate(const std::string& name, int64_t day);
    void SetList(const std::vector<std::string>& lines);  // sent as they are after "YES"
    // Misbehaviour:
    void SetStatus(const std::string& status);  // this status line for every request ("" = normal)
    void SetSizeLine(const std::string& name, const std::string& line);  // instead of the real size
    // Sends only the first `bytes` of the file, then either closes (stall false) or stays silent.
    void SetShortFile(const std::string& name, int64_t bytes, bool stall);
    void SetSilent(bool silent);                 // reads the request, then answers nothing
    void SetRawReply(const std::string& bytes);  // these bytes as the whole reply to every request

    // "COMMAND argument" of every request so far, oldest first.
    std::vector<std::string> Requests() const;
    int Connections() const;
    // Waits (at most a few seconds) until the client has closed every connection it opened;
    // false when one is still open.
    bool WaitAllClosed();

  private:
    void Run();
    void Serve(int fd);
    std::string Reply(const std::string& header, const std::string& command, const std::string& argument,
                      bool& stallAfter);

    int flisten = -1;
    int fport = 0;
    bool fstop = false;  // guarded by flock
    std::thread fthread;

    mutable std::mutex flock;
    std::condition_variable fchanged;
    std::string fbuildLine = "0";
    std::map<std::string, std::string> ffiles;
    std::map<std::string, int64_t> fdates;
    std::vector<std::string> flist;
    std::string fstatus;
    std::map<std::string, std::string> fsizeLines;
    std::map<std::string, std::pair<int64_t, bool>> fshort;
    bool fsilent = false;
    std::string fraw;
    bool fhasRaw = false;
    std::vector<std::string> frequests;
    int fconnections = 0;
    int fclosed = 0;
};

}  // namespace qm
