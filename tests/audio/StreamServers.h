#pragma once
// Servers on 127.0.0.1 for the network-stream tests: a plain http file
// server (python3 -m http.server) and icecast2 with an ffmpeg source. Each
// is started by its own PID and ended by it; every wait is bounded.
#include "platform/ProcessSpawn.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

namespace quaverly::test {

inline int FreeLoopbackPort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr *>(&a), &n) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

inline bool WaitForPort(int port, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(std::uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
        close(s);
        if (ok)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

inline void EndProcess(pid_t &pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    if (WaitForExit(pid, 3000) == -2) {
        kill(pid, SIGKILL);
        WaitForExit(pid, 3000);
    }
    pid = -1;
}

// Serves the files of a folder over http with their sizes announced.
class HttpFileServer {
public:
    explicit HttpFileServer(const std::string &folder) : port_(FreeLoopbackPort())
    {
        pid_ = SpawnProcess({"/bin/sh", "-c", "exec python3 -m http.server \"$1\" --bind 127.0.0.1 --directory \"$2\" "
                                              ">/dev/null 2>&1",
                             "sh", std::to_string(port_), folder});
        ok_ = pid_ > 0 && WaitForPort(port_, 10000);
    }
    ~HttpFileServer() { EndProcess(pid_); }
    bool ok() const { return ok_; }
    std::string Url(const std::string &name) const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + name; }

private:
    int port_;
    pid_t pid_ = -1;
    bool ok_ = false;
};

// icecast2 with one live MP3 mount fed by ffmpeg (a sine); titles are set
// through the admin interface.
class IcecastServer {
public:
    IcecastServer() : port_(FreeLoopbackPort())
    {
        // icecast drops to nobody when started as root, so its log folder
        // must be reachable and writable for everyone.
        std::string pattern = "/tmp/quaverly-ice-XXXXXX";
        if (!mkdtemp(pattern.data()))
            return;
        dir_ = pattern;
        chmod(dir_.c_str(), 0777);
        const std::string conf = dir_ + "/ice.xml";
        std::ofstream(conf)
            << "<icecast><location>t</location><admin>t@localhost</admin>"
               "<limits><clients>20</clients><sources>4</sources><burst-size>65536</burst-size></limits>"
               "<authentication><source-password>srcpw</source-password>"
               "<admin-user>admin</admin-user><admin-password>adminpw</admin-password></authentication>"
               "<hostname>127.0.0.1</hostname>"
               "<listen-socket><port>"
            << port_
            << "</port><bind-address>127.0.0.1</bind-address></listen-socket>"
               "<fileserve>1</fileserve>"
               "<paths><basedir>/usr/share/icecast2</basedir><logdir>"
            << dir_
            << "</logdir><webroot>/usr/share/icecast2/web</webroot><adminroot>/usr/share/icecast2/admin</adminroot>"
               "</paths><logging><accesslog>access.log</accesslog><errorlog>error.log</errorlog>"
               "<loglevel>3</loglevel></logging>"
               "<security><chroot>0</chroot><changeowner><user>nobody</user><group>nogroup</group></changeowner>"
               "</security></icecast>";
        icecast_ = SpawnProcess({"/bin/sh", "-c", "exec icecast2 -c \"$1\" >/dev/null 2>&1", "sh", conf});
        if (icecast_ <= 0 || !WaitForPort(port_, 10000))
            return;
        source_ = SpawnProcess(
            {"/bin/sh", "-c",
             "exec ffmpeg -nostdin -loglevel error -re -f lavfi -i sine=frequency=440:sample_rate=44100 -ac 2 "
             "-c:a libmp3lame -b:a 128k -content_type audio/mpeg -f mp3 \"$1\" >/dev/null 2>&1",
             "sh", "icecast://source:srcpw@127.0.0.1:" + std::to_string(port_) + "/live"});
        ok_ = source_ > 0;
    }
    ~IcecastServer()
    {
        EndProcess(source_);
        EndProcess(icecast_);
        if (!dir_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dir_, ignored);
        }
    }
    bool ok() const { return ok_; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/live"; }

    // Sets the mount's title (the station's "song"); true when curl succeeded.
    bool SetTitle(const std::string &title)
    {
        std::string encoded;
        for (unsigned char c : title) {
            if (std::isalnum(c))
                encoded += char(c);
            else {
                char b[4];
                std::snprintf(b, sizeof b, "%%%02X", c);
                encoded += b;
            }
        }
        const pid_t pid = SpawnProcess({"/bin/sh", "-c", "exec curl -s -m 5 -o /dev/null -u admin:adminpw \"$1\"",
                                        "sh", "http://127.0.0.1:" + std::to_string(port_) +
                                                  "/admin/metadata?mount=/live&mode=updinfo&song=" + encoded});
        return pid > 0 && WaitForExit(pid, 8000) == 0;
    }

private:
    int port_;
    std::string dir_;
    pid_t icecast_ = -1;
    pid_t source_ = -1;
    bool ok_ = false;
};

} // namespace quaverly::test
