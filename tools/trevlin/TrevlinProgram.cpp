// Start-up: refuse Wayland, become the one instance (or hand over to it), build the ports and the
// delegate in the shell's order, then run Qt's loop, which is the main queue.
#include "TrevlinProgram.h"

#include "DesktopBackend.h"
#include "X11Backend.h"
#include "platform/PosixProcesses.h"
#include "platform/PreparingEventTap.h"
#include "platform/SystemLog.h"
#include "platform/qt/OnDemandHttpClient.h"
#include "platform/qt/QtMainQueue.h"
#include "report/ReportIssueModel.h"
#include "shell/AppDelegate.h"
#include "tracking/WindowDump.h"
#include "trevlin/FileDefaults.h"
#include "trevlin/LegacyMigration.h"
#include "trevlin/MemoryDefaults.h"
#include "ui/GlyphDrawing.h"
#include "ui/QtPanelWindow.h"
#include "ui/QtScreens.h"
#include "ui/QtShell.h"
#include "ui/Session.h"
#include "ui/ShellWindows.h"
#include "ui/SingleInstance.h"
#include "ui/alerts/QtUpdateAlertPresenter.h"
#include "updates/UpdateChecker.h"

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <malloc.h>
#include <memory>
#include <optional>
#include <sstream>

namespace trevlin::program {

namespace {

std::optional<std::string> environment(const char* name) {
    if (const char* value = std::getenv(name)) return std::string(value);
    return std::nullopt;
}

std::filesystem::path stateFolder() {
    if (auto folder = WindowDump::standardFolder()) return *folder;
    return std::filesystem::temp_directory_path() / "Trevlin";
}

/// A defaults store that always answers: the user's folder, or, when it cannot be found, memory
/// for this run only.
class ProgramDefaults final : public DefaultsStore {
public:
    ProgramDefaults() {
        if (auto folder = FileDefaults::standardFolder())
            files_ = std::make_unique<FileDefaultsStore>(*folder);
    }
    std::shared_ptr<DefaultsDomain> domain(std::string_view bundleID) override {
        if (files_) return files_->domain(bundleID);
        return nullptr;
    }
    PropertyValue::Dictionary persistentDomain(std::string_view bundleID) const override {
        if (files_) return files_->persistentDomain(bundleID);
        return {};
    }

private:
    std::unique_ptr<FileDefaultsStore> files_;
};

/// A staging or test deployment points the update feed elsewhere with TREVLIN_UPDATE_FEED_URL
/// (https only: a feed over plain http could be forged on the way).
UpdateCheckerOptions updateOptions(Log& log) {
    UpdateCheckerOptions options;
    if (const auto feed = environment("TREVLIN_UPDATE_FEED_URL"); feed && !feed->empty()) {
        if (feed->rfind("https://", 0) == 0) {
            options.feedURL = *feed;
        } else {
            log.write("Trevlin: TREVLIN_UPDATE_FEED_URL is not an https URL; using the standard "
                      "update feed");
        }
    }
    return options;
}

/// TREVLIN_EXTRA_CA_FILE names a PEM file of CA certificates trusted in addition to the system's
/// (a staging server's own CA); certificates are always verified.
QtHttpClientOptions httpOptions(Log& log) {
    QtHttpClientOptions options;
    if (const auto file = environment("TREVLIN_EXTRA_CA_FILE"); file && !file->empty()) {
        std::ifstream in(*file, std::ios::binary);
        std::ostringstream pem;
        pem << in.rdbuf();
        if (in && !pem.str().empty()) {
            options.extraCaCertificatesPem.push_back(pem.str());
        } else {
            log.write("Trevlin: could not read the CA certificates of TREVLIN_EXTRA_CA_FILE");
        }
    }
    return options;
}

} // namespace

int runApplication(int& argc, char** argv, const ProgramOptions& options) {
    // Global key grabs cannot reach native Wayland windows; say so once rather than run blind.
    if (ui::isWaylandSession(environment)) {
        if (!options.forceX11) {
            std::cerr << ui::waylandMessage << std::endl;
            return 1;
        }
        // Forced: talk to XWayland, never to the compositor directly.
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    }

    // Nothing is drawn with OpenGL: without the GLX integration its libraries never load.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trevlin"));
    QApplication::setOrganizationName(QStringLiteral("Trevlin"));
    QApplication::setDesktopFileName(QStringLiteral("trevlin"));
    QApplication::setApplicationVersion(QStringLiteral(TREVLIN_VERSION));
    // An accessory program: closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(ui::BrandImages::appIconSet());

    SystemLog log(options.verbose);

    // One instance per display and user; a second launch is a re-open of the first.
    ui::SingleInstance instance(ui::SingleInstance::standardFolder(),
                                QString::fromLocal8Bit(qgetenv("DISPLAY")));
    switch (instance.claim()) {
    case ui::SingleInstance::Role::secondary:
        return 0;
    case ui::SingleInstance::Role::failed:
        log.write("Trevlin: could not check for another running Trevlin; starting anyway");
        break;
    case ui::SingleInstance::Role::primary:
        break;
    }

    qt::QtMainQueue queue;
    PosixProcesses processes;
    BackendServices backendServices{queue, processes, log, stateFolder()};
    std::string backendError;
    std::unique_ptr<DesktopBackend> backend = makeX11Backend(backendServices, backendError);
    if (!backend) {
        if (TREVLIN_HAS_X11_BACKEND) {
            // Built for X11 but it cannot be reached: nothing useful can run.
            std::cerr << "Trevlin: cannot use this X display: " << backendError << std::endl;
            return 1;
        }
        backend = makeSimulatedDesktopFallback(backendServices);
    }
    log.write("Trevlin: running on " + backend->description());

    ui::QtScreens qtScreens;
    ui::QtPointer qtPointer;
    Screens& screens = backend->screens() ? *backend->screens() : qtScreens;
    Pointer& pointer = backend->pointer() ? *backend->pointer() : qtPointer;
    ui::QtOwnWindows ownWindows(queue);
    ui::QtPanelWindow panelWindow([&queue] { return queue.now(); });
    ProgramDefaults defaults;
    ui::QtApplicationUi applicationUi({queue, backend->workspace(), log}, options.autostart);
    ui::QtSignalSources signalSources(queue);
    // The panel's fonts load when Alt, Super or Control first goes down, just before a first
    // switch could begin, rather than at start-up for a session that may never switch.
    PreparingEventTap eventTap(backend->eventTap(),
                               [&panelWindow] { panelWindow.prepareFirstShow(); });

    Platform platform{backend->accessibility(),
                      backend->windowServer(),
                      backend->workspace(),
                      eventTap,
                      queue,
                      processes,
                      screens,
                      pointer,
                      backend->keyboardLayout(),
                      log,
                      ownWindows};
    // Update checks and issue reports go over HTTPS, on this loop, through the module loaded on
    // the first request.
    OnDemandHttpClient http(
        OnDemandHttpClient::candidatesFor(QCoreApplication::applicationDirPath().toStdString(),
                                          TREVLIN_MODULES_FROM_BINDIR),
        httpOptions(log), queue);
    ui::QtUpdateAlertPresenter updateAlerts;
    std::shared_ptr<DefaultsDomain> appDomain = defaults.domain(LegacyIdentity::newBundleID);
    MemoryDefaults noDomain;
    DefaultsDomain& updateDefaults =
        appDomain ? *appDomain : static_cast<DefaultsDomain&>(noDomain);
    std::shared_ptr<UpdateChecker> updates =
        UpdateChecker::create(platform, updateDefaults, http, updateAlerts, updateOptions(log));

    AppEnvironment environment{platform,      panelWindow, defaults,
                               applicationUi, *updates,    signalSources};
    environment.journal = HotKeyJournal::standard();
    environment.logFolder = WindowDump::standardFolder();
    environment.arguments = options.delegateArguments;
    // A terminating signal ends the loop with its status; everything unwinds from there.
    environment.exitProcess = [](int status) { QCoreApplication::exit(status); };

    std::shared_ptr<AppDelegate> delegate = AppDelegate::create(std::move(environment));
    std::weak_ptr<AppDelegate> weak = delegate;
    applicationUi.perform = [weak](MenuAction action) {
        if (auto self = weak.lock()) self->perform(action);
    };
    applicationUi.quit = [weak] {
        if (auto self = weak.lock()) self->applicationWillTerminate();
        QCoreApplication::exit(0);
    };
    ui::ShellWindowContext windowContext;
    windowContext.delegate = delegate.get();
    windowContext.now = [&queue] { return queue.now(); };
    windowContext.quit = [&applicationUi] { applicationUi.terminate(); };
    windowContext.keyboardLayout = &backend->keyboardLayout();
    windowContext.makeReportIssueModel = [&platform, &updateDefaults, &http] {
        return ReportIssueModel::create(platform, updateDefaults, http);
    };
    applicationUi.setWindows(ui::makeShellWindows(windowContext));
    instance.onReopen = [weak] {
        if (auto self = weak.lock()) self->applicationShouldHandleReopen(false);
    };
    // The keyboard's panic chord let go of every grab: pause, so nothing takes them again.
    backend->setPanicHandler([weak] {
        auto self = weak.lock();
        if (self && !self->controller().isPaused()) self->togglePause();
    });

    delegate->applicationWillFinishLaunching();
    delegate->applicationDidFinishLaunching();
    // Launched: the keyboard and the status item are set up (scripts wait for this line).
    log.write("Trevlin: ready");
    // Start-up leaves freed memory in the heap (settings parsed, windows and icons prepared):
    // hand it back once the loop has settled, as the program then idles for hours.
    queue.async([] { ::malloc_trim(0); });
    const int status = QApplication::exec();

    // The status item and windows go before the delegate and the ports they follow.
    applicationUi.removeStatusItem();
    instance.onReopen = {};
    backend->setPanicHandler({});
    updates->stop();
    delegate.reset();
    return status;
}

} // namespace trevlin::program
