// The program's services around the windows: the autostart entry of launch at login, the one
// instance per display and user, and the refusal of Wayland sessions.
#include "UiApplication.h"
#include "ui/LaunchAtLogin.h"
#include "ui/Session.h"
#include "ui/SingleInstance.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace trevlin::ui {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class LaunchAtLoginTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    fs::path folder() const { return fs::path(dir.path().toStdString()) / "autostart"; }
    QTemporaryDir dir;
};

TEST_F(LaunchAtLoginTest, TurningItOnWritesAnEntryThatStartsTheProgramSilentlyAndOffRemovesIt) {
    LaunchAtLogin login(folder(), "/usr/bin/trevlin");
    EXPECT_FALSE(login.isEnabled());
    EXPECT_EQ(login.setEnabled(true), std::nullopt);
    EXPECT_TRUE(login.isEnabled());
    const std::string entry = read(folder() / "trevlin.desktop");
    EXPECT_NE(entry.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(entry.find("\nExec=\"/usr/bin/trevlin\" --autostart\n"), std::string::npos);
    // Nothing but the entry is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 1);

    EXPECT_EQ(login.setEnabled(false), std::nullopt);
    EXPECT_FALSE(login.isEnabled());
    EXPECT_FALSE(fs::exists(folder() / "trevlin.desktop"));
    EXPECT_EQ(login.setEnabled(false), std::nullopt) << "removing a missing entry is no failure";
}

TEST_F(LaunchAtLoginTest, ThePathIsQuotedAndEscapedSoItCannotBecomeAnotherCommand) {
    struct Case {
        std::string path;
        std::optional<std::string> exec;
    };
    const Case cases[] = {
        {"/opt/My Apps/trevlin", R"(Exec="/opt/My Apps/trevlin" --autostart)"},
        {"/opt/a\"b/trevlin", R"(Exec="/opt/a\\"b/trevlin" --autostart)"},
        {"/opt/$HOME/`x`/trevlin", R"(Exec="/opt/\\$HOME/\\`x\\`/trevlin" --autostart)"},
        {"/opt/100%/trevlin", R"(Exec="/opt/100%%/trevlin" --autostart)"},
        {"/opt/a\\b/trevlin", R"(Exec="/opt/a\\\\b/trevlin" --autostart)"},
        {"/opt/x\nExec=rm -rf ~/trevlin", std::nullopt},
        {"relative/trevlin", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto text = LaunchAtLogin::entryText(c.path);
        if (!c.exec) {
            EXPECT_FALSE(text) << c.path;
            continue;
        }
        ASSERT_TRUE(text) << c.path;
        EXPECT_NE(text->find("\n" + *c.exec + "\n"), std::string::npos) << *text;
    }
}

TEST_F(LaunchAtLoginTest, AFailureSaysWhyAndChangesNothing) {
    // The autostart folder's place is taken by a file.
    std::ofstream(fs::path(dir.path().toStdString()) / "autostart") << "x";
    LaunchAtLogin blocked(folder(), "/usr/bin/trevlin");
    const auto error = blocked.setEnabled(true);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("autostart"), std::string::npos) << *error;
    EXPECT_FALSE(blocked.isEnabled());

    LaunchAtLogin unsafe(fs::path(dir.path().toStdString()) / "other", "/x\n/y");
    EXPECT_TRUE(unsafe.setEnabled(true));
    EXPECT_FALSE(fs::exists(fs::path(dir.path().toStdString()) / "other" / "trevlin.desktop"));
}

TEST_F(LaunchAtLoginTest, AnEntrySwitchedOffByTheDesktopOrNotOursDoesNotCount) {
    fs::create_directories(folder());
    for (const char* text : {"[Desktop Entry]\nExec=\"/usr/bin/trevlin\" --autostart\nHidden=true\n",
                             "[Desktop Entry]\nExec=\"/usr/bin/trevlin\" --autostart\n"
                             "X-GNOME-Autostart-enabled=false\n",
                             "[Desktop Entry]\nExec=/usr/bin/something-else\n"}) {
        std::ofstream(folder() / "trevlin.desktop", std::ios::trunc) << text;
        EXPECT_FALSE(LaunchAtLogin(folder(), "/usr/bin/trevlin").isEnabled()) << text;
    }
}

TEST(Session, WaylandIsRecognisedFromTheSessionTypeOrTheWaylandDisplay) {
    using Env = std::map<std::string, std::string>;
    struct Case {
        Env env;
        bool wayland;
    };
    const Case cases[] = {
        {{}, false},
        {{{"XDG_SESSION_TYPE", "x11"}}, false},
        {{{"XDG_SESSION_TYPE", "wayland"}}, true},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {{{"WAYLAND_DISPLAY", ""}, {"XDG_SESSION_TYPE", "x11"}}, false},
        {{{"XDG_SESSION_TYPE", "tty"}, {"WAYLAND_DISPLAY", "wayland-1"}}, true},
    };
    for (const Case& c : cases) {
        const bool wayland = isWaylandSession([&](const char* name) -> std::optional<std::string> {
            auto found = c.env.find(name);
            if (found == c.env.end()) return std::nullopt;
            return found->second;
        });
        EXPECT_EQ(wayland, c.wayland);
    }
    EXPECT_EQ(std::string(waylandMessage).rfind("Trevlin: ", 0), 0u);
}

TEST(SingleInstance, ASecondLaunchOnTheSameDisplayReopensTheFirstAndAnotherDisplayRunsItsOwn) {
    testing::uiApplication();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SingleInstance first(dir.path(), ":5");
    int reopens = 0;
    first.onReopen = [&] { ++reopens; };
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary);

    // The second launch blocks while it talks; the first answers from its event loop.
    SingleInstance::Role secondRole = SingleInstance::Role::failed;
    std::thread second([&] { secondRole = SingleInstance(dir.path(), ":5").claim(); });
    QDeadlineTimer deadline(5000);
    while (reopens == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    second.join();
    EXPECT_EQ(secondRole, SingleInstance::Role::secondary);
    EXPECT_EQ(reopens, 1);

    SingleInstance elsewhere(dir.path(), ":6");
    EXPECT_EQ(elsewhere.claim(), SingleInstance::Role::primary);
}

TEST(SingleInstance, AnythingButTheReopenLineIsIgnoredAndASilentPeerBlocksNothing) {
    testing::uiApplication();
    QTemporaryDir dir;
    SingleInstance first(dir.path(), ":7");
    int reopens = 0;
    first.onReopen = [&] { ++reopens; };
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary);
    // Only the user may talk to it.
    EXPECT_EQ(fs::status(first.socketPath().toStdString()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // A peer that connects and says nothing, and peers that say something else.
    QLocalSocket silent;
    silent.connectToServer(first.socketPath());
    ASSERT_TRUE(silent.waitForConnected(2000));
    std::thread others([&] {
        for (const QByteArray& text :
             {QByteArray("quit\n"), QByteArray("reopen"), QByteArray("reopen now\n"),
              QByteArray(200, 'x')}) {
            QLocalSocket socket;
            socket.connectToServer(first.socketPath());
            if (!socket.waitForConnected(2000)) return;
            socket.write(text);
            socket.waitForBytesWritten(2000);
            socket.disconnectFromServer();
        }
    });
    QDeadlineTimer deadline(1000);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    others.join();
    EXPECT_EQ(reopens, 0);

    // A real second launch still gets through while the silent peer holds its connection.
    SingleInstance::Role secondRole = SingleInstance::Role::failed;
    std::thread second([&] { secondRole = SingleInstance(dir.path(), ":7").claim(); });
    deadline = QDeadlineTimer(5000);
    while (reopens == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    second.join();
    EXPECT_EQ(secondRole, SingleInstance::Role::secondary);
    EXPECT_EQ(reopens, 1);
}

} // namespace
} // namespace trevlin::ui
