#include "ui/preferences/PreferencesWindow.h"

#include "trevlin/FileDefaults.h"
#include "ui/about/AppIconArt.h"
#include "ui/alerts/Symbols.h"
#include "ui/preferences/FormSection.h"
#include "ui/preferences/GeneralPane.h"
#include "ui/preferences/LaunchHeader.h"
#include "ui/preferences/NumberPane.h"
#include "ui/preferences/PreferencesTexts.h"
#include "ui/preferences/RecentPane.h"
#include "ui/preferences/SearchPane.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>

namespace trevlin::ui {

namespace T = PreferencesTexts;

namespace {

struct TabInfo {
    PreferencesTab tab;
    const char* label;
    const char* symbol;
};

constexpr TabInfo tabInfo[] = {
    {PreferencesTab::general, T::generalTab, "gearshape"},
    {PreferencesTab::recent, T::recentTab, "rectangle.stack"},
    {PreferencesTab::search, T::searchTab, "magnifyingglass"},
    {PreferencesTab::number, T::numberTab, "number"},
};

} // namespace

PreferencesWindow::PreferencesWindow(PreferencesServices services, QWidget* parent)
    : EditShortcutWindow(parent), s_(std::move(services)) {
    setWindowTitle(QString::fromUtf8(T::windowTitle));
    setWindowIcon(AppIconArt::icon());
    // Titled and closable only: no resizing, no minimizing.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    setFixedSize(contentWidth, contentHeight);
    if (!s_.now) s_.now = [] { return 0.0; };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    header_ = new LaunchHeader(s_.state, QString::fromStdString(s_.version), s_.now, this);
    header_->setFixedHeight(contentHeight - tabHeight);
    layout->addWidget(header_);

    tabs_ = new QTabWidget(this);
    tabs_->setFixedSize(contentWidth, tabHeight);
    tabs_->setDocumentMode(true);
    general_ = new GeneralPane(s_);
    recent_ = new RecentPane(s_);
    search_ = new SearchPane(s_);
    number_ = new NumberPane(s_);
    QWidget* panes[] = {general_, recent_, search_, number_};
    for (std::size_t i = 0; i < std::size(tabInfo); ++i)
        tabs_->addTab(scrollingPage(panes[i]), QString::fromUtf8(tabInfo[i].label));
    updateTabIcons();
    layout->addWidget(tabs_);

    tabs_->setCurrentIndex(static_cast<int>(s_.state.preferencesTab()));
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        const auto tab = static_cast<PreferencesTab>(index);
        if (index >= 0 && s_.state.preferencesTab() != tab) s_.state.setPreferencesTab(tab);
    });
    stateSubscription_ = s_.state.changed.connect([this](AppState::Field field) {
        if (field == AppState::Field::preferencesTab)
            tabs_->setCurrentIndex(static_cast<int>(s_.state.preferencesTab()));
    });

    QPointer<PreferencesWindow> self(this);
    observation_ = s_.defaults->observe([self](const std::string&) {
        if (!self) return;
        if (QThread::currentThread() == self->thread())
            self->preferencesChanged();
        else
            QMetaObject::invokeMethod(
                self.data(),
                [self] {
                    if (self) self->preferencesChanged();
                },
                Qt::QueuedConnection);
    });
    watchFile();
}

PreferencesWindow::~PreferencesWindow() = default;

void PreferencesWindow::watchFile() {
    auto* file = dynamic_cast<FileDefaults*>(s_.defaults.get());
    if (!file) return;
    // The file is replaced as a whole on every write, so its folder is watched too: it changes
    // when a new file is renamed into place, and the new file is watched again.
    watchedFile_ = QString::fromStdString(file->file().string());
    watchedFolder_ =
        QDir::cleanPath(QString::fromStdString(file->file().parent_path().string()));
    watcher_ = new QFileSystemWatcher(this);
    auto changed = [this] {
        rearmWatcher();
        // FileDefaults reads the file again when it changed; the panes then show its values.
        refresh();
    };
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, changed);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, changed);
    rearmWatcher();
}

void PreferencesWindow::rearmWatcher() {
    if (!watcher_) return;
    // Nothing saved so far: the folder (and maybe its parents) does not exist yet. The nearest
    // folder that does is watched instead, and each one further down once it appears, until the
    // preferences folder itself is; the file is watched once it exists.
    QString nearest = watchedFolder_;
    while (!QFileInfo::exists(nearest)) {
        const QString parent = QFileInfo(nearest).absolutePath();
        if (parent == nearest) break;
        nearest = parent;
    }
    for (const QString& folder : watcher_->directories())
        if (folder != nearest) watcher_->removePath(folder);
    if (!watcher_->directories().contains(nearest) && QFileInfo::exists(nearest))
        watcher_->addPath(nearest);
    if (!watcher_->files().contains(watchedFile_) && QFileInfo::exists(watchedFile_))
        watcher_->addPath(watchedFile_);
}

void PreferencesWindow::preferencesChanged() {
    // One write can notify once per key; the panes are read again once for all of them, and not
    // from inside the control whose change is being stored.
    if (refreshQueued_) return;
    refreshQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            refreshQueued_ = false;
            refresh();
        },
        Qt::QueuedConnection);
}

void PreferencesWindow::refresh() {
    rearmWatcher();
    general_->refresh();
    recent_->refresh();
    search_->refresh();
    number_->refresh();
}

void PreferencesWindow::showEvent(QShowEvent* event) {
    EditShortcutWindow::showEvent(event);
    refresh();
}

void PreferencesWindow::changeEvent(QEvent* event) {
    EditShortcutWindow::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && tabs_) updateTabIcons();
}

void PreferencesWindow::updateTabIcons() {
    const QColor color = palette().color(QPalette::WindowText);
    for (std::size_t i = 0; i < std::size(tabInfo); ++i)
        tabs_->setTabIcon(int(i), Symbols::icon(QString::fromUtf8(tabInfo[i].symbol), color));
}

} // namespace trevlin::ui
