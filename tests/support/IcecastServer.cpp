#include "support/IcecastServer.h"

#include "platform/ProcessSpawn.h"

#include <arpa/inet.h>
#include <cctype>
#include <cstdio>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace quaverly::test {

namespace {

constexpr const char *kIcecast = "/usr/bin/icecast2";
constexpr const char *kFfmpeg = "/usr/bin/ffmpeg";
constexpr const char *kCurl = "/usr/bin/curl";

void EndProcess(pid_t &pid, int signal)
{
    if (pid <= 0)
        return;
    ::kill(pid, signal);
    if (WaitForExit(pid, 3000) == -2) {
        ::kill(pid, SIGKILL);
        WaitForExit(pid, 3000);
    }
    pid = -1;
}

}  // namespace

int FreeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

bool PortAccepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(uint16_t(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

IcecastServer::~IcecastServer()
{
    Stop();
    std::error_code ec;
    if (!dir_.empty())
        fs::remove_all(dir_, ec);
}

bool IcecastServer::Available()
{
    return ::access(kIcecast, X_OK) == 0 && ::access(kFfmpeg, X_OK) == 0 && ::access(kCurl, X_OK) == 0;
}

std::string IcecastServer::Url(const std::string &mount) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + mount;
}

bool IcecastServer::Start()
{
    std::string pattern = (fs::temp_directory_path() / "quaverly-icecast-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return false;
    dir_ = pattern;
    fs::permissions(dir_, fs::perms::all);
    port_ = FreeLoopbackPort();
    const fs::path conf = dir_ / "icecast.xml";
    std::ofstream(conf)
        << "<icecast><location>test</location><admin>test@localhost</admin>\n"
           "<limits><clients>20</clients><sources>4</sources><burst-size>65536</burst-size></limits>\n"
           "<authentication><source-password>srcpw</source-password>"
           "<admin-user>admin</admin-user><admin-password>adminpw</admin-password></authentication>\n"
           "<hostname>127.0.0.1</hostname>\n"
           "<listen-socket><port>"
        << port_
        << "</port><bind-address>127.0.0.1</bind-address></listen-socket>\n"
           "<fileserve>1</fileserve>\n"
           "<paths><basedir>/usr/share/icecast2</basedir><logdir>"
        << dir_.string()
        << "</logdir><webroot>/usr/share/icecast2/web</webroot>"
           "<adminroot>/usr/share/icecast2/admin</adminroot></paths>\n"
           "<logging><accesslog>access.log</accesslog><errorlog>error.log</errorlog><loglevel>2</loglevel></logging>\n"
           "<security><chroot>0</chroot>"
        << (::geteuid() == 0 ? "<changeowner><user>nobody</user><group>nogroup</group></changeowner>" : "")
        << "</security>\n</icecast>\n";
    fs::permissions(conf, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    server_ = SpawnProcess({kIcecast, "-c", conf.string()});
    if (server_ <= 0)
        return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!PortAccepts(port_)) {
        if (std::chrono::steady_clock::now() > end || WaitForExit(server_, 0) != -2)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool IcecastServer::MountReady(const std::string &mount)
{
    // The mount exists once a listener gets 200 for it.
    const std::string cmd = std::string(kCurl) + " -s -o /dev/null -m 1 -r 0-0 -w '%{http_code}' '" + Url(mount)
        + "' 2>/dev/null | grep -q 200";
    return std::system(cmd.c_str()) == 0;
}

bool IcecastServer::Feed(const std::string &mount, Format format, const std::string &title)
{
    const std::string target = "icecast://source:srcpw@127.0.0.1:" + std::to_string(port_) + mount;
    std::vector<std::string> argv = {kFfmpeg, "-nostdin", "-v", "error", "-re", "-f", "lavfi", "-i",
                                     "sine=frequency=440:sample_rate=44100", "-ac", "2"};
    if (format == Mp3) {
        argv.insert(argv.end(), {"-c:a", "libmp3lame", "-b:a", "128k", "-content_type", "audio/mpeg", "-f", "mp3"});
    } else {
        argv.insert(argv.end(), {"-c:a", "libvorbis", "-q:a", "2", "-metadata", "title=" + title, "-content_type",
                                 "application/ogg", "-page_duration", "100000", "-f", "ogg"});
    }
    argv.push_back(target);
    const pid_t pid = SpawnProcess(argv);
    if (pid <= 0)
        return false;
    sources_.push_back(pid);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (!MountReady(mount)) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

bool IcecastServer::SetTitle(const std::string &mount, const std::string &song)
{
    std::string encoded;
    for (unsigned char c : song) {
        if (std::isalnum(c))
            encoded += char(c);
        else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            encoded += buf;
        }
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(port_) + "/admin/metadata?mount=" + mount
        + "&mode=updinfo&song=" + encoded;
    const pid_t pid = SpawnProcess({kCurl, "-s", "-o", "/dev/null", "-m", "3", "-u", "admin:adminpw", url});
    return pid > 0 && WaitForExit(pid, 5000) == 0;
}

void IcecastServer::Stop()
{
    for (pid_t &pid : sources_)
        EndProcess(pid, SIGTERM);
    sources_.clear();
    EndProcess(server_, SIGTERM);
}

void IcecastServer::Kill()
{
    EndProcess(server_, SIGKILL);
}

}  // namespace quaverly::test
