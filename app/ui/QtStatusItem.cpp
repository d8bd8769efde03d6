// Menu construction and the icon's images.
#include "ui/QtStatusItem.h"

#include "ui/GlyphDrawing.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>


namespace trevlin::ui {

namespace {

QString text(const std::string& s) {
    // Decodes the bytes as UTF-8 using the string's size rather than a terminator.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

QKeySequence QtStatusItem::keySequence(const KeyEquivalent& key) {
    QString sequence = QStringLiteral("Ctrl+");
    if (key.shift) sequence += QStringLiteral("Shift+");
    sequence += text(key.key).toUpper();
    // Example: key "q" with shift gives "Ctrl+Shift+Q". PortableText parses the string the same
    // way in every locale.
    return QKeySequence(sequence, QKeySequence::PortableText);
}

QtStatusItem::QtStatusItem(StatusItem& item, MainQueue& queue, Workspace& workspace, Log& log,
                           std::function<void(MenuAction)> perform, bool& noTrayLogged)
    : item_(item), perform_(std::move(perform)), menu_(std::make_unique<QMenu>()),
      tray_(std::make_unique<QSystemTrayIcon>()) {
    // The menu is built before it is attached. The glyph exists before the subscriptions and the
    // first refresh, since both call into glyph_. Refreshing before the show makes the first
    // visible state match the model.
    buildMenu();
    tray_->setContextMenu(menu_.get());
    // A left click opens the same menu, as the status item's single click does.
    connect(tray_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger) menu_->popup(QCursor::pos());
            });
    glyph_ = MenuBarGlyph::create(queue, workspace,
                                  [this](const MenuBarGlyph::Image& image) { showImage(image); });
    changed_ = item_.changed.connect([this] { refresh(); });
    hopped_ = item_.hopped.connect([this] { glyph_->hopAfterSwitch(); });
    refresh();

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray_->show();
        shownInTray_ = true;
    } else if (!noTrayLogged) {
        noTrayLogged = true;
        log.write(noTrayMessage);
    }
}

QtStatusItem::~QtStatusItem() {
    // Detaching the menu leaves the tray holding no pointer to it before the members destroy both.
    tray_->hide();
    tray_->setContextMenu(nullptr);
}

void QtStatusItem::buildMenu() {
    const Menu& menu = item_.menu();
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        const MenuItem& entry = menu.items[i];
        QAction* action = nullptr;
        if (entry.isSeparator) {
            // Separators get an action too, so actions_[i] always matches menu.items[i], which
            // refresh relies on.
            action = menu_->addSeparator();
        } else {
            action = menu_->addAction(text(entry.title));
            if (entry.keyEquivalent) {
                action->setShortcut(keySequence(*entry.keyEquivalent));
                action->setShortcutVisibleInContextMenu(true);
            }
            // Only the pause item is checkable; its mark is set by refresh, never by the click.
            if (entry.action == MenuAction::togglePause) action->setCheckable(true);
            const MenuAction what = entry.action;
            connect(action, &QAction::triggered, this, [this, what] {
                if (perform_) perform_(what);
                // A checkable action flips itself when chosen; the model decides the mark.
                refresh();
            });
        }
        actions_.push_back(action);
    }
}

void QtStatusItem::refresh() {
    const Menu& menu = item_.menu();
    // Items are matched by index up to the shorter list, so model items added after construction
    // get no action. Separators are only shown or hidden.
    for (std::size_t i = 0; i < menu.items.size() && i < actions_.size(); ++i) {
        const MenuItem& entry = menu.items[i];
        QAction* action = actions_[i];
        action->setVisible(!entry.isHidden);
        if (!entry.isSeparator) {
            action->setText(text(entry.title));
            if (action->isCheckable()) {
                // The model owns the check mark: a click only asks for the toggle.
                const QSignalBlocker block(action);
                action->setChecked(entry.isChecked);
            }
        }
    }
    // With no tool tip in the model, the tooltip is cleared to an empty string.
    tray_->setToolTip(item_.toolTip() ? text(*item_.toolTip()) : QString());
    glyph_->setAlert(item_.alert(), item_.toolTip());
}

void QtStatusItem::showImage(const MenuBarGlyph::Image& image) {
    QIcon icon;
    switch (image.kind) {
    // The idle and warning icons are built once and cached; faded and drawn frames are built anew
    // from the pose on each image.
    case MenuBarGlyph::Image::Kind::idle:
        if (idleIcon_.isNull()) idleIcon_ = BrandImages::statusIcon();
        icon = idleIcon_;
        break;
    case MenuBarGlyph::Image::Kind::warning:
        if (warningIcon_.isNull()) warningIcon_ = BrandImages::warningStatusIcon();
        icon = warningIcon_;
        break;
    case MenuBarGlyph::Image::Kind::faded:
        icon = BrandImages::fadedStatusIcon(image.pose.opacity);
        break;
    case MenuBarGlyph::Image::Kind::drawn:
        icon = BrandImages::statusIcon(image.pose);
        break;
    }
    tray_->setIcon(icon);
}

} // namespace trevlin::ui
