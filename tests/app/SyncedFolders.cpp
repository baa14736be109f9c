/*
 * Runs two syncthing processes on one machine and drives them over their REST APIs, so that a test
 * can part, slow and await the syncing of two folders. Start makes keys and ports for both, then
 * writes both configurations, launches both and waits until they answer and are connected; the
 * order matters, as each configuration holds the other's device ID and link port. From then on the
 * waits poll: CallRest fetches JSON, and the sync wait has it turned into a reason for not being
 * done yet, empty when there is none. The methods share mInstances, where a positive group means a
 * process that must still be ended and the link exists from Generate until Stop. Stop can be
 * called repeatedly, and the destructor calls it before removing the homes.
 */
#include "SyncedFolders.h"

#include <juce_core/juce_core.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <thread>

#include "ThrottledLink.h"
#include "VirtualDisplay.h"

namespace
{
using tClock = std::chrono::steady_clock;

constexpr char kToolProgram[] = "syncthing";
// Both configurations and the folder requests use this one ID; the two instances share a folder
// only if they name it by the same ID.
constexpr char kSharedFolderId[] = "projects";
// A start of an instance (its keys, its database, its first look at the
// folder) takes a few seconds; the two find each other in a second or two.
constexpr double kToolStartSeconds = 120.0;
// Bounds the wait for the two to come apart as well as the wait for them to connect.
constexpr double kLinkUpSeconds = 120.0;
// What a sync of a project's files takes on the loopback, many times over
// for a busy machine, and for a link slowed to a few KiB a second.
constexpr double kInSyncSeconds = 240.0;
// Spent on the whole list of files asked for, not on each file anew.
constexpr double kFilesArriveSeconds = 240.0;
// A REST call answers at once but a scan, which answers once it has looked
// at the whole folder.
constexpr int kRestCallSeconds = 120;
// The grace between SIGTERM and SIGKILL. It is counted anew for each instance, so stopping two
// stuck ones can take 60 seconds.
constexpr double kToolStopSeconds = 30.0;
constexpr auto kToolLook = std::chrono::milliseconds(100);
// Much shorter than the other look, so a test that waits for the first few files gets control back
// while the rest are still on their way.
constexpr auto kFilesArriveLook = std::chrono::milliseconds(5);

// Measured on the steady clock, so a change of the system's time neither cuts a wait short nor
// draws it out.
double SecondsSinceThen(tClock::time_point start)
{
    return std::chrono::duration<double>(tClock::now() - start).count();
}

// A port of the loopback that nothing listens on now.
int FreeLoopbackPort()
{
    // Binding with port 0 has the kernel choose a free port, and getsockname then reads which one
    // it was. If any step fails the result stays 0, which Generate reports as a failure.
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    int port = 0;
    if (probe >= 0 && bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    if (probe >= 0)
        close(probe);
    return port;
}

// An API key of the instance's own.
std::string NewApiKey()
{
    // Letters and digits only, since the key is written as it stands into both an XML element and
    // an HTTP header. The array's size counts the closing null, so the draw is over sizeof - 1 =
    // 62 characters.
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::mt19937 draw(std::random_device{}());
    std::string key;
    for (int i = 0; i < 32; ++i)
        key += kLetters[draw() % (sizeof(kLetters) - 1)];
    return key;
}

// Within single quotes the shell takes spaces and signs such as $ literally. The text must hold no
// single quote of its own.
std::string ShellQuoted(const std::string& text) { return "'" + text + "'"; }

// One answer of an instance's REST API.
struct cRestReply
{
    // Stays 0 when no HTTP answer came; error then says why. A refusal by the API is the other
    // case: error is empty and status holds its code.
    int status = 0;
    std::string body;
    std::string error;

    bool Ok() const { return error.empty() && status == 200; }
    // For failure messages: the transport error if there is one, else the status with at most 300
    // bytes of the body, so a long answer doesn't flood the test's output.
    std::string Told() const
    {
        return !error.empty() ? error : "status " + std::to_string(status) + ": " + body.substr(0, 300);
    }
    // Text that doesn't parse gives a void var. Looking up a property in that gives void again,
    // which reads as 0, false or empty text, so callers can chain lookups without checking each
    // step.
    juce::var Json() const { return juce::JSON::parse(juce::String::fromUTF8(body.c_str())); }
};

// A request to the REST API on the loopback, as HTTP/1.0 so the answer comes
// whole and the connection ends with it.
cRestReply CallRest(int port, const std::string& key, const std::string& method, const std::string& target,
                    const std::string& body = "")
{
    cRestReply reply;
    const int connection = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The limit holds for each single send or receive, not for the call as a whole. It has to
    // outlast a scan, during which the connection stays silent.
    const timeval limit = {kRestCallSeconds, 0};
    setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connection < 0 || connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
    {
        // The reason is read from errno before close, which could overwrite it.
        reply.error = "no answer on port " + std::to_string(port) + ": " + std::strerror(errno);
        if (connection >= 0)
            close(connection);
        return reply;
    }
    // The length is sent for every method, as 0 when there is no body, so the server knows where
    // the request ends.
    const std::string request = method + " " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\nX-API-Key: " + key +
                                "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                                "\r\n\r\n" + body;
    std::string answer;
    // MSG_NOSIGNAL turns a connection closed by the instance into an error return; a SIGPIPE would
    // by default end the whole test program. After a short or failed send the answer stays empty
    // and is reported below as no answer.
    if (send(connection, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size()))
    {
        char buffer[16384];
        ssize_t read;
        // A result of 0 means the instance closed the connection, which marks the end of the
        // answer; a negative one is an error or the time limit.
        while ((read = recv(connection, buffer, sizeof(buffer), 0)) > 0)
            answer.append(buffer, size_t(read));
    }
    close(connection);
    const size_t head = answer.find("\r\n\r\n");
    if (answer.compare(0, 5, "HTTP/") != 0 || head == std::string::npos)
    {
        reply.error = method + " " + target + " got no answer";
        return reply;
    }
    // In "HTTP/1.0 200 OK" the first space is at 8, so the number is read from 9 and atoi stops at
    // the space after 200.
    reply.status = std::atoi(answer.c_str() + answer.find(' ') + 1);
    // Skips the four characters of the blank line that parts the headers from the body.
    reply.body = answer.substr(head + 4);
    return reply;
}

// A property that is absent reads as 0, so a caller that must tell absent from 0 has to check for
// it separately.
long long JsonNumber(const juce::var& value) { return static_cast<long long>(static_cast<juce::int64>(value)); }
std::string JsonText(const juce::var& value) { return value.toString().toStdString(); }

// The name the tool's configuration gives a pull order.
const char* OrderName(cSyncedFolders::ePullOrder order)
{
    // Written into the configuration and later compared with what the instance reports, so both
    // must come from here.
    return order == cSyncedFolders::ePullOrder::kByName ? "alphabetic" : "random";
}

// The folder's status as an instance sees it: what keeps it from being in
// sync, and its summary of the folder, which the other's must match.
struct cFolderLook
{
    // Empty when nothing is lacking; callers test it that way.
    std::string lacking;
    std::string summary;
    // Compared between two looks to tell whether the folder's contents changed in between.
    long long sequence = 0;
};

// Keeps the first reason found, going from the state to the needed items, the pull errors and the
// counts. The summary and the sequence are filled in whatever the reason, but LookForSync uses
// them only when there is none.
cFolderLook LookAtFolderStatus(const juce::var& status)
{
    cFolderLook look;
    const std::string state = JsonText(status["state"]);
    const long long need = JsonNumber(status["needTotalItems"]);
    // A reply without a state gives empty text, which isn't "idle", so an unreadable status is
    // never taken for a folder in sync.
    if (state != "idle")
        look.lacking = "its folder is " + state;
    else if (need != 0)
        look.lacking = "it needs " + std::to_string(need) + " items";
    else if (JsonNumber(status["pullErrors"]) != 0)
        look.lacking = "its last pull failed for " + std::to_string(JsonNumber(status["pullErrors"])) + " items";
    // Builds the names of the pairs to compare: "Files" gives localFiles against globalFiles. Once
    // a reason is set the remaining counts are passed over.
    for (const char* count : {"Files", "Directories", "Bytes"})
        if (look.lacking.empty() && JsonNumber(status[(std::string("local") + count).c_str()]) !=
                                        JsonNumber(status[(std::string("global") + count).c_str()]))
            look.lacking = std::string("its local ") + count + " differ from the global ones";
    // Made of the global counts alone. This instance's local counts are already compared with them
    // above, so equal summaries on both sides mean equal counts in both folders.
    look.summary = std::to_string(JsonNumber(status["globalFiles"])) + " files, " +
                   std::to_string(JsonNumber(status["globalDirectories"])) + " folders, " +
                   std::to_string(JsonNumber(status["globalBytes"])) + " bytes";
    look.sequence = JsonNumber(status["sequence"]);
    return look;
}
} // namespace

cSyncedFolders::cSyncedFolders(std::string homes, std::array<std::string, kComputers> folders, ePullOrder order)
    : mHomes(std::move(homes))
    , mOrder(order)
{
    // Counted from 0 in the code and from 1 in paths and messages: computer 0 lives in computer-1.
    // The folders are made absolute because they are written into a configuration that another
    // process reads. The homes are built from mHomes, as the parameter has been moved from.
    for (size_t computer = 0; computer < kComputers; ++computer)
    {
        mInstances[computer].home = mHomes + "/computer-" + std::to_string(computer + 1);
        mInstances[computer].folder = std::filesystem::absolute(folders[computer]).string();
    }
}

cSyncedFolders::~cSyncedFolders()
{
    // The processes must be gone first, or they could write into the homes while these are
    // removed. The synced folders themselves are left in place.
    Stop();
    // Taking an error code keeps the removals from throwing file system errors out of a
    // destructor.
    std::error_code ignored;
    for (const cInstance& instance : mInstances)
        std::filesystem::remove_all(instance.home, ignored);
    // Not recursive, so the scratch folder goes only if nothing else is in it.
    std::filesystem::remove(mHomes, ignored);
}

::testing::AssertionResult cSyncedFolders::Start()
{
    if (!HasTool(kToolProgram))
        return ::testing::AssertionFailure()
               << kToolProgram << " is not installed; scripts/setup-deps --test installs it";
    // Both are generated before either configuration is written, since each needs the other's
    // device ID and link port.
    for (size_t computer = 0; computer < kComputers; ++computer)
        if (::testing::AssertionResult made = Generate(mInstances[computer], computer); !made)
            return made;
    for (size_t computer = 0; computer < kComputers; ++computer)
        WriteConfiguration(mInstances[computer], Other(computer), computer);
    // Both are launched before either is waited for, so their slow starts overlap.
    for (cInstance& instance : mInstances)
        if (::testing::AssertionResult launched = Launch(instance); !launched)
            return launched;
    for (const cInstance& instance : mInstances)
    {
        if (::testing::AssertionResult answering = WaitUntilAnswering(instance); !answering)
            return answering;
        // The order as the tool took it: a trial's log says which it met.
        const cRestReply reply =
            CallRest(instance.apiPort, instance.key, "GET", std::string("/rest/config/folders/") + kSharedFolderId);
        // If the call failed, its error takes the place of the order. It then differs from the
        // expected name, and the message below shows it.
        const std::string order = reply.Ok() ? JsonText(reply.Json()["order"]) : reply.Told();
        if (order != OrderName(mOrder))
            return ::testing::AssertionFailure() << kToolProgram << " in " << instance.home << " pulls in the order \""
                                                 << order << "\", not \"" << OrderName(mOrder) << "\" as asked";
    }
    return WaitUntilLinked(true);
}

void cSyncedFolders::Stop()
{
    // Both are told to end before either is waited for, so they wind down at the same time. The
    // negative number addresses the whole process group.
    for (cInstance& instance : mInstances)
        if (instance.group > 0)
            kill(-instance.group, SIGTERM);
    for (cInstance& instance : mInstances)
    {
        if (instance.group <= 0)
            continue;
        const tClock::time_point start = tClock::now();
        int status = 0;
        // With WNOHANG, 0 means the process still runs. Its own number means it has ended and been
        // collected, and -1 that there is nothing to collect; either ends the loop.
        while (waitpid(instance.group, &status, WNOHANG) == 0 && SecondsSinceThen(start) < kToolStopSeconds)
            std::this_thread::sleep_for(kToolLook);
        // Whatever of its group is left, and the instance itself if a busy
        // machine kept it from ending in time.
        kill(-instance.group, SIGKILL);
        // Collects an instance that needed the SIGKILL. If the loop above has collected it
        // already, this returns an error at once instead of blocking.
        waitpid(instance.group, &status, 0);
        // Makes a second Stop pass this instance by, so no signal goes to a number the system may
        // have given to another process.
        instance.group = -1;
    }
    // The links go last, when no instance is left to use them.
    for (cInstance& instance : mInstances)
        instance.link.reset();
}

// Its home with its keys, its ports and the link the other reaches it by.
::testing::AssertionResult cSyncedFolders::Generate(cInstance& instance, size_t computer)
{
    // An old home would bring back its former keys and database. The shared folder is only created
    // if absent, so files a test has put there stay.
    std::filesystem::remove_all(instance.home);
    std::filesystem::create_directories(instance.home);
    std::filesystem::create_directories(instance.folder);
    // This output matters only if no device ID comes out below; the failure message then shows it.
    const std::string generated = CommandOutput(
        std::string(kToolProgram) + " generate --home=" + ShellQuoted(instance.home) + " --no-default-folder");
    instance.device =
        CommandOutput(std::string(kToolProgram) + " serve --home=" + ShellQuoted(instance.home) + " --device-id");
    // The command's output ends in a newline, which would spoil the ID in the configuration and in
    // REST paths. The cast is needed because isspace is undefined for negative values.
    while (!instance.device.empty() && std::isspace(static_cast<unsigned char>(instance.device.back())))
        instance.device.pop_back();
    if (instance.device.empty())
        return ::testing::AssertionFailure() << kToolProgram << " made no keys for computer " << computer + 1 << " in "
                                             << instance.home << ": " << generated;
    instance.key = NewApiKey();
    instance.apiPort = FreeLoopbackPort();
    instance.listenPort = FreeLoopbackPort();
    // The link leads to the port the instance will listen on, while the other instance is given
    // the link's own port. That detour is what lets a test slow the traffic.
    instance.link = std::make_unique<cThrottledLink>(instance.listenPort);
    if (instance.apiPort == 0 || instance.listenPort == 0 || instance.link->Port() == 0)
        return ::testing::AssertionFailure()
               << "no port of the loopback for computer " << computer + 1 << ": " << instance.link->Error();
    return ::testing::AssertionSuccess();
}

// The instance's whole configuration, as a user sets it up for two
// computers of their own, kept to the loopback. Send and receive, conflict
// copies all kept, changes noticed within a second. The files are pulled in
// the order asked and one request at a time, so over a slow link they come
// one after another, never all at once at the end.
void cSyncedFolders::WriteConfiguration(const cInstance& instance, const cInstance& other, size_t computer) const
{
    const std::string self = "computer " + std::to_string(computer + 1);
    // The other's number, counted from 1: computer 0 gives 2 and computer 1 gives 1.
    const std::string peer = "computer " + std::to_string(2 - computer);
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before Launch starts the tool that reads it. Each instance dials the other through the
    // other's link, so whichever of them opens the connection, it passes a link.
    std::ofstream(instance.home + "/config.xml")
        << "<configuration version=\"36\">\n"
           "  <folder id=\""
        << kSharedFolderId << "\" label=\"Projects\" path=\"" << instance.folder
        << "\" type=\"sendreceive\" rescanIntervalS=\"3600\" fsWatcherEnabled=\"true\" fsWatcherDelayS=\"1\" "
           "ignorePerms=\"false\" autoNormalize=\"true\">\n"
           "    <filesystemType>basic</filesystemType>\n"
           "    <device id=\""
        << instance.device << "\"></device>\n    <device id=\"" << other.device
        << "\"></device>\n"
           "    <minDiskFree unit=\"%\">0</minDiskFree>\n"
           "    <order>"
        << OrderName(mOrder)
        << "</order>\n"
           "    <pullerMaxPendingKiB>1</pullerMaxPendingKiB>\n"
           "    <maxConflicts>-1</maxConflicts>\n"
           "  </folder>\n"
           "  <device id=\""
        << instance.device << "\" name=\"" << self
        << "\" compression=\"metadata\" introducer=\"false\">\n"
           "    <address>dynamic</address>\n"
           "  </device>\n"
           "  <device id=\""
        << other.device << "\" name=\"" << peer
        << "\" compression=\"metadata\" introducer=\"false\">\n"
           "    <address>tcp://127.0.0.1:"
        << other.link->Port()
        << "</address>\n"
           "    <autoAcceptFolders>false</autoAcceptFolders>\n"
           "  </device>\n"
           "  <gui enabled=\"true\" tls=\"false\">\n"
           "    <address>127.0.0.1:"
        << instance.apiPort << "</address>\n    <apikey>" << instance.key
        << "</apikey>\n"
           "  </gui>\n"
           "  <options>\n"
           "    <listenAddress>tcp://127.0.0.1:"
        << instance.listenPort
        << "</listenAddress>\n"
           "    <globalAnnounceEnabled>false</globalAnnounceEnabled>\n"
           "    <localAnnounceEnabled>false</localAnnounceEnabled>\n"
           "    <relaysEnabled>false</relaysEnabled>\n"
           "    <natEnabled>false</natEnabled>\n"
           "    <stunKeepaliveStartS>0</stunKeepaliveStartS>\n"
           "    <announceLANAddresses>false</announceLANAddresses>\n"
           "    <urAccepted>-1</urAccepted>\n"
           "    <urSeen>3</urSeen>\n"
           "    <crashReportingEnabled>false</crashReportingEnabled>\n"
           "    <autoUpgradeIntervalH>0</autoUpgradeIntervalH>\n"
           "    <startBrowser>false</startBrowser>\n"
           "    <reconnectionIntervalS>1</reconnectionIntervalS>\n"
           "    <minHomeDiskFree unit=\"%\">0</minHomeDiskFree>\n"
           "    <setLowPriority>false</setLowPriority>\n"
           "  </options>\n"
           "</configuration>\n";
}

// The instance alone in a process group of its own, its log in its home.
// Run as its own monitor would run it, so it is one process, which ends
// with the test program too.
::testing::AssertionResult cSyncedFolders::Launch(cInstance& instance)
{
    // With exec the tool takes the shell's place and keeps its process number, so waiting on that
    // number tells of the tool itself. Both output streams go to the log that LogTail reads.
    const std::string command = std::string("exec ") + kToolProgram + " serve --home=" + ShellQuoted(instance.home) +
                                " --no-browser --no-restart --no-upgrade --logflags=3 > " +
                                ShellQuoted(instance.home + "/tool.log") + " 2>&1";
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable)
        environment.emplace_back(*variable);
    // Added to a copy of the test program's environment, so the program's own stays unchanged.
    environment.insert(environment.end(), {"STNOUPGRADE=1", "STNODEFAULTFOLDER=1", "STMONITORED=yes"});
    instance.group = StartOwnedProgram({"sh", "-c", command}, environment, "", -1, true);
    if (instance.group <= 0)
        return ::testing::AssertionFailure() << kToolProgram << " could not be started";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult cSyncedFolders::WaitUntilAnswering(const cInstance& instance)
{
    const tClock::time_point start = tClock::now();
    cRestReply reply;
    while (SecondsSinceThen(start) < kToolStartSeconds)
    {
        // Until the instance listens, the connection is refused; that counts as not ready yet and
        // is tried again.
        reply = CallRest(instance.apiPort, instance.key, "GET", "/rest/system/ping");
        if (reply.Ok())
            return ::testing::AssertionSuccess();
        // Checks that the process still lives, so one that ends on a bad configuration fails the
        // test at once with its log, not after the full 120 seconds.
        int status = 0;
        if (waitpid(instance.group, &status, WNOHANG) == instance.group)
            return ::testing::AssertionFailure() << kToolProgram << " in " << instance.home << " ended as it started:\n"
                                                 << LogTail(instance);
        std::this_thread::sleep_for(kToolLook);
    }
    return ::testing::AssertionFailure() << "waited " << kToolStartSeconds << " s for " << kToolProgram << " in "
                                         << instance.home << " to answer on 127.0.0.1:" << instance.apiPort << " ("
                                         << reply.Told() << "):\n"
                                         << LogTail(instance);
}

// Until each instance sees the other connected, or neither does.
::testing::AssertionResult cSyncedFolders::WaitUntilLinked(bool linked)
{
    const tClock::time_point start = tClock::now();
    std::string last;
    while (SecondsSinceThen(start) < kLinkUpSeconds)
    {
        // The first computer that isn't as wanted ends the round, and last names it for the
        // failure message. A success needs both to agree within one round.
        bool all = true;
        for (size_t computer = 0; computer < kComputers && all; ++computer)
        {
            const cInstance& instance = mInstances[computer];
            const cRestReply reply = CallRest(instance.apiPort, instance.key, "GET", "/rest/system/connections");
            // Connections are listed by device ID. An ID that is not in the list reads as false,
            // hence as not connected.
            const bool connected = reply.Ok() &&
                                   bool(reply.Json()["connections"][Other(computer).device.c_str()]["connected"]);
            all = connected == linked;
            if (!all)
                last = "computer " + std::to_string(computer + 1) + (reply.Ok() ? "" : ": " + reply.Told());
        }
        if (all)
            return ::testing::AssertionSuccess();
        std::this_thread::sleep_for(kToolLook);
    }
    return ::testing::AssertionFailure() << "waited " << kLinkUpSeconds << " s for the two computers to be "
                                         << (linked ? "linked" : "apart") << "; " << last << " was not:\n"
                                         << LogTail(mInstances[0]) << "\n"
                                         << LogTail(mInstances[1]);
}

::testing::AssertionResult cSyncedFolders::Pause(size_t computer, bool paused)
{
    // Changes the paused flag of the other's device in this instance's configuration and leaves
    // the rest alone. Pause(0, true) has computer 1 pause computer 2, then waits until both report
    // no connection, so the caller can change files knowing they are apart.
    const cInstance& instance = mInstances[computer];
    const cRestReply reply = CallRest(instance.apiPort, instance.key, "PATCH",
                                      "/rest/config/devices/" + Other(computer).device,
                                      paused ? "{\"paused\":true}" : "{\"paused\":false}");
    if (!reply.Ok())
        return ::testing::AssertionFailure() << "computer " << computer + 1 << " was not "
                                             << (paused ? "taken off line: " : "brought on line: ") << reply.Told();
    return WaitUntilLinked(!paused);
}

::testing::AssertionResult cSyncedFolders::TakeOffLine(size_t computer) { return Pause(computer, true); }

::testing::AssertionResult cSyncedFolders::BringOnLine(size_t computer) { return Pause(computer, false); }

void cSyncedFolders::SlowTheLink(int kibPerSecond)
{
    // Both links are slowed because the connection may run through either, depending on which
    // instance dialled. The links must exist, so call this after a successful Start and before
    // Stop.
    for (cInstance& instance : mInstances)
        instance.link->Slow(kibPerSecond);
}

void cSyncedFolders::LiftTheLinkLimit()
{
    for (cInstance& instance : mInstances)
        instance.link->Lift();
}

bool cSyncedFolders::ScanBoth(std::string& failure) const
{
    // The tool's watcher passes changes on with a delay, so a file just written could be unknown
    // to both, and they would seem in sync without it. The scan is answered once it is done, so
    // the status read afterwards takes such files into account. The failure text is set only when
    // false is returned.
    for (size_t computer = 0; computer < kComputers; ++computer)
    {
        const cInstance& instance = mInstances[computer];
        const cRestReply reply =
            CallRest(instance.apiPort, instance.key, "POST", std::string("/rest/db/scan?folder=") + kSharedFolderId);
        if (!reply.Ok())
        {
            failure = "computer " + std::to_string(computer + 1) + " could not look at its folder: " + reply.Told();
            return false;
        }
    }
    return true;
}

std::string cSyncedFolders::LookForSync(std::array<long long, kComputers>& sequences) const
{
    // Returns at the first thing lacking, so the sequences are complete only when the result is
    // empty.
    std::array<std::string, kComputers> summaries;
    for (size_t computer = 0; computer < kComputers; ++computer)
    {
        const cInstance& instance = mInstances[computer];
        // The same as Other, which can't be called here because it isn't const.
        const cInstance& other = mInstances[1 - computer];
        const std::string who = "computer " + std::to_string(computer + 1);
        const cRestReply connections = CallRest(instance.apiPort, instance.key, "GET", "/rest/system/connections");
        if (!connections.Ok() || !bool(connections.Json()["connections"][other.device.c_str()]["connected"]))
            return who + " is not linked to the other";
        const cRestReply status =
            CallRest(instance.apiPort, instance.key, "GET", std::string("/rest/db/status?folder=") + kSharedFolderId);
        if (!status.Ok())
            return who + " told nothing of its folder: " + status.Told();
        const cFolderLook look = LookAtFolderStatus(status.Json());
        if (!look.lacking.empty())
            return who + ": " + look.lacking;
        summaries[computer] = look.summary;
        sequences[computer] = look.sequence;
        // Asks this instance how complete it believes the other's copy to be. Together with the
        // status above, each side is thus judged by both instances.
        const cRestReply completion =
            CallRest(instance.apiPort, instance.key, "GET",
                     std::string("/rest/db/completion?folder=") + kSharedFolderId + "&device=" + other.device);
        if (!completion.Ok())
            return who + " told nothing of the other's copy: " + completion.Told();
        const juce::var copy = completion.Json();
        // The percentage alone isn't relied on: no items and no deletions may be outstanding
        // either.
        if (double(copy["completion"]) < 100.0 || JsonNumber(copy["needItems"]) != 0 ||
            JsonNumber(copy["needDeletes"]) != 0)
            return who + " sees the other's copy " + std::to_string(double(copy["completion"])) + "% complete";
        // Judged only if the reply has this property, so a reply without it isn't held against the
        // other's copy.
        if (copy.hasProperty("remoteState") && JsonText(copy["remoteState"]) != "valid")
            return who + " sees the other's copy as " + JsonText(copy["remoteState"]);
    }
    // Each may be at peace with its own view while the two views still differ, as when one hasn't
    // yet heard of the other's newest file.
    if (summaries[0] != summaries[1])
        return "their views of the folder differ: " + summaries[0] + " against " + summaries[1];
    return "";
}

::testing::AssertionResult cSyncedFolders::WaitUntilInSync()
{
    const tClock::time_point start = tClock::now();
    std::string lacking;
    // True when the last look found nothing lacking. It also keeps the first look from succeeding
    // by matching the zeros that before starts with.
    bool settled = false;
    std::array<long long, kComputers> before = {}, sequences = {};
    while (SecondsSinceThen(start) < kInSyncSeconds)
    {
        // A failed scan ends the wait at once, while anything LookForSync finds lacking is looked
        // at again until the time is up.
        if (!ScanBoth(lacking))
            return ::testing::AssertionFailure() << lacking;
        lacking = LookForSync(sequences);
        // Takes two clear looks in a row with equal sequences. If the first gives 40 and 38 and
        // the second 41 and 38, something changed, and a third has to give 41 and 38 again.
        if (lacking.empty() && settled && sequences == before)
            return ::testing::AssertionSuccess();
        settled = lacking.empty();
        before = sequences;
        // After a clear look the next follows without a pause, since it is only there to confirm.
        if (!settled)
            std::this_thread::sleep_for(kToolLook);
    }
    return ::testing::AssertionFailure() << "waited " << kInSyncSeconds
                                         << " s for the two computers' folders to be in sync; at the last look "
                                         << (lacking.empty() ? "each changed since the look before" : lacking) << ":\n"
                                         << LogTail(mInstances[0]) << "\n"
                                         << LogTail(mInstances[1]);
}

::testing::AssertionResult cSyncedFolders::WaitUntilArrived(size_t computer, const std::vector<std::string>& paths,
                                                            size_t atLeast)
{
    // Brings the default of SIZE_MAX down to the number of paths. With no paths, or with 0 asked
    // for, the wait succeeds at once.
    const size_t wanted = std::min(atLeast, paths.size());
    const tClock::time_point start = tClock::now();
    std::vector<std::string> missing = paths;
    // What has arrived is the total less what is missing: of 5 paths with 2 missing, 3 have
    // arrived. A file once seen isn't looked for again, so it counts even if it is removed later.
    while (paths.size() - missing.size() < wanted && SecondsSinceThen(start) < kFilesArriveSeconds)
    {
        std::this_thread::sleep_for(kFilesArriveLook);
        std::vector<std::string> still;
        for (const std::string& path : missing)
            if (!std::filesystem::is_regular_file(mInstances[computer].folder + "/" + path))
                still.push_back(path);
        missing = still;
    }
    // Judged by the count and not by the clock, so files that came in on the last look still make
    // it a success.
    if (paths.size() - missing.size() >= wanted)
        return ::testing::AssertionSuccess();
    std::ostringstream told;
    for (const std::string& path : missing)
        told << "\n  " << path;
    return ::testing::AssertionFailure() << "waited " << kFilesArriveSeconds << " s for " << wanted << " of "
                                         << paths.size() << " files to arrive on computer " << computer + 1
                                         << "; still missing:" << told.str();
}

std::string cSyncedFolders::LogTail(const cInstance& instance)
{
    // A log that can't be opened gives no lines, and the result is then just the heading.
    std::ifstream in(instance.home + "/tool.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    constexpr size_t kLines = 15;
    std::string tail = "the last lines of " + instance.home + "/tool.log:";
    // With 40 lines this starts at 25 and with 10 at 0. The comparison comes first because the
    // unsigned difference 10 - 15 would wrap round to a huge number.
    for (size_t i = lines.size() > kLines ? lines.size() - kLines : 0; i < lines.size(); ++i)
        tail += "\n  " + lines[i];
    return tail;
}
